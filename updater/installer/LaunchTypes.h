#pragma once
// The words in which a hand-off from the application to the installer reports its course,
// the same on both sides of the launcher service's socket: phases, failure diagnostics,
// progress events and the one final result. Plain values; any thread.

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace zentact {

enum class VantoAppBundleInstallerLaunchPhase {
  messageResolution,
  preAuthorization,
  authorization,
  postAuthorization,
  jobSubmission,
  xpcConnection,
  xpcReply,
};

QString rawValue(VantoAppBundleInstallerLaunchPhase phase);
// Exact, case-sensitive match of a raw value; none for any other text.
std::optional<VantoAppBundleInstallerLaunchPhase> launchPhaseFromRawValue(const QString& text);

struct VantoAppBundleInstallerFailureDiagnostic {
  VantoAppBundleInstallerLaunchPhase phase = VantoAppBundleInstallerLaunchPhase::messageResolution;
  std::optional<QString> errorDomain;
  std::optional<std::int64_t> errorCode;
  std::optional<QString> errorDescription;

  // "phase=<raw> [domain=<d>] [code=<n>] [description=<text>]", unquoted.
  QString description() const;
  bool operator==(const VantoAppBundleInstallerFailureDiagnostic&) const = default;
};

struct VantoAppBundleInstallerLaunchProgress {
  enum class Kind {
    handoffStarted,
    authorizationRequired,
    authorizationBegan,
    authorizationEnded,
    jobSubmitted
  };
  Kind kind = Kind::handoffStarted;
  // authorizationRequired: the write probe's and the ownership matcher's answers.
  bool destinationParentIsWritable = false;
  bool canPreserveInstalledOwnership = false;
  // authorizationEnded: monotonic time the request for rights took.
  std::uint64_t elapsedNanoseconds = 0;

  static VantoAppBundleInstallerLaunchProgress handoffStarted() { return {Kind::handoffStarted}; }
  static VantoAppBundleInstallerLaunchProgress authorizationRequired(bool writable, bool preserve) {
    return {Kind::authorizationRequired, writable, preserve, 0};
  }
  static VantoAppBundleInstallerLaunchProgress authorizationBegan() {
    return {Kind::authorizationBegan};
  }
  static VantoAppBundleInstallerLaunchProgress authorizationEnded(std::uint64_t ns) {
    return {Kind::authorizationEnded, false, false, ns};
  }
  static VantoAppBundleInstallerLaunchProgress jobSubmitted() { return {Kind::jobSubmitted}; }
  bool operator==(const VantoAppBundleInstallerLaunchProgress&) const = default;
};

struct VantoAppBundleReplacementLaunchResult {
  enum class Kind {
    launched,
    launchFailed,
    protocolFailure,
    authorizationDenied,
    authorizationCancelled,
    timedOut,
    helperUnavailable
  };
  Kind kind = Kind::launched;
  // launchFailed, protocolFailure.
  std::optional<VantoAppBundleInstallerFailureDiagnostic> diagnostic;
  // authorizationDenied, authorizationCancelled.
  std::int32_t status = 0;
  // timedOut.
  VantoAppBundleInstallerLaunchPhase phase = VantoAppBundleInstallerLaunchPhase::messageResolution;

  static VantoAppBundleReplacementLaunchResult launched() { return {Kind::launched, std::nullopt}; }
  static VantoAppBundleReplacementLaunchResult launchFailed(
      VantoAppBundleInstallerFailureDiagnostic d) {
    return {Kind::launchFailed, std::move(d)};
  }
  static VantoAppBundleReplacementLaunchResult protocolFailure(
      VantoAppBundleInstallerFailureDiagnostic d) {
    return {Kind::protocolFailure, std::move(d)};
  }
  static VantoAppBundleReplacementLaunchResult authorizationDenied(std::int32_t s) {
    return {Kind::authorizationDenied, std::nullopt, s};
  }
  static VantoAppBundleReplacementLaunchResult authorizationCancelled(std::int32_t s) {
    return {Kind::authorizationCancelled, std::nullopt, s};
  }
  static VantoAppBundleReplacementLaunchResult timedOut(VantoAppBundleInstallerLaunchPhase p) {
    return {Kind::timedOut, std::nullopt, 0, p};
  }
  static VantoAppBundleReplacementLaunchResult helperUnavailable() {
    return {Kind::helperUnavailable, std::nullopt};
  }
  bool operator==(const VantoAppBundleReplacementLaunchResult&) const = default;
};

} // namespace zentact
