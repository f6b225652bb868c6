#include "updater/feedrun/FeedRunValues.h"

#include "updater/core/Decimal.h"
#include "updater/installer/CodeSignatureValidator.h"

#include "basis/bundle/Bundle.h"
#include "basis/defaults/UserDefaults.h"

#include <charconv>
#include <cmath>

namespace zentact {

namespace {
// The record key of the shown entry's identifier: the feed's update type.
const QString& feedIdentifierKey() {
  return VantoUpdateFeedKeys::updateType;
}
} // namespace

QString caseName(VantoLicensingUpdatesDistributionChannel channel) {
  return channel == VantoLicensingUpdatesDistributionChannel::direct ? QStringLiteral("direct")
                                                                     : QStringLiteral("appStore");
}

bool VantoLicensingUpdatesFeedHostContext::canProcessUpdateFeeds() const {
  return distributionChannel == VantoLicensingUpdatesDistributionChannel::direct;
}

bool VantoLicensingUpdatesFeedHostContext::checkForBetaReleasesEnabled() const {
  if (distributionChannel != VantoLicensingUpdatesDistributionChannel::direct) return false;
  return isBetaBuild || userPrefersBetaReleases;
}

QString VantoLicensingUpdatesFeedHostContext::feedURLString(const QString& baseURLString) const {
  QString url = baseURLString;
  const QString releaseFeed = QStringLiteral("news.plist");
  if (isDebugBuild) url.replace(releaseFeed, QStringLiteral("debug.plist"), Qt::CaseSensitive);
  if (distributionChannel == VantoLicensingUpdatesDistributionChannel::direct &&
      (isBetaBuild || userPrefersBetaReleases))
    url.replace(releaseFeed, QStringLiteral("beta.plist"), Qt::CaseSensitive);
  return url;
}

VantoLicensingUpdatesFeedApplicabilityInput VantoLicensingUpdatesFeedHostContext::makeApplicabilityInput()
    const {
  return {appVersion,
          appBuild,
          currentOSVersion,
          preferredLanguageCode,
          canProcessUpdateFeeds(),
          isManualCheck,
          checkForBetaReleasesEnabled(),
          shouldApplyUserStaggering,
          userStaggerGroup,
          now,
          debugBypassApplicabilityChecks};
}

VantoLicensingUpdatesFeedDisplayInput VantoLicensingUpdatesFeedHostContext::makeDisplayInput(
    std::optional<basis::Date> lastNewsDisplayedDate, std::int64_t checkUpdatesAfterHours,
    std::optional<QString> storedFeedIdentifier, bool shouldResetStoredFeedIdentifier) const {
  return {appVersion,
          canProcessUpdateFeeds(),
          now,
          lastNewsDisplayedDate,
          checkUpdatesAfterHours,
          isManualCheck,
          std::move(storedFeedIdentifier),
          shouldResetStoredFeedIdentifier};
}

QString VantoLicensingUpdatesFeedHostContext::operatingSystemVersionText(std::int64_t major,
                                                                         std::int64_t minor,
                                                                         std::int64_t patch) {
  return QString::number(major) + u'.' + QString::number(minor) + u'.' + QString::number(patch);
}

std::optional<basis::Date> displayedDate(const std::optional<QString>& storedText) {
  if (!storedText || storedText->isEmpty()) return std::nullopt;
  const QByteArray bytes = storedText->toLatin1();
  if (bytes.size() != storedText->size()) return std::nullopt;
  double seconds = 0;
  const auto [end, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), seconds);
  if (ec != std::errc() || end != bytes.constData() + bytes.size() || !std::isfinite(seconds))
    return std::nullopt;
  return basis::Date(seconds);
}

namespace {
std::optional<QString> textUnder(const NewsDictionary& dictionary, const QString& key) {
  const auto it = dictionary.find(key);
  if (it == dictionary.end()) return std::nullopt;
  const QString* text = it->stringIf();
  return text ? std::optional<QString>(*text) : std::nullopt;
}
} // namespace

