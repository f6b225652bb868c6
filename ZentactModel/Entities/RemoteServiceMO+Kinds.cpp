// The account's kind, icon, endpoints, sign-in options, stored credentials and iCloud
// sign-in state.
#include "RemoteServiceMO.h"

#include "ZentactModel/Accounts/AccountServices.h"
#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"

#include <QUrl>

namespace zentact {

namespace {

// Fragments of the services' host names that recognise an account's provider.
const QString kGoogleWord = QStringLiteral("google");
const QString kGoogleCalendarHost = QStringLiteral("calendar.google.com");
const QString kYahooFragment = QStringLiteral("yahoo.com");
const QString kFastDoviFragment = QStringLiteral("carddav.fastdovi.com");
const QString kFruuxFragment = QStringLiteral("dav.fruux.com");
const QString kPelmorraFragment = QStringLiteral("dav.pelmorra.com");
const QString kOracleFragment = QStringLiteral("oracle");
const QString kDingTalkFragment = QStringLiteral("dingtalk");
const QString kZohoFragment = QStringLiteral("zoho");
const QString kOffice365ExchangeFragment = QStringLiteral("outlook.office365.com");
const QString kExchangeServicePath = QStringLiteral("/EWS/Exchange.asmx");
const QStringList kOffice365Fragments = {
    QStringLiteral("outlook.com"),     QStringLiteral("office365.com"),
    QStringLiteral("onmicrosoft.com"), QStringLiteral("hotmail.com"),
    QStringLiteral("live.com"),        QStringLiteral("me.com"),
    QStringLiteral("mac.com")};

bool containsFragment(const std::optional<QString>& text, const QString& fragment) {
  return text && text->contains(fragment, Qt::CaseInsensitive);
}

long long typeValue(RemoteServiceType type) {
  return static_cast<long long>(type);
}

const QString kAutodiscoverEmail = QStringLiteral("autodiscoverEmail");
const QString kUserEmailImport = QStringLiteral("userEmailImport");
const QString kMsalAccountIdentifier = QStringLiteral("msalAccountIdentifier");
const QString kMsalAuthenticationUsed = QStringLiteral("msalAuthenticationUsed");
const QString kMsalGraphAPIAllowed = QStringLiteral("msalGraphAPIAllowed");
const QString kMsalGraphAPICanAutoDisable = QStringLiteral("msalGraphAPICanAutoDisable");
const QString kExternalURLImport = QStringLiteral("externalURLImport");
const QString kMinTLSVersion = QStringLiteral("minTLSVersion");

basis::Value optionalText(const std::optional<QString>& text) {
  return text ? basis::Value(*text) : basis::Value();
}

} // namespace

// Kinds.

namespace {
// The address searched by the host tests: url, else urlAlternate.
std::optional<QString> searchedAddress(const RemoteServiceMO& service) {
  auto url = service.url();
  return url ? url : service.urlAlternate();
}

bool isHostedCardDAV(const RemoteServiceMO& service, const QString& fragment,
                     RemoteServiceType type) {
  if (!service.isCardDAV()) return false;
  return containsFragment(searchedAddress(service), fragment) ||
         service.serviceTypeInt() == typeValue(type);
}
} // namespace

bool RemoteServiceMO::isGoogleCardDAV() const {
  if (!isCardDAV()) return false;
  const bool isGoogleType = serviceTypeInt() == typeValue(RemoteServiceType::googleCardDAV);
  if (const auto address = url()) return containsFragment(address, kGoogleWord) || isGoogleType;
  if (const auto alternate = urlAlternate())
    return isGoogleType || alternate->contains(kGoogleCalendarHost, Qt::CaseInsensitive);
  return isGoogleType;
}

bool RemoteServiceMO::isYahooCardDAV() const {
  return isHostedCardDAV(*this, kYahooFragment, RemoteServiceType::yahooCardDAV);
}
bool RemoteServiceMO::isFastDoviCardDAV() const {
  return isHostedCardDAV(*this, kFastDoviFragment, RemoteServiceType::fastDoviCardDAV);
}
bool RemoteServiceMO::isFruuxCardDAV() const {
  return isHostedCardDAV(*this, kFruuxFragment, RemoteServiceType::fruuxCardDAV);
}
bool RemoteServiceMO::isPelmorraCardDAV() const {
  return isHostedCardDAV(*this, kPelmorraFragment, RemoteServiceType::pelmorraCardDAV);
}
bool RemoteServiceMO::isOracleCardDAV() const {
  return isCardDAV() && containsFragment(searchedAddress(*this), kOracleFragment);
}
bool RemoteServiceMO::isDingTalkCardDAV() const {
  return isCardDAV() && containsFragment(searchedAddress(*this), kDingTalkFragment);
}
bool RemoteServiceMO::isDingTalkCalDAV() const {
  return isCalDAV() && containsFragment(searchedAddress(*this), kDingTalkFragment);
}
bool RemoteServiceMO::isZohoCalendar() const {
  return isCalDAV() && containsFragment(url(), kZohoFragment);
}
bool RemoteServiceMO::isICloudCardDAV() const {
  return isCardDAV() && iCloudDAVDomain();
}

bool RemoteServiceMO::isUnknownCardDAV() const {
  return isCardDAV() && !isICloudCardDAV() && !isGoogleCardDAV() && !isFruuxCardDAV() &&
         !isOracleCardDAV() && !isYahooCardDAV() && !isFastDoviCardDAV() && !isPelmorraCardDAV();
}

bool RemoteServiceMO::isExchangeOrOffice365() const {
  if (isCardDAV()) return false;
  const long long type = serviceTypeInt();
  const bool ewsType = type == typeValue(RemoteServiceType::office365EWS) ||
                       type == typeValue(RemoteServiceType::exchangeEWS);
  if (const auto address = searchedAddress(*this)) {
    return containsFragment(address, kOffice365ExchangeFragment) ||
           containsFragment(address, kExchangeServicePath) || ewsType;
  }
  return ewsType || type == typeValue(RemoteServiceType::exchangeEWSOther);
}

bool RemoteServiceMO::isOffice365() const {
  if (isCardDAV()) return false;
  const bool officeType = serviceTypeInt() == typeValue(RemoteServiceType::office365EWS);
  const auto address = url();
  if (!address || officeType) return officeType;
  for (const QString& fragment : kOffice365Fragments)
    if (containsFragment(address, fragment)) return true;
  return false;
}

bool RemoteServiceMO::isMSGraphService() const {
  const long long type = serviceTypeInt();
  return type == typeValue(RemoteServiceType::msGraphPersonal) ||
         type == typeValue(RemoteServiceType::msGraphWork);
}
bool RemoteServiceMO::isMSGraphPersonalService() const {
  return serviceTypeInt() == typeValue(RemoteServiceType::msGraphPersonal);
}

std::optional<QString> RemoteServiceMO::getAccountIconName() const {
  if (isMSGraphService()) return QStringLiteral("acct-officegraph");
  if (isOffice365()) return QStringLiteral("acct-office");
  if (isExchangeOrOffice365()) return QStringLiteral("acct-exchange");
  if (isICloudCardDAV()) return QStringLiteral("acct-icloud");
  if (isFruuxCardDAV()) return QStringLiteral("acct-fruux");
  if (isFastDoviCardDAV()) return QStringLiteral("acct-fastmail");
  if (isPelmorraCardDAV()) return QStringLiteral("acct-pelmorra");
  if (isYahooCardDAV()) return QStringLiteral("acct-yahoo");
  if (isGoogleCardDAV()) return QStringLiteral("acct-google");
  if (isCardDAV()) return QStringLiteral("acct-carddav");
  return std::nullopt;
}

// Endpoints.

std::optional<QString> RemoteServiceMO::urlHostname() const {
  const auto address = url();
  if (!address) return std::nullopt;
  const QUrl parsed(*address, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) return std::nullopt;
  return parsed.host();
}

std::optional<QString> RemoteServiceMO::effectiveInternalServiceURL() const {
  return searchedAddress(*this);
}

std::optional<QString> RemoteServiceMO::effectiveExternalServiceURL() const {
  if (isExchangeOrOffice365()) return url() ? urlAlternate() : externalURLDiffFromInternal();
  return urlAlternate();
}

long long RemoteServiceMO::minimumTLSVersion() const {
  return readSyncOptionValueAsNumberForKey(kMinTLSVersion).toInt64().value_or(0);
}

QString RemoteServiceMO::minimumTLSVersionAsString() const {
  switch (minimumTLSVersion()) {
    case 0:
      return QStringLiteral("Automatic");
    case 1:
      return QStringLiteral("v1");
    case 2:
      return QStringLiteral("v1.1");
    case 3:
      return QStringLiteral("v1.2");
    case 4:
      return QStringLiteral("v1.3");
    default:
      return QStringLiteral("Uknown");
  }
}

// Exchange and Microsoft sign-in options.

bool RemoteServiceMO::isExchangeAndUsingMSAL() const {
  return isMSGraphService() || (isExchangeOrOffice365() && isMSALAuthUsed());
}
std::optional<QString> RemoteServiceMO::exchangeAutoDiscoverEmail() const {
  return readSyncOptionValueAsStringForKey(kAutodiscoverEmail);
}
void RemoteServiceMO::setExchangeAutoDiscoverEmail(const std::optional<QString>& email) {
  saveSyncOptionValue(optionalText(email), kAutodiscoverEmail);
}
void RemoteServiceMO::removeAutoDiscoverEmailFromSyncOptions() {
  removeSyncOptionValueForKey(kAutodiscoverEmail);
}
std::optional<QString> RemoteServiceMO::emailIfDifferentFromLogin() const {
  return readSyncOptionValueAsStringForKey(kUserEmailImport);
}
void RemoteServiceMO::setEmailIfDifferentFromLogin(const std::optional<QString>& email) {
  saveSyncOptionValue(optionalText(email), kUserEmailImport);
}
std::optional<QString> RemoteServiceMO::msalAccountIdentifier() const {
  return readSyncOptionValueAsStringForKey(kMsalAccountIdentifier);
}
void RemoteServiceMO::setMsalAccountIdentifier(const std::optional<QString>& identifier) {
  if (identifier)
    saveSyncOptionValue(*identifier, kMsalAccountIdentifier);
  else
    removeSyncOptionValueFromCurrentAndPreviousForKey(kMsalAccountIdentifier);
}
bool RemoteServiceMO::msalAuthenticationUsed() const {
  return readSyncOptionValueAsBooleanForKey(kMsalAuthenticationUsed);
}
void RemoteServiceMO::setMsalAuthenticationUsed(bool on) {
  saveSyncOptionValue(on, kMsalAuthenticationUsed);
}
bool RemoteServiceMO::isGraphAPIEnabled() const {
  return readSyncOptionValueAsBooleanForKey(kMsalGraphAPIAllowed);
}
void RemoteServiceMO::setIsGraphAPIEnabled(bool on) {
  saveSyncOptionValue(on, kMsalGraphAPIAllowed);
}
bool RemoteServiceMO::canAutoDisableGraphAPI() const {
  return readSyncOptionValueAsBooleanForKey(kMsalGraphAPICanAutoDisable);
}
void RemoteServiceMO::setCanAutoDisableGraphAPI(bool on) {
  saveSyncOptionValue(on, kMsalGraphAPICanAutoDisable);
}
std::optional<QString> RemoteServiceMO::externalURLImport() const {
  return readSyncOptionValueAsStringForKey(kExternalURLImport);
}
void RemoteServiceMO::setExternalURLImport(const std::optional<QString>& url) {
  saveSyncOptionValue(optionalText(url), kExternalURLImport);
}

// Stored credentials.

std::optional<QString> RemoteServiceMO::maskedLogin() const {
  return unmaskedStringValueForKey(*this, RemoteServiceAttribute::login());
}
void RemoteServiceMO::setMaskedLogin(const std::optional<QString>& login) {
  setMaskedStringValue(*this, login.value_or(QString()), RemoteServiceAttribute::login());
}
std::optional<QString> RemoteServiceMO::maskedTransientPassword() const {
  return unmaskedStringValueForKey(*this, RemoteServiceAttribute::transPassword());
}
void RemoteServiceMO::setMaskedTransientPassword(const std::optional<QString>& password) {
  if (password)
    throw basis::InvalidArgument(QStringLiteral("Transient passwords are no longer stored"));
  setMaskedStringValue(*this, QString(), RemoteServiceAttribute::transPassword());
}
std::optional<QString> RemoteServiceMO::encryptedPassword() const {
  return decryptedStringValue(*this, RemoteServiceAttribute::token());
}
void RemoteServiceMO::setEncryptedPassword(const std::optional<QString>& password) {
  setEncryptedStringValue(*this, password.value_or(QString()), RemoteServiceAttribute::token());
}

std::optional<QUrl> RemoteServiceMO::serviceURL() const {
  const auto address = searchedAddress(*this);
  if (!address) return std::nullopt;
  QUrl parsed(*address, QUrl::StrictMode);
  if (!parsed.isValid()) return std::nullopt;
  return parsed;
}

std::optional<QString> RemoteServiceMO::passwordForService() const {
  return accountTasks().passwordForService(const_cast<RemoteServiceMO&>(*this), serviceURL(),
                                           false);
}

void RemoteServiceMO::setPasswordForService(const std::optional<QString>& password) {
  AccountTasks& tasks = accountTasks();
  tasks.setPassword(password, *this, serviceURL());
  // The entry kept without a URL goes as well.
  if (!password) tasks.setPassword(std::nullopt, *this, std::nullopt);
}

// iCloud.

std::optional<QString> RemoteServiceMO::iCloudDomainForHost(const std::optional<QString>& host) {
  if (!host) return std::nullopt;
  QString lowered = host->toLower();
  if (lowered.endsWith(QLatin1Char('.'))) lowered.chop(1);
  for (const QString& domain : {kICloudDomain, kICloudChinaDomain}) {
    if (lowered == domain || lowered.endsWith(QLatin1Char('.') + domain)) return domain;
  }
  return std::nullopt;
}

std::optional<QString> RemoteServiceMO::iCloudDAVDomain() const {
  if (!isCalDAV() && !isCardDAV()) return std::nullopt;
  const auto address = searchedAddress(*this);
  if (address && !address->isEmpty()) {
    QString text = *address;
    if (!text.contains(QStringLiteral("://"))) text.prepend(QStringLiteral("https://"));
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return std::nullopt;
    return iCloudDomainForHost(parsed.host());
  }
  const auto login = maskedLogin();
  const qsizetype at = login ? login->indexOf(QLatin1Char('@')) : -1;
  if (at < 0) return std::nullopt;
  const QString mailDomain = login->mid(at + 1);
  if (mailDomain == kICloudLegacyMailDomain) return kICloudDomain;
  return iCloudDomainForHost(mailDomain);
}

bool RemoteServiceMO::hasICloudAuthError(const std::optional<basis::Error>& error) const {
  return error && error->domain() == kICloudAuthErrorDomain &&
         error->code() == kICloudAuthErrorCode && iCloudDAVDomain();
}

ICloudDAVAuthenticationState RemoteServiceMO::iCloudDAVAuthenticationState() const {
  const auto error = unarchivedLastSyncError();
  if (!hasICloudAuthError(error)) return ICloudDAVAuthenticationState::none;
  const basis::Value& entry = error->userInfo()[kICloudDAVAuthenticationRetryKey];
  if (entry.isInteger() || entry.isUnsigned()) {
    const auto state = entry.toInt64();
    if (state && *state >= 0 && *state <= 3)
      return static_cast<ICloudDAVAuthenticationState>(*state);
  }
  return ICloudDAVAuthenticationState::credentialsRejected;
}

void RemoteServiceMO::setICloudDAVAuthenticationState(ICloudDAVAuthenticationState state) {
  const auto error = unarchivedLastSyncError();
  if (!hasICloudAuthError(error)) return;
  const auto wanted = static_cast<long long>(state);
  const basis::Value& entry = error->userInfo()[kICloudDAVAuthenticationRetryKey];
  if ((entry.isInteger() || entry.isUnsigned()) && entry.toInt64() == wanted) return;
  basis::Value::Dictionary info =
      error->userInfo().toDictionary().value_or(basis::Value::Dictionary{});
  info.insert(kICloudDAVAuthenticationRetryKey, wanted);
  setUnarchivedLastSyncError(basis::Error(error->domain(), error->code(), basis::Value(info)));
}

void RemoteServiceMO::requestICloudDAVCredentialRetry() {
  setICloudDAVAuthenticationState(ICloudDAVAuthenticationState::credentialRetryRequested);
}
void RemoteServiceMO::beginICloudDAVAuthenticationRetry() {
  setICloudDAVAuthenticationState(ICloudDAVAuthenticationState::authenticationRetrying);
}

} // namespace zentact
