#pragma once
// How an automation client describes the application and picks which installed edition
// to address: an explicit choice, else the one installed, reachable or running edition,
// refusing (with a message for the user) when running or answering editions conflict.
//
// Threads: plain values and pure functions of their inputs and of the file system's view
// of paths; any thread.

#include "ZentactModel/automation/transport/AutomationSockets.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace zentact::automation {

struct AutomationAppVariant {
  QString bundleIdentifier;
  QString groupIdentifier;
  friend bool operator==(const AutomationAppVariant&, const AutomationAppVariant&) = default;
};

struct AutomationApplicationConfiguration {
  QString name;
  QString version;
  std::vector<AutomationAppVariant> variants;
  std::vector<AutomationAppVariant> automaticVariants;
  AutomationSocketPaths socketPaths;
  QString launchArgument;
  QStringList metadataRelativePaths;
  QString appPathEnvironmentVariable;
  std::optional<qint64> maximumRequestBytes;
  bool includesServerVersionInRequests = false;
};

struct AutomationInstallationCandidate {
  AutomationAppVariant variant;
  QUrl appURL;

  // "/Applications" and the home directory's "Applications".
  static QStringList automaticApplicationsRootPaths();
  // Lies (links resolved) in a folder below one of the roots.
  bool isEligibleForAutomaticResolution(const QStringList& applicationsRootPaths) const;
  bool isEligibleForAutomaticResolution() const {
    return isEligibleForAutomaticResolution(automaticApplicationsRootPaths());
  }
  // Lies in a build, derived-data, developer or archive folder.
  bool isLikelyDeveloperArtifact() const;
  friend bool operator==(const AutomationInstallationCandidate&,
                         const AutomationInstallationCandidate&) = default;
};

struct ResolvedAutomationInstallation {
  AutomationAppVariant variant;
  QUrl appURL;
  friend bool operator==(const ResolvedAutomationInstallation&,
                         const ResolvedAutomationInstallation&) = default;
};

class AutomationInstallationResolverError : public basis::Exception {
public:
  enum class Kind {
    unsupportedBundleIdentifier,
    ambiguousInstalledVariants,
    ambiguousRunningVariants,
    ambiguousReachableVariants,
    applicationNotInstalled,
  };
  AutomationInstallationResolverError(Kind kind, QStringList identifiers = {});
  Kind kind() const { return kind_; }
  // One identifier for unsupportedBundleIdentifier, the list for the ambiguous cases.
  const QStringList& identifiers() const { return identifiers_; }
  QString description(const QString& applicationName) const;
  bool operator==(const AutomationInstallationResolverError& other) const {
    return kind_ == other.kind_ && identifiers_ == other.identifiers_;
  }

private:
  Kind kind_;
  QStringList identifiers_;
};

class AutomationInstallationResolver {
public:
  AutomationInstallationResolver(std::vector<AutomationAppVariant> variants,
                                 std::vector<AutomationAppVariant> autoResolvedVariants)
      : variants_(std::move(variants)), autoResolvedVariants_(std::move(autoResolvedVariants)) {}

  // Throws AutomationInstallationResolverError.
  AutomationAppVariant resolveVariant(const std::optional<QString>& overrideBundleIdentifier,
                                      const QStringList& installedBundleIdentifiers,
                                      const QStringList& runningBundleIdentifiers,
                                      const QStringList& reachableSocketBundleIdentifiers) const;
  AutomationAppVariant variant(const QString& bundleIdentifier) const;
  // At most one installation per automatic edition, in the editions' order.
  std::vector<AutomationInstallationCandidate> automaticInstallationCandidates(
      const std::vector<AutomationInstallationCandidate>& candidates) const;

private:
  std::vector<AutomationAppVariant> variants_;
  std::vector<AutomationAppVariant> autoResolvedVariants_;
};

} // namespace zentact::automation
