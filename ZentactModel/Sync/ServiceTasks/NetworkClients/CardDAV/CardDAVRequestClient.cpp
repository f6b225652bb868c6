#include "CardDAVRequestClient.h"

#include "ZentactModel/live-sync-guard/CardDAVLiveSyncMutationAuthority.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncNetworkBoundary.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncRequestTrace.h"
#include "net/xml/XMLDocument.h"

#include <QLocale>

namespace zentact {

namespace {

const QString kDAV = QStringLiteral("DAV:");

QStringList childTexts(const net::XMLElement& element, const QString& ns, const QString& name) {
  QStringList texts;
  for (const auto* child : element.children(ns, name)) texts.append(child->text().trimmed());
  return texts;
}

} // namespace

void CardDAVRequestClient::sendRequest(const std::optional<net::URLRequest>& request,
                                       const std::optional<QStringList>& scopes,
                                       TaskDidAdd onTaskDidAdd, FetchCompletion completion,
                                       ErrorCallback onError) {
  std::optional<basis::Error> refusal;
  if (request && testOnlyNetworkBoundary)
    refusal = testOnlyNetworkBoundary->testOnlyValidationError(*request);
  if (!refusal && request && testOnlyMutationAuthority)
    refusal = testOnlyMutationAuthority->testOnlyValidationError(*request);
  if (refusal) {
    // A refused request never reaches the wire; the caller hears of it as of a failure.
    auto self = std::static_pointer_cast<CardDAVRequestClient>(shared_from_this());
    auto deliver = [self, request, refusal, onError] {
      if (onError) {
        onError(self.get(), request, refusal);
      } else if (auto owner = self->delegate()) {
        owner->webdavClientRequestDidFail(*self, request, false, refusal);
      }
    };
    deliverRefusal(*refusal, std::move(deliver));
    return;
  }
  if (request && testOnlyRequestTrace) testOnlyRequestTrace->testOnlyRecord(*request);
  if (request && (testOnlyMutationAuthority || (testOnlyRequestTrace && completion))) {
    std::weak_ptr<WebDAVRequestClient> weak = weak_from_this();
    auto trace = testOnlyRequestTrace;
    auto authority = testOnlyMutationAuthority;
    completion = [weak, trace, authority, sent = *request, inner = std::move(completion)] {
      if (auto self = weak.lock()) {
        const auto response = self->response();
        if (trace)
          trace->testOnlyRecordResponse(sent, response, self->responseData(), self->error());
        if (authority && response && response->statusCode() >= 200 && response->statusCode() <= 299)
          authority->testOnlyRecordSuccessfulMutation(sent);
      }
      if (inner) inner();
    };
  }
  if (request && testOnlyRequestTrace && onError) {
    auto trace = testOnlyRequestTrace;
    onError = [trace, sent = *request, inner = std::move(onError)](
                  WebDAVRequestClient* client, const std::optional<net::URLRequest>& failed,
                  const std::optional<basis::Error>& error) {
      trace->testOnlyRecordResponse(failed.value_or(sent),
                                    client ? client->response() : std::nullopt,
                                    client ? client->responseData() : std::nullopt, error);
      inner(client, failed, error);
    };
  }
  WebDAVRequestClient::sendRequest(request, scopes, std::move(onTaskDidAdd), std::move(completion),
                                   std::move(onError));
}

basis::Value CardDAVRequestClient::valueForElement(const net::XMLElement& element,
                                                   const QString& property) {
  if (property == cardDAVName("addressbook-home-set")) {
    basis::Value::Array hrefs;
    for (const auto& text : childTexts(element, kDAV, QStringLiteral("href"))) hrefs.append(text);
    return hrefs;
  }
  if (property == calendarServerName("email-address-set")) {
    basis::Value::Array addresses;
    for (const auto& text :
         childTexts(element, kCalendarServerNamespace, QStringLiteral("email-address")))
      addresses.append(text);
    return addresses;
  }
  if (property == cardDAVName("supported-address-data")) {
    basis::Value::Array versions;
    for (const auto* type :
         element.children(kCardDAVNamespace, QStringLiteral("address-data-type")))
      if (type->attribute(QStringLiteral("content-type")) == QStringLiteral("text/vcard"))
        versions.append(type->attribute(QStringLiteral("version")).value_or(QString()));
    return versions;
  }
  if (property == cardDAVName("address-data")) {
    basis::Value::Dictionary data;
    const QString text = element.text();
    if (!text.isEmpty()) data.insert(QStringLiteral("vcf"), text);
    return data;
  }
  if (property == calendarServerName("notification-URL")) {
    const auto* href = element.firstChild(kDAV, QStringLiteral("href"));
    return href ? basis::Value(href->text().trimmed()) : basis::Value();
  }
  if (property == calendarServerName("allowed-sharing-modes")) {
    basis::Value::Array names;
    for (const auto* child : element.childElements()) names.append(qualifiedName(*child));
    return names;
  }
  if (property == calendarServerName("notificationtype") ||
      property == calendarServerName("access")) {
    const auto children = element.childElements();
    return children.isEmpty() ? basis::Value() : basis::Value(qualifiedName(*children.first()));
  }
  if (property == calendarServerName("invite")) {
    basis::Value::Array users;
    for (const auto* user : element.children(kCalendarServerNamespace, QStringLiteral("user")))
      users.append(valueForElement(*user, calendarServerName("user")));
    return users;
  }
  static const QStringList kNested = {
      calendarServerName("user"),           calendarServerName("organizer"),
      calendarServerName("notification"),   calendarServerName("invite-notification"),
      calendarServerName("invite-reply"),   fruuxName("addressbook-invite-notification"),
      fruuxName("addressbook-invite-reply")};
  if (kNested.contains(property)) {
    basis::Value::Dictionary dict;
    for (const auto* child : element.childElements()) {
      const QString name = qualifiedName(*child);
      auto value = valueForElement(*child, name);
      dict.insert(name, value.isNull() ? basis::Value(QString()) : value);
    }
    return dict;
  }
  static const QStringList kGoogleErrors = {
      QStringLiteral("http://schemas.google.com/g/2005 error"),
      QStringLiteral("https://schemas.google.com/g/2005 error")};
  if (kGoogleErrors.contains(property)) {
    const auto* code = element.firstChild(element.namespaceURI(), QStringLiteral("code"));
    return code ? basis::Value(code->text()) : basis::Value();
  }
  return WebDAVRequestClient::valueForElement(element, property);
}

std::optional<net::XMLElement> CardDAVRequestClient::elementForProperty(const QString& property,
                                                                        const basis::Value& value,
                                                                        net::XMLElement& parent) {
  if (property == cardDAVName("addressbook-description")) {
    const auto languages = QLocale::system().uiLanguages();
    const QString language =
        languages.isEmpty() ? QStringLiteral("en") : languages.first().toLower();
    parent.setAttribute(QStringLiteral("lang"), language,
                        QStringLiteral("http://www.w3.org/XML/1998/namespace"));
    return std::nullopt;
  }
  if (property == cardDAVName("principal-address") || property == calendarServerName("me-card")) {
    net::XMLElement href(kDAV, QStringLiteral("href"));
    if (const auto* text = value.stringIf()) href.addText(*text);
    return href;
  }
  return WebDAVRequestClient::elementForProperty(property, value, parent);
}

basis::Value::Array CardDAVRequestClient::multigetPropertyDicts(const QStringList& properties,
                                                                const QStringList& hrefs) {
  basis::Value::Array dicts;
  if (!properties.isEmpty()) {
    basis::Value::Array subs;
    for (const auto& property : properties)
      subs.append(basis::Value::Dictionary{{QStringLiteral("property"), property}});
    dicts.append(basis::Value::Dictionary{{QStringLiteral("property"), QStringLiteral("prop")},
                                          {QStringLiteral("sub properties"), subs}});
  }
  for (const auto& href : hrefs)
    dicts.append(basis::Value::Dictionary{{QStringLiteral("property"), QStringLiteral("href")},
                                          {QStringLiteral("value"), href}});
  return dicts;
}

void CardDAVRequestClient::addressBookMultigetReport(const QString& url,
                                                     const QStringList& properties,
                                                     const QStringList& hrefs,
                                                     FetchCompletion completion,
                                                     ErrorCallback onError) {
  reportXML(cardDAVName("addressbook-multiget"), url, -1, 0,
            multigetPropertyDicts(properties, hrefs), std::nullopt, std::nullopt,
            std::move(completion), std::move(onError));
}

void CardDAVRequestClient::addressBookQueryReport(const QString& url, long long depth,
                                                  const basis::Value::Array& propertyDicts,
                                                  const basis::Value::Array& filterDicts,
                                                  FetchCompletion completion,
                                                  ErrorCallback onError) {
  basis::Value::Array dicts;
  if (!propertyDicts.isEmpty())
    dicts.append(basis::Value::Dictionary{{QStringLiteral("property"), QStringLiteral("prop")},
                                          {QStringLiteral("sub properties"), propertyDicts}});
  if (!filterDicts.isEmpty())
    dicts.append(basis::Value::Dictionary{{QStringLiteral("property"), cardDAVName("filter")},
                                          {QStringLiteral("sub properties"), filterDicts}});
  reportXML(cardDAVName("addressbook-query"), url, depth < 0 ? -1 : depth, 0, dicts, std::nullopt,
            std::nullopt, std::move(completion), std::move(onError));
}

} // namespace zentact
