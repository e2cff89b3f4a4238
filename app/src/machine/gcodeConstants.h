#ifndef GCODECONSTANTS_H
#define GCODECONSTANTS_H

#include <QString>

// Short machine texts of the machine link.
extern const QString GCODE_GO_TO_ORIGIN;          // resume, then home
extern const QString GCODE_STOP;                  // stop at once
extern const QString GCODE_RESUME_MOVE_TO_ZERO;
extern const QString GCODE_GO_TO_ORIGIN_ABSOLUTE;
extern const QString GCODE_MOVE_TO_ZERO;
extern const QString GCODE_M80;
extern const QString GCODE_M81;
extern const QString GCODE_RASTER_ROW_END;

#endif // GCODECONSTANTS_H
