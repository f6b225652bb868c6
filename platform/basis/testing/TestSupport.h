#pragma once
// Helpers shared by the test programs of every library.

#include <QString>

namespace basis::testing {

// The private ZENTACT_HOME of this test process (created by the test main).
QString testHome();
// A fresh, empty folder under testHome(), unique per call.
QString makeTempDir(const QString& prefix = QStringLiteral("t"));
#ifdef ZENTACT_TEST_DATA_DIR
// The folder of this test program's sources (fixtures live below it).
inline QString testDataDir() {
  return QStringLiteral(ZENTACT_TEST_DATA_DIR);
}
#endif

} // namespace basis::testing
