#include "Fundex/Bundle/BundleInfo.h"

#include "basis/values/NumberText.h"

namespace zentact::bundleinfo {
namespace {

QString infoText(const basis::Bundle& bundle, const char* key) {
  return bundle.objectForInfoDictionaryKey(QString::fromLatin1(key)).toString().value_or(QString());
}

} // namespace

QString releaseVersionNumber(const basis::Bundle& bundle) {
  return infoText(bundle, "CFBundleShortVersionString");
}

QString buildVersionNumber(const basis::Bundle& bundle) {
  return infoText(bundle, "CFBundleVersion");
}

QString releaseVersionNumberPretty(const basis::Bundle& bundle) {
  const QString version = releaseVersionNumber(bundle);
  const auto number = basis::parseReal(version);
  if (number && *number >= 10 && *number < 10.1) return QStringLiteral("X");
  return u'v' + version;
}

QString applicationName(const basis::Bundle& mainBundle) {
  return infoText(mainBundle, "CFBundleName");
}

QString applicationDisplayName(const basis::Bundle& mainBundle) {
  return infoText(mainBundle, "CFBundleDisplayName");
}

QString applicationVersion(const basis::Bundle& mainBundle) {
  return releaseVersionNumber(mainBundle);
}

QString applicationBuild(const basis::Bundle& mainBundle) {
  QString build = buildVersionNumber(mainBundle);
  build.remove(u'M');
  build.remove(u'S');
  return build;
}

QString applicationVersionBuild(const basis::Bundle& mainBundle) {
  return applicationVersion(mainBundle) + QStringLiteral(" (") + applicationBuild(mainBundle) +
         u')';
}

QString applicationCopyright(const basis::Bundle& mainBundle) {
  return infoText(mainBundle, "NSHumanReadableCopyright");
}

QString applicationIconName(const basis::Bundle& mainBundle) {
  return infoText(mainBundle, "CFBundleIconName");
}

} // namespace zentact::bundleinfo
