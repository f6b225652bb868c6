#pragma once
// CardDAVRequestClient: the HTTP and WebDAV client of the CardDAV sync. It adds to the
// WebDAV client the live-server guard around every request, the reading of CardDAV and
// CalendarServer properties, the CardDAV description property in request bodies, and
// the address-book multiget and query reports.
//
// Threads and ownership as the WebDAV client: the owning task writes the settings before
// it sends; completions run on the response queue (the task's queue).

#include "ZentactModel/Sync/ServiceTasks/NetworkClients/WebDAVRequest/WebDAVRequestClient.h"

#include <QByteArray>

namespace zentact {

class DAVLiveSyncNetworkBoundary;
class CardDAVLiveSyncMutationAuthority;
class DAVLiveSyncRequestTrace;

inline const QString kCardDAVNamespace = QStringLiteral("urn:ietf:params:xml:ns:carddav");
inline const QString kCalendarServerNamespace = QStringLiteral("http://calendarserver.org/ns/");
inline const QString kFruuxNamespace = QStringLiteral("http://fruux.com/ns");
inline const QString kSabreDAVNamespace = QStringLiteral("http://sabredav.org/ns");

// A property name in the CardDAV, CalendarServer, SabreDAV or fruux namespace.
inline QString cardDAVName(const char* local) {
  return kCardDAVNamespace + u' ' + QString::fromUtf8(local);
}
inline QString calendarServerName(const char* local) {
  return kCalendarServerNamespace + u' ' + QString::fromUtf8(local);
}
inline QString fruuxName(const char* local) {
  return kFruuxNamespace + u' ' + QString::fromUtf8(local);
}
inline QString sabreDAVName(const char* local) {
  return kSabreDAVNamespace + u' ' + QString::fromUtf8(local);
}

class CardDAVRequestClient : public WebDAVRequestClient {
public:
  QString className() const override { return QStringLiteral("CardDAVClient"); }

  using WebDAVRequestClient::sendRequest;
  void sendRequest(const std::optional<net::URLRequest>& request,
                   const std::optional<QStringList>& overriddenOAuthScopes, TaskDidAdd onTaskDidAdd,
                   FetchCompletion completion, ErrorCallback onError) override;
  basis::Value valueForElement(const net::XMLElement& element, const QString& property) override;

  // REPORT addressbook-multiget of the cards' hrefs, asking for the properties.
  void addressBookMultigetReport(const QString& url, const QStringList& properties,
                                 const QStringList& hrefs, FetchCompletion completion,
                                 ErrorCallback onError);
  // REPORT addressbook-query; a negative depth sends no Depth header.
  void addressBookQueryReport(const QString& url, long long depth,
                              const basis::Value::Array& propertyDicts,
                              const basis::Value::Array& filterDicts, FetchCompletion completion,
                              ErrorCallback onError);
  // POST CalendarServer share: sharees to set (their access level stands directly in
  // "set") and sharees to remove (by href alone).
  void shareAddressBook(const QString& url, const basis::Value::Array& setUsers,
                        const basis::Value::Array& removeUsers, FetchCompletion completion,
                        ErrorCallback onError);
  // PROPPATCH of the resource type back to a plain address book.
  void stopSharingAddressBook(const QString& url, FetchCompletion completion,
                              ErrorCallback onError);
  // POST CalendarServer invite-reply to the invitation; false, and nothing sent, when the
  // invitation lacks its uid, href or host URL.
  bool replyToInvitation(const QString& url, const basis::Value::Dictionary& invite, bool accept,
                         FetchCompletion completion, ErrorCallback onError);
  // PROPPATCH of the principal's me card (both properties); no href removes them.
  void setPrincipalAddress(const QString& url, const std::optional<QString>& href,
                           FetchCompletion completion, ErrorCallback onError);
  // A server notification resource read as its root element; null when it is no XML.
  basis::Value notificationDictFromXMLData(const QByteArray& data);
  static basis::Value::Array sharePropertyDicts(const basis::Value::Array& setUsers,
                                                const basis::Value::Array& removeUsers);
  static std::optional<basis::Value::Array> inviteReplyPropertyDicts(
      const basis::Value::Dictionary& invite, bool accept);
  static basis::Value::Array multigetPropertyDicts(const QStringList& properties,
                                                   const QStringList& hrefs);

  // The live-server guard (tests against live servers only; none in normal use).
  std::shared_ptr<DAVLiveSyncNetworkBoundary> testOnlyNetworkBoundary;
  std::shared_ptr<CardDAVLiveSyncMutationAuthority> testOnlyMutationAuthority;
  std::shared_ptr<DAVLiveSyncRequestTrace> testOnlyRequestTrace;

protected:
  std::optional<net::XMLElement> elementForProperty(const QString& property,
                                                    const basis::Value& value,
                                                    net::XMLElement& parent) override;
};

} // namespace zentact
