#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QString>

// Helpers shared by the test programs.
namespace TestSupport {

// Makes the resources of the static core library available.
void initResources();

// Directory of the checked-in test fixtures.
inline QString dataDir() { return QStringLiteral(KORVEX_TEST_DATA_DIR); }

// The shipped preset files, as copied beside the program.
inline QString presetDir() { return QStringLiteral(KORVEX_PRESET_DIR); }

} // namespace TestSupport

#endif // TESTSUPPORT_H
