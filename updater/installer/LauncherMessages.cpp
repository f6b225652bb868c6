#include "updater/installer/LauncherMessages.h"

#include "updater/core/Decimal.h"

#include <cmath>
#include <limits>

namespace zentact {
namespace {

using Dictionary = basis::Value::Dictionary;
using Kind = VantoAppBundleReplacementLaunchResult::Kind;
using PKind = VantoAppBundleInstallerLaunchProgress::Kind;

const Dictionary& dictionaryOf(const basis::Value& value) {
  static const Dictionary empty;
  const Dictionary* d = value.dictionaryIf();
  return d ? *d : empty;
}

const basis::Value* find(const Dictionary& d, const char* key) {
  const auto it = d.find(QString::fromLatin1(key));
  return it == d.end() ? nullptr : &*it;
}

// A number's integer value, a fractional part dropped.
std::optional<std::int64_t> numberValue(const basis::Value& v) {
  if (v.isBool()) return std::nullopt;
  if (v.isUnsigned()) {
    const auto u = v.toUInt64();
    if (u && *u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return static_cast<std::int64_t>(*u);
    return std::nullopt;
  }
  if (v.isInteger()) return v.toInt64();
  if (v.isReal()) {
    const double d = *v.toDouble();
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

std::optional<QString> readString(const basis::Value* v) {
  if (!v || !v->isString()) return std::nullopt;
  return *v->stringIf();
}

std::optional<std::int64_t> readInteger(const basis::Value* v) {
  if (!v) return std::nullopt;
  if (v->isString()) return parseDecimal<std::int64_t>(*v->stringIf());
  return numberValue(*v);
}

std::optional<bool> readBool(const basis::Value* v) {
  if (!v) return std::nullopt;
  if (v->isBool()) return v->toBool();
  if (v->isString()) {
    const QString& s = *v->stringIf();
    if (s == u"1" || s == u"true" || s == u"TRUE") return true;
    if (s == u"0" || s == u"false" || s == u"FALSE") return false;
    return std::nullopt;
  }
  if (v->isReal()) return *v->toDouble() != 0;
  if (v->isInteger()) return !(v->toInt64() == std::optional<std::int64_t>(0));
  return std::nullopt;
}

std::optional<std::uint32_t> readUInt32(const basis::Value* v) {
  if (!v || v->isBool()) return std::nullopt;
  std::optional<std::int64_t> value;
  if (v->isString())
    value = parseDecimal<std::int64_t>(*v->stringIf());
  else
    value = numberValue(*v);
  if (!value || *value < 0 || *value > 4294967295LL) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::int64_t> readReplyInteger(const basis::Value* v) {
  if (!v || v->isString()) return std::nullopt;
  return numberValue(*v);
}

std::optional<std::uint64_t> readUInt64(const basis::Value* v) {
  if (!v || v->isBool() || v->isString()) return std::nullopt;
  if (v->isUnsigned()) return v->toUInt64();
  const auto value = numberValue(*v);
  if (!value || *value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*value);
}

QString rawText(const basis::Value& v) {
  QString text;
  if (v.isBool())
    text = *v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  else if (v.isString())
    text = *v.stringIf();
  else if (v.isUnsigned())
    text = QString::number(*v.toUInt64());
  else if (v.isInteger())
    text = QString::number(*v.toInt64());
  else if (v.isReal())
    text = QString::number(*v.toDouble(), 'g', 17);
  else
    text = v.debugDescription();
  return refusalValue(text);
}

FieldProblem problem(const Dictionary& d, const char* key) {
  const basis::Value* v = find(d, key);
  return v ? FieldProblem::invalid(QString::fromLatin1(key), rawText(*v))
           : FieldProblem::absent(QString::fromLatin1(key));
}

QString resultName(Kind kind) {
  switch (kind) {
    case Kind::launched:
      return QStringLiteral("launched");
    case Kind::launchFailed:
      return QStringLiteral("launchFailed");
    case Kind::protocolFailure:
      return QStringLiteral("protocolFailure");
    case Kind::authorizationDenied:
      return QStringLiteral("authorizationDenied");
    case Kind::authorizationCancelled:
      return QStringLiteral("authorizationCancelled");
    case Kind::timedOut:
      return QStringLiteral("timedOut");
    case Kind::helperUnavailable:
      return QStringLiteral("helperUnavailable");
  }
  return QString();
}

QString eventName(PKind kind) {
  switch (kind) {
    case PKind::handoffStarted:
      return QStringLiteral("handoffStarted");
    case PKind::authorizationRequired:
      return QStringLiteral("authorizationRequired");
    case PKind::authorizationBegan:
      return QStringLiteral("authorizationBegan");
    case PKind::authorizationEnded:
      return QStringLiteral("authorizationEnded");
    case PKind::jobSubmitted:
      return QStringLiteral("jobSubmitted");
  }
  return QString();
}

VantoAppBundleReplacementLaunchResult invalidReply() {
  return VantoAppBundleReplacementLaunchResult::protocolFailure(
      {VantoAppBundleInstallerLaunchPhase::xpcReply, QStringLiteral("VantoLicensing.XPCReply"),
       std::nullopt, QStringLiteral("The launcher service returned an invalid result.")});
}

} // namespace

QString VantoAppBundleInstallerLauncherServiceInfo::serviceName(
    const std::optional<QString>& hostBundleIdentifier) {
  if (!hostBundleIdentifier || hostBundleIdentifier->isEmpty()) return fallbackServiceName;
  return *hostBundleIdentifier + serviceNameSuffix;
}

basis::Value VantoAppBundleXPCReplacementMessage::propertyList() const {
  Dictionary d;
  d.insert(QStringLiteral("stagedApplicationPath"), request.stagedApplicationURL);
  d.insert(QStringLiteral("installedApplicationPath"), request.installedApplicationURL);
  d.insert(QStringLiteral("shouldRequestAuthorizationIfNeeded"),
           request.shouldRequestAuthorizationIfNeeded);
  if (const auto& host = request.hostIdentity) {
    d.insert(QStringLiteral("bundleIdentifier"), host->bundleIdentifier);
    d.insert(QStringLiteral("applicationVersion"), host->applicationVersion);
    d.insert(QStringLiteral("applicationBuild"), static_cast<long long>(host->applicationBuild));
    d.insert(QStringLiteral("allowsSameBuildReplacement"), host->allowsSameBuildReplacement);
    if (host->expectedTeamIdentifier)
      d.insert(QStringLiteral("expectedTeamIdentifier"), *host->expectedTeamIdentifier);
  }
  if (const auto& user = request.launchUserContext) {
    d.insert(QStringLiteral("launchUserIdentifier"), static_cast<long long>(user->userIdentifier));
    d.insert(QStringLiteral("launchGroupIdentifier"),
             static_cast<long long>(user->groupIdentifier));
    d.insert(QStringLiteral("launchUserName"), user->userName);
    d.insert(QStringLiteral("launchUserHomeDirectory"), user->homeDirectory);
  }
  if (request.failureReportURL)
    d.insert(QStringLiteral("failureReportPath"), *request.failureReportURL);
  if (request.failureReportAttemptIdentifier)
    d.insert(QStringLiteral("failureReportAttemptIdentifier"),
             *request.failureReportAttemptIdentifier);
  return basis::Value(d);
}

VantoAppBundleReplacementRequest VantoAppBundleXPCReplacementMessage::parse(
    const basis::Value& message) {
  const Dictionary& d = dictionaryOf(message);
  const auto staged = readString(find(d, "stagedApplicationPath"));
  const auto installed = readString(find(d, "installedApplicationPath"));
  const auto bundle = readString(find(d, "bundleIdentifier"));
  const auto version = readString(find(d, "applicationVersion"));
  const auto build = readInteger(find(d, "applicationBuild"));
  const auto sameBuild = readBool(find(d, "allowsSameBuildReplacement"));
  const auto authorize = readBool(find(d, "shouldRequestAuthorizationIfNeeded"));
  std::vector<FieldProblem> problems;
  if (!staged) problems.push_back(problem(d, "stagedApplicationPath"));
  if (!installed) problems.push_back(problem(d, "installedApplicationPath"));
  if (!bundle) problems.push_back(problem(d, "bundleIdentifier"));
  if (!version) problems.push_back(problem(d, "applicationVersion"));
  if (!build) problems.push_back(problem(d, "applicationBuild"));
  if (!sameBuild) problems.push_back(problem(d, "allowsSameBuildReplacement"));
  if (!authorize) problems.push_back(problem(d, "shouldRequestAuthorizationIfNeeded"));
  if (!problems.empty())
    throw VantoAppBundleInstallerLaunchRefusal::malformedMessage(std::move(problems));

  const auto uid = readUInt32(find(d, "launchUserIdentifier"));
  const auto gid = readUInt32(find(d, "launchGroupIdentifier"));
  const auto name = readString(find(d, "launchUserName"));
  const auto home = readString(find(d, "launchUserHomeDirectory"));
  std::optional<VantoAppBundleLaunchdUserContext> user;
  if (uid || gid || name || home) {
    if (!uid) problems.push_back(problem(d, "launchUserIdentifier"));
    if (!gid) problems.push_back(problem(d, "launchGroupIdentifier"));
    if (!name || name->isEmpty()) problems.push_back(problem(d, "launchUserName"));
    if (!home || home->isEmpty()) problems.push_back(problem(d, "launchUserHomeDirectory"));
    if (!problems.empty())
      throw VantoAppBundleInstallerLaunchRefusal::invalidLaunchUserContext(std::move(problems));
    user = VantoAppBundleLaunchdUserContext{*uid, *gid, *name, *home};
  }
  VantoAppBundleReplacementRequest request;
  request.stagedApplicationURL = *staged;
  request.installedApplicationURL = *installed;
  request.hostIdentity = VantoAppBundleUpdateHostIdentity{
      *bundle, *version, *build, readString(find(d, "expectedTeamIdentifier")), *sameBuild};
  request.shouldRequestAuthorizationIfNeeded = *authorize;
  request.launchUserContext = user;
  request.failureReportURL = readString(find(d, "failureReportPath"));
  request.failureReportAttemptIdentifier = readString(find(d, "failureReportAttemptIdentifier"));
  return request;
}

basis::Value xpcDictionary(const VantoAppBundleReplacementLaunchResult& result) {
  Dictionary d;
  d.insert(QStringLiteral("result"), resultName(result.kind));
  switch (result.kind) {
    case Kind::launched:
    case Kind::helperUnavailable:
      break;
    case Kind::timedOut:
      d.insert(QStringLiteral("phase"), rawValue(result.phase));
      break;
    case Kind::launchFailed:
    case Kind::protocolFailure:
      if (const auto& diag = result.diagnostic) {
        d.insert(QStringLiteral("phase"), rawValue(diag->phase));
        if (diag->errorDomain) d.insert(QStringLiteral("errorDomain"), *diag->errorDomain);
        if (diag->errorCode)
          d.insert(QStringLiteral("errorCode"), static_cast<long long>(*diag->errorCode));
        if (diag->errorDescription)
          d.insert(QStringLiteral("errorDescription"), *diag->errorDescription);
      }
      break;
    case Kind::authorizationDenied:
    case Kind::authorizationCancelled:
      d.insert(QStringLiteral("phase"),
               rawValue(VantoAppBundleInstallerLaunchPhase::authorization));
      d.insert(QStringLiteral("errorDomain"), QStringLiteral("NSOSStatusErrorDomain"));
      d.insert(QStringLiteral("errorCode"), static_cast<long long>(result.status));
      break;
  }
  return basis::Value(d);
}

VantoAppBundleReplacementLaunchResult launchResultFromXpcDictionary(
    const basis::Value& dictionary) {
  using R = VantoAppBundleReplacementLaunchResult;
  const Dictionary& d = dictionaryOf(dictionary);
  const auto result = readString(find(d, "result"));
  if (!result) return invalidReply();
  if (*result == u"launched") return R::launched();
  if (*result == u"helperUnavailable") return R::helperUnavailable();
  const auto phaseText = readString(find(d, "phase"));
  const auto phase = phaseText ? launchPhaseFromRawValue(*phaseText) : std::nullopt;
  if (!phase) return invalidReply();
  if (*result == u"timedOut") return R::timedOut(*phase);
  const VantoAppBundleInstallerFailureDiagnostic diag{*phase, readString(find(d, "errorDomain")),
                                                      readReplyInteger(find(d, "errorCode")),
                                                      readString(find(d, "errorDescription"))};
  if (*result == u"launchFailed") return R::launchFailed(diag);
  if (*result == u"protocolFailure") return R::protocolFailure(diag);
  if (*result == u"authorizationDenied" || *result == u"authorizationCancelled") {
    if (*phase != VantoAppBundleInstallerLaunchPhase::authorization || !diag.errorCode ||
        *diag.errorCode < std::numeric_limits<std::int32_t>::min() ||
        *diag.errorCode > std::numeric_limits<std::int32_t>::max())
      return invalidReply();
    const auto status = static_cast<std::int32_t>(*diag.errorCode);
    return *result == u"authorizationDenied" ? R::authorizationDenied(status)
                                             : R::authorizationCancelled(status);
  }
  return invalidReply();
}

basis::Value xpcDictionary(const VantoAppBundleInstallerLaunchProgress& progress) {
  Dictionary d;
  d.insert(QStringLiteral("event"), eventName(progress.kind));
  if (progress.kind == PKind::authorizationRequired) {
    d.insert(QStringLiteral("destinationParentIsWritable"), progress.destinationParentIsWritable);
    d.insert(QStringLiteral("canPreserveInstalledOwnership"),
             progress.canPreserveInstalledOwnership);
  } else if (progress.kind == PKind::authorizationEnded) {
    d.insert(QStringLiteral("elapsedNanoseconds"),
             basis::Value(static_cast<std::uint64_t>(progress.elapsedNanoseconds)));
  }
  return basis::Value(d);
}

std::optional<VantoAppBundleInstallerLaunchProgress> launchProgressFromXpcDictionary(
    const basis::Value& dictionary) {
  using P = VantoAppBundleInstallerLaunchProgress;
  const Dictionary& d = dictionaryOf(dictionary);
  const auto event = readString(find(d, "event"));
  if (!event) return std::nullopt;
  if (*event == u"handoffStarted") return P::handoffStarted();
  if (*event == u"authorizationBegan") return P::authorizationBegan();
  if (*event == u"jobSubmitted") return P::jobSubmitted();
  if (*event == u"authorizationRequired") {
    const auto writable = readBool(find(d, "destinationParentIsWritable"));
    const auto preserve = readBool(find(d, "canPreserveInstalledOwnership"));
    if (!writable || !preserve) return std::nullopt;
    return P::authorizationRequired(*writable, *preserve);
  }
  if (*event == u"authorizationEnded") {
    const auto elapsed = readUInt64(find(d, "elapsedNanoseconds"));
    if (!elapsed) return std::nullopt;
    return P::authorizationEnded(*elapsed);
  }
  return std::nullopt;
}

} // namespace zentact
