#include "basis/testing/TestSupport.h"

#include <QDir>
#include <QUuid>
#include <cstdlib>

namespace basis::testing {

QString testHome() {
  return QString::fromUtf8(std::getenv("ZENTACT_HOME"));
}

QString makeTempDir(const QString& prefix) {
  const QString path = testHome() + QStringLiteral("/") + prefix + QStringLiteral("-") +
                       QUuid::createUuid().toString(QUuid::WithoutBraces);
  QDir().mkpath(path);
  return path;
}

} // namespace basis::testing
