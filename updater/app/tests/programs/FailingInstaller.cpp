// An installer that fails every replacement: it reads its command line as the real one
// does and leaves the failure report the application will find at its next start.
#include "updater/installer/FailureReport.h"
#include "updater/installer/InstallerArguments.h"

#include "basis/time/Date.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv) {
  using namespace zentact;
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  try {
    const auto parsed = VantoLicensingUpdateInstallerArguments::parse(arguments);
    if (!parsed.failureReportURL) return 3;
    VantoAppBundleUpdateFailureReportStore().writeFailureReport(QStringLiteral("destination is read-only"),
                                                                *parsed.failureReportURL, basis::Date::now(),
                                                                parsed.failureReportAttemptIdentifier);
  } catch (const std::exception&) {
    return 2;
  }
  return 1;
}