VantoLicensingUpdatesFeedRunPreferenceSnapshot::VantoLicensingUpdatesFeedRunPreferenceSnapshot(
    const basis::UserDefaults& defaults, const VantoLicensingUpdatesFeedRunPreferenceKeys& keys,
    const QString& feedIdentifierKey, std::int64_t checkUpdatesAfterHours,
    const VantoLicensingUpdatesDisplayedDateParser& displayedDateParser)
    : newsDictionary(defaults.dictionaryForKey(keys.newsDictionaryKey).value_or(NewsDictionary())),
      storedFeedIdentifier(textUnder(newsDictionary, feedIdentifierKey)),
      checkUpdatesAfterHours(checkUpdatesAfterHours) {
  const basis::Value stored = defaults.objectForKey(keys.lastNewsDisplayedTimeKey);
  const QString* text = stored.stringIf();
  lastNewsDisplayedDate = displayedDateParser(text ? std::optional<QString>(*text) : std::nullopt);
}

VantoLicensingUpdatesFeedRunPreferenceSnapshot::VantoLicensingUpdatesFeedRunPreferenceSnapshot(
    NewsDictionary newsDictionary, const QString& feedIdentifierKey,
    std::optional<basis::Date> lastNewsDisplayedDate, std::int64_t checkUpdatesAfterHours)
    : newsDictionary(std::move(newsDictionary)),
      storedFeedIdentifier(textUnder(this->newsDictionary, feedIdentifierKey)),
      lastNewsDisplayedDate(lastNewsDisplayedDate),
      checkUpdatesAfterHours(checkUpdatesAfterHours) {}

VantoLicensingUpdatesFeedRunConfiguration VantoLicensingUpdatesFeedRunConfiguration::make(
    VantoLicensingUpdatesFeedHostContext hostContext,
    const VantoLicensingUpdatesFeedRunPreferenceSnapshot& preferences, bool shouldConfirmNoUpdatesDialog,
    VantoLicensingUpdatesFeedServerTrustPolicy serverTrustPolicy) {
  return make(std::move(hostContext), preferences.checkUpdatesAfterHours,
              preferences.lastNewsDisplayedDate, preferences.storedFeedIdentifier,
              preferences.newsDictionary, shouldConfirmNoUpdatesDialog, std::move(serverTrustPolicy));
}

VantoLicensingUpdatesFeedRunConfiguration VantoLicensingUpdatesFeedRunConfiguration::make(
    VantoLicensingUpdatesFeedHostContext hostContext, std::int64_t checkUpdatesAfterHours,
    std::optional<basis::Date> lastNewsDisplayedDate, std::optional<QString> storedFeedIdentifier,
    NewsDictionary newsDictionary, bool shouldConfirmNoUpdatesDialog,
    VantoLicensingUpdatesFeedServerTrustPolicy serverTrustPolicy) {
  return {std::move(hostContext),        checkUpdatesAfterHours,  lastNewsDisplayedDate,
          std::move(storedFeedIdentifier), shouldConfirmNoUpdatesDialog, std::move(newsDictionary),
          std::move(serverTrustPolicy)};
}

VantoLicensingUpdatesFeedPipelineRunInput VantoLicensingUpdatesFeedRunConfiguration::makePipelineRunInput()
    const {
  return {hostContext.makeApplicabilityInput(),
          hostContext.makeDisplayInput(lastNewsDisplayedDate, checkUpdatesAfterHours,
                                       storedFeedIdentifier, false),
          {hostContext.canProcessUpdateFeeds(), shouldConfirmNoUpdatesDialog, true,
           existingNewsDictionary, feedIdentifierKey(), 72000, 60}};
}

VantoLicensingUpdatesFeedExecutionError::VantoLicensingUpdatesFeedExecutionError(Case c, bool isOffline,
                                                                                 QString url)
    : basis::Exception([&] {
        switch (c) {
          case Case::feedFailedToFetch:
            return QStringLiteral("feedFailedToFetch(isOffline: ") +
                   (isOffline ? QStringLiteral("true") : QStringLiteral("false")) + u')';
          case Case::invalidResolvedURL:
            return QStringLiteral("invalidResolvedURL(\"") + url + QStringLiteral("\")");
          case Case::feedFailedToParse:
            return QStringLiteral("feedFailedToParse");
          case Case::feedNotFound:
            break;
        }
        return QStringLiteral("feedNotFound");
      }()),
      case_(c),
      isOffline_(isOffline),
      url_(std::move(url)) {}

