// The display texts of a service: its name, its kind and when it last synced.
#include "CommonServiceMO.h"

#include "CommonDataMO.h"
#include "RecordServices.h"
#include "RemoteServiceMO.h"

#include "VantoCore/Utilities/RelativeDateFormatter.h"
#include "basis/bundle/Bundle.h"

namespace zentact {

namespace {

QString localized(const QString& key) {
  return basis::Bundle::main().localizedString(key);
}

QString bracketed(const QString& text) {
  return QLatin1Char('<') + text + QLatin1Char('>');
}

// Publisher name and host of a local-network subscription; none when neither is known.
std::optional<QString> subscriptionDetail(const RemoteServiceMO& service) {
  std::optional<QString> name;
  if (const auto url = stringValue(service, QStringLiteral("url"))) {
    const qsizetype colon = url->indexOf(QLatin1Char(':'));
    if (colon >= 0) name = url->mid(colon + 1);
  }
  QString address;
  const auto& info = recordServices().accountInfo;
  if (const auto alternate = stringValue(service, QStringLiteral("urlAlternate"));
      alternate && info)
    address = info->urlWithoutPort(*alternate);
  if (!address.isEmpty()) {
    if (!name || name->isEmpty()) return address;
    const qsizetype slash = address.indexOf(QLatin1Char('/'));
    return *name + QLatin1Char('/') + (slash >= 0 ? address.mid(slash + 1) : address);
  }
  return name;
}

} // namespace

bool CommonServiceMO::serviceSupportsManualConfiguration() const {
  const auto* account = dynamic_cast<const RemoteServiceMO*>(this);
  if (!account || account->serviceName() != kServiceBonjourSubscribe) return true;
  return stringValue(*this, QStringLiteral("urlAlternate")).has_value();
}

QString CommonServiceMO::kindName(bool withDetail) const {
  const auto* account = dynamic_cast<const RemoteServiceMO*>(this);
  const auto kind = account ? account->serviceName() : std::nullopt;
  if (!kind) return bracketed(QStringLiteral("INVALID SERVICE"));
  const auto& info = recordServices().accountInfo;
  if (*kind == kServiceCardDAV) {
    const auto provider = info ? info->cardDAVServerType(*account) : std::nullopt;
    static const QList<std::pair<QString, const char*>> names = {
        {kProviderICloud, "iCloud"},     {kProviderICloudChina, "iCloud"},
        {kProviderGoogle, "Google"},     {kProviderFruux, "Fruux"},
        {kProviderFastDovi, "FastDovi"}, {kProviderPelmorra, "Pelmorra"},
        {kProviderYahoo, "Yahoo!"},      {kProviderFullContact, "FullContact"},
    };
    for (const auto& [id, name] : names)
      if (provider == id) return localized(QString::fromLatin1(name));
    if (withDetail)
      if (const auto login = account->maskedLogin(); login && !login->isEmpty()) return *login;
    return QStringLiteral("CardDAV");
  }
  if (*kind == kServiceExchange) {
    const auto host = info ? info->exchangeServerType(*account) : std::nullopt;
    if (host == kProviderOffice365) return localized(QStringLiteral("Office 365"));
    if (host == kProviderOutlook) return localized(QStringLiteral("Outlook"));
    return QStringLiteral("Exchange");
  }
  if (*kind == kServiceMSGraph)
    return localized(account->serviceTypeInt() == 25 ? QStringLiteral("Office 365")
                                                     : QStringLiteral("Outlook"));
  if (*kind == kServiceBonjourSubscribe && withDetail)
    if (const auto detail = subscriptionDetail(*account)) return *detail;
  return bracketed(*kind);
}

QString CommonServiceMO::providerName() const {
  return kindName(false);
}

QString CommonServiceMO::nameForService(const store::ManagedObjectContextPtr& given) const {
  const auto context = given ? given : contextOf(*this);
  const auto& queries = recordServices().queries;
  if (context && queries && queries->bonjourPublisher(context).get() == this)
    return QStringLiteral("LAN");
  if (dynamic_cast<const RemoteServiceMO*>(this)) {
    const QString title = stringValueOrEmpty(*this, QStringLiteral("title")).trimmed();
    if (!title.isEmpty()) return title;
  }
  return kindName(true);
}

std::optional<QString> CommonServiceMO::lastSyncString() const {
  const auto* account = dynamic_cast<const RemoteServiceMO*>(this);
  if (!account) return std::nullopt;
  const auto& info = recordServices().accountInfo;
  const auto last = info ? info->lastSuccessfulSyncStartTime(*account) : std::nullopt;
  QString when;
  if (!last || last->secondsSinceReferenceDate() <
                   basis::Date::now().secondsSinceReferenceDate() - 86400000.0) {
    when = localized(QStringLiteral("never"));
  } else {
    RelativeDateFormatter formatter;
    formatter.setLowercase(true);
    formatter.setDateStyle(basis::DateFormatter::Style::longStyle);
    formatter.setTimeStyle(basis::DateFormatter::Style::shortStyle);
    when = formatter.string(*last);
  }
  return localized(QStringLiteral("Last synced: %@")).replace(QStringLiteral("%@"), when);
}

} // namespace zentact
