#include "BundleFixture.h"

#include "updater/installer/BundleSeal.h"

#include "basis/values/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zentact::testing {

QByteArray testSeed(char fill) {
  return QByteArray(32, fill);
}
QByteArray testPublicKey(char fill) {
  return bundleSealPublicKey(testSeed(fill));
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("cannot write fixture");
  file.write(bytes);
}

QString makeBundle(const QString& folder, const BundleSpec& spec, const QString& name) {
  const QString bundle = folder + u'/' + name;
  basis::Value::Dictionary info{
      {u"CFBundleIdentifier"_qs, spec.identifier},
      {u"CFBundleShortVersionString"_qs, spec.version},
      {u"CFBundleVersion"_qs, spec.build},
      {u"CFBundleExecutable"_qs, spec.executable},
  };
  for (auto it = spec.extraInfo.begin(); it != spec.extraInfo.end(); ++it)
    info.insert(it.key(), it.value());
  writeFile(bundle + u"/Contents/Info.plist"_qs,
            basis::writePropertyList(basis::Value(info), basis::PropertyListFormat::Xml));
  writeFile(bundle + u"/Contents/MacOS/Zentact"_qs, "#!/bin/sh\nexit 0\n");
  QFile::setPermissions(bundle + u"/Contents/MacOS/Zentact"_qs,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  writeFile(bundle + u"/Contents/Resources/en.lproj/Localizable.strings"_qs, "\"a\" = \"b\";\n");
  writeFile(bundle + u"/Contents/XPCServices/Launcher.xpc/Contents/Info.plist"_qs,
            basis::writePropertyList(basis::Value(basis::Value::Dictionary{
                                         {u"CFBundleIdentifier"_qs, u"com.example.launcher"_qs}}),
                                     basis::PropertyListFormat::Xml));
  writeFile(bundle + u"/Contents/XPCServices/Launcher.xpc/Contents/MacOS/Launcher"_qs, "service");
  QFile::link(u"Localizable.strings"_qs, bundle + u"/Contents/Resources/en.lproj/Alias.strings"_qs);
  if (spec.sign) signBundle(bundle, testSeed(), spec.team);
  return bundle;
}

VantoAppBundleUpdateHostIdentity testHost() {
  return {u"com.example.zentact"_qs, u"1.0"_qs, 100, u"TEAM123456"_qs, false};
}

} // namespace zentact::testing