VantoLicensingUpdatesFeedExecutionError VantoLicensingUpdatesFeedExecutionError::feedFailedToFetch(
    bool isOffline) {
  return {Case::feedFailedToFetch, isOffline, {}};
}
VantoLicensingUpdatesFeedExecutionError VantoLicensingUpdatesFeedExecutionError::invalidResolvedURL(
    QString url) {
  return {Case::invalidResolvedURL, false, std::move(url)};
}
VantoLicensingUpdatesFeedExecutionError VantoLicensingUpdatesFeedExecutionError::feedFailedToParse() {
  return {Case::feedFailedToParse, false, {}};
}
VantoLicensingUpdatesFeedExecutionError VantoLicensingUpdatesFeedExecutionError::feedNotFound() {
  return {Case::feedNotFound, false, {}};
}

basis::Task<void> deliverProcessingResult(VantoLicensingUpdatesFeedExecutionProcessingResult result,
                                          VantoLicensingUpdatesFeedExecutionHooks hooks) {
  co_await basis::checkCancellation();
  if (hooks.processingCompleted) hooks.processingCompleted(result);
}

basis::Task<void> deliverProcessingResult(VantoLicensingUpdatesFeedExecutionProcessingResult result,
                                          VantoLicensingUpdatesFeedExecutionHooks hooks,
                                          VantoLicensingUpdatesFeedExecutionStateMutations) {
  co_await deliverProcessingResult(result, std::move(hooks));
}

VantoLicensingUpdatesFeedRunPreferenceSnapshot VantoLicensingUpdatesRunPreferences::makeSnapshot() const {
  return {*defaults, keys, feedIdentifierKey(), checkUpdatesAfterHours, displayedDateParser};
}

void VantoLicensingUpdatesRunPreferences::persistNewsDictionary(const NewsDictionary& newsDictionary) const {
  defaults->set(keys.newsDictionaryKey, basis::Value(newsDictionary));
  defaults->synchronize();
}

VantoLicensingUpdatesFeedHostContext makeHostContext(const basis::Bundle& bundle,
                                                     const VantoLicensingUpdatesRunEnvironment& environment) {
  VantoLicensingUpdatesFeedHostContext context;
  const basis::Value version = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"));
  context.appVersion = version.isString() ? *version.stringIf() : QStringLiteral("0");
  const basis::Value build = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion"));
  context.appBuild = build.isString() ? parseDecimal<std::int64_t>(*build.stringIf()).value_or(0) : 0;
  const SystemVersion system = SystemVersion::fromOsRelease();
  context.currentOSVersion = VantoLicensingUpdatesFeedHostContext::operatingSystemVersionText(
      system.major, system.minor, system.patch);
  const QStringList localizations = bundle.preferredLocalizations();
  if (!localizations.isEmpty()) context.preferredLanguageCode = localizations.first();
  context.distributionChannel = environment.distributionChannel;
  context.isManualCheck = environment.isManualCheck;
  context.userPrefersBetaReleases = environment.userPrefersBetaReleases;
  context.shouldApplyUserStaggering = environment.shouldApplyUserStaggering;
  context.userStaggerGroup = environment.userStaggerGroup;
  context.now = environment.now;
  context.debugBypassApplicabilityChecks = environment.debugBypassApplicabilityChecks;
  context.isDebugBuild = environment.isDebugBuild;
  context.isBetaBuild = environment.isBetaBuild;
  return context;
}

VantoLicensingUpdatesFeedPipelineApplicationResult applyPipelineResult(
    const VantoLicensingUpdatesFeedPipelineResult& pipelineResult,
    const VantoLicensingUpdatesFeedPipelineApplicationInput& applicationInput,
    const VantoUpdateFeedDisplayCallback& displaySelected) {
  const VantoUpdateFeedPipelineApplicationInput input{applicationInput, pipelineResult};
  return VantoUpdateFeedPipelineApplier().apply(input, displaySelected);
}

} // namespace zentact
