#pragma once
// Application bundles for tests: an Info.plist, an executable and a few resources,
// sealed with a fixed test key.

#include "updater/installer/CodeSignatureValidator.h"

#include "basis/values/Value.h"

#include <QByteArray>
#include <QString>

namespace zentact::testing {

QByteArray testSeed(char fill = 7);
QByteArray testPublicKey(char fill = 7);

struct BundleSpec {
  QString identifier = QStringLiteral("com.example.zentact");
  QString version = QStringLiteral("2.0");
  QString build = QStringLiteral("200");
  QString executable = QStringLiteral("Zentact");
  std::optional<QString> team = QStringLiteral("TEAM123456");
  basis::Value::Dictionary extraInfo;
  bool sign = true;
};

// Makes `<folder>/<name>` (default "Zentact.app") and returns its path.
QString makeBundle(const QString& folder, const BundleSpec& spec = {},
                   const QString& name = QStringLiteral("Zentact.app"));
void writeFile(const QString& path, const QByteArray& bytes);

VantoAppBundleUpdateHostIdentity testHost();

} // namespace zentact::testing
