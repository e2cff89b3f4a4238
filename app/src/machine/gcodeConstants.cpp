/*
 * Holds the fixed command texts of the machine link as shared strings; the first three end in a
 * newline, the others leave their last line open.
 */
#include "machine/gcodeConstants.h"

const QString GCODE_GO_TO_ORIGIN = QStringLiteral("~\nG30\n");
const QString GCODE_STOP = QStringLiteral("!\n");
const QString GCODE_RESUME_MOVE_TO_ZERO = QStringLiteral("~\nG90\nS0\nG0X0Y0\n");
const QString GCODE_GO_TO_ORIGIN_ABSOLUTE = QStringLiteral("~\nG30\nG90");
const QString GCODE_MOVE_TO_ZERO = QStringLiteral("S0\nG0X0Y0");
const QString GCODE_M80 = QStringLiteral("M80");
const QString GCODE_M81 = QStringLiteral("M81");
const QString GCODE_RASTER_ROW_END = QStringLiteral("S0\nG8N0");
