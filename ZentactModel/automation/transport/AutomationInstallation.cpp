#include "AutomationInstallation.h"

#include "basis/text/Collator.h"
#include "basis/time/Locale.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace zentact::automation {

namespace {

using Kind = AutomationInstallationResolverError::Kind;

// The path with symbolic links resolved (as far as they exist), then cleaned.
QString resolvedPath(const QUrl& url) {
  const QString path = url.toLocalFile();
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return QDir::cleanPath(canonical.isEmpty() ? path : canonical);
}

QStringList identifiersOf(const std::vector<AutomationAppVariant>& variants) {
  QStringList ids;
  for (const auto& v : variants) ids << v.bundleIdentifier;
  return ids;
}

} // namespace

AutomationInstallationResolverError::AutomationInstallationResolverError(Kind kind,
                                                                         QStringList identifiers)
    : Exception(QString()), kind_(kind), identifiers_(std::move(identifiers)) {}

QString AutomationInstallationResolverError::description(const QString& name) const {
  const QString list = identifiers_.join(QStringLiteral(", "));
  switch (kind_) {
    case Kind::unsupportedBundleIdentifier:
      return QStringLiteral("Unsupported ") + name + QStringLiteral(" bundle identifier: ") +
             identifiers_.value(0);
    case Kind::ambiguousInstalledVariants:
      return QStringLiteral("Multiple ") + name + QStringLiteral(" editions are installed (") +
             list + QStringLiteral("). Open the ") + name +
             QStringLiteral(" edition you want Claude to use, or remove the extra installation.");
    case Kind::ambiguousRunningVariants:
      return QStringLiteral("Multiple ") + name +
             QStringLiteral(" editions are currently running (") + list +
             QStringLiteral("). Quit the extra edition so Claude targets the correct database.");
    case Kind::ambiguousReachableVariants:
      return QStringLiteral("Multiple ") + name +
             QStringLiteral(" editions currently expose an automation socket (") + list +
             QStringLiteral("). Quit the extra edition so Claude targets the correct database.");
    case Kind::applicationNotInstalled:
      return name + QStringLiteral(" is not installed.");
  }
  return {};
}

QStringList AutomationInstallationCandidate::automaticApplicationsRootPaths() {
  return {QStringLiteral("/Applications"),
          QDir::cleanPath(QDir::homePath() + QStringLiteral("/Applications"))};
}

bool AutomationInstallationCandidate::isEligibleForAutomaticResolution(
    const QStringList& roots) const {
  const QString path = resolvedPath(appURL);
  for (const auto& root : roots) {
    QString prefix = QDir::cleanPath(root);
    if (!prefix.endsWith(u'/')) prefix += u'/';
    if (path.startsWith(prefix)) return true;
  }
  return false;
}

bool AutomationInstallationCandidate::isLikelyDeveloperArtifact() const {
  static const QStringList kMarkers{QStringLiteral("developer"),    QStringLiteral("deriveddata"),
                                    QStringLiteral(".deriveddata"), QStringLiteral("build"),
                                    QStringLiteral(".build"),       QStringLiteral("builds")};
  for (const auto& component : resolvedPath(appURL).split(u'/', Qt::SkipEmptyParts)) {
    const QString lower = component.toLower();
    if (kMarkers.contains(lower) || lower.endsWith(QLatin1String(".xcarchive"))) return true;
  }
  return false;
}

AutomationAppVariant AutomationInstallationResolver::variant(
    const QString& bundleIdentifier) const {
  for (const auto& v : variants_)
    if (v.bundleIdentifier == bundleIdentifier) return v;
  throw AutomationInstallationResolverError(Kind::unsupportedBundleIdentifier, {bundleIdentifier});
}

AutomationAppVariant AutomationInstallationResolver::resolveVariant(
    const std::optional<QString>& overrideBundleIdentifier, const QStringList& installed,
    const QStringList& running, const QStringList& reachable) const {
  if (overrideBundleIdentifier && !overrideBundleIdentifier->trimmed().isEmpty())
    return variant(*overrideBundleIdentifier);
  std::vector<AutomationAppVariant> installedVariants;
  for (const auto& v : autoResolvedVariants_)
    if (installed.contains(v.bundleIdentifier)) installedVariants.push_back(v);
  if (installedVariants.empty())
    throw AutomationInstallationResolverError(Kind::applicationNotInstalled);
  const auto among = [&](const QStringList& ids) {
    std::vector<AutomationAppVariant> found;
    for (const auto& v : installedVariants)
      if (ids.contains(v.bundleIdentifier)) found.push_back(v);
    return found;
  };
  const auto reachableVariants = among(reachable);
  if (reachableVariants.size() > 1)
    throw AutomationInstallationResolverError(Kind::ambiguousReachableVariants,
                                              identifiersOf(reachableVariants));
  const auto runningVariants = among(running);
  if (runningVariants.size() > 1)
    throw AutomationInstallationResolverError(Kind::ambiguousRunningVariants,
                                              identifiersOf(runningVariants));
  if (reachableVariants.size() == 1) {
    const auto& r = reachableVariants.front();
    if (runningVariants.size() == 1 && !(runningVariants.front() == r))
      throw AutomationInstallationResolverError(
          Kind::ambiguousRunningVariants,
          {runningVariants.front().bundleIdentifier, r.bundleIdentifier});
    return r;
  }
  if (runningVariants.size() == 1) return runningVariants.front();
  return installedVariants.front();
}

std::vector<AutomationInstallationCandidate>
AutomationInstallationResolver::automaticInstallationCandidates(
    const std::vector<AutomationInstallationCandidate>& candidates) const {
  // The order a file browser gives names: "Zentact 2" before "Zentact 10".
  const basis::Collator collator = basis::Collator::standard(basis::Locale::current().identifier());
  const auto depth = [](const AutomationInstallationCandidate& c) {
    return QDir::cleanPath(c.appURL.toLocalFile()).split(u'/', Qt::SkipEmptyParts).size();
  };
  std::vector<AutomationInstallationCandidate> result;
  for (const auto& v : autoResolvedVariants_) {
    std::vector<AutomationInstallationCandidate> mine, eligible;
    for (const auto& c : candidates)
      if (c.variant == v) mine.push_back(c);
    for (const auto& c : mine)
      if (c.isEligibleForAutomaticResolution()) eligible.push_back(c);
    if (!eligible.empty()) {
      std::stable_sort(eligible.begin(), eligible.end(), [&](const auto& a, const auto& b) {
        const auto da = depth(a), db = depth(b);
        if (da != db) return da < db;
        return collator.compare(a.appURL.toLocalFile(), b.appURL.toLocalFile()) < 0;
      });
      result.push_back(eligible.front());
      continue;
    }
    std::vector<AutomationInstallationCandidate> plain;
    for (const auto& c : mine)
      if (!c.isLikelyDeveloperArtifact()) plain.push_back(c);
    if (plain.size() == 1) result.push_back(plain.front());
  }
  return result;
}

} // namespace zentact::automation
