#include "ZentactModel/live-sync-guard/CardDAVLiveSyncMutationAuthority.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/live-sync-guard/CardDAVLiveSyncPropertyParser.h"

#include <QStringDecoder>

namespace zentact {

namespace {

using Identity = DAVLiveSyncResourceIdentity;

std::optional<Identity> collectionIdentity(const basis::Url& url) {
  return Identity::make(url, true);
}
std::optional<Identity> resourceIdentity(const basis::Url& url) {
  return Identity::make(url, false);
}

bool isDirectChildIdentity(const Identity& child, const Identity& parent) {
  if (child.origin() != parent.origin() || child.query() != parent.query()) return false;
  if (child.segments().size() != parent.segments().size() + 1) return false;
  return child.segments().mid(0, parent.segments().size()) == parent.segments();
}

const QSet<QString>& readOnlyMethods() {
  static const QSet<QString> methods = {QStringLiteral("GET"), QStringLiteral("HEAD"),
                                        QStringLiteral("OPTIONS"), QStringLiteral("PROPFIND"),
                                        QStringLiteral("REPORT")};
  return methods;
}

const QSet<DAVLiveSyncExpandedName>& allowedProppatchProperties() {
  static const QSet<DAVLiveSyncExpandedName> names = {
      {QStringLiteral("DAV:"), QStringLiteral("displayname")},
      {QStringLiteral("urn:ietf:params:xml:ns:carddav"), QStringLiteral("addressbook-description")},
      {CardDAVLiveSyncMutationAuthority::kFruuxExtensionNamespace,
       QStringLiteral("addressbook-color")},
  };
  return names;
}

const QSet<DAVLiveSyncExpandedName>& allowedMkcolProperties() {
  static const QSet<DAVLiveSyncExpandedName> names =
      allowedProppatchProperties() +
      QSet<DAVLiveSyncExpandedName>{{QStringLiteral("DAV:"), QStringLiteral("resourcetype")}};
  return names;
}

bool propertiesAmong(const CardDAVLiveSyncPropertyParser& parser,
                     const QSet<DAVLiveSyncExpandedName>& allowed) {
  return !parser.propertyNames().isEmpty() && allowed.contains(parser.propertyNames());
}

QString flag(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

const QString kAddressBookRefusal = QStringLiteral(
    "Refused CardDAV address-book approval without the reserved title, ownership, writability, "
    "boundary, and direct-home evidence.");
const QString kContainerRefusal = QStringLiteral(
    "Refused CardDAV contact-resource approval without ownership, writability, boundary, and "
    "direct-home evidence.");
const QString kContactRefusal = QStringLiteral(
    "Refused CardDAV contact approval without a reserved UID and exact contact-only parent.");
const QString kEndpointRefusal = QStringLiteral(
    "Refused DAV:add-member approval without an exact approved book and boundary-valid endpoint.");
const QString kAddMemberAdoptionRefusal = QStringLiteral(
    "Refused CardDAV add-member resource adoption without the exact reserved request, endpoint, "
    "parent, and readback evidence.");
const QString kMoveAdoptionRefusal = QStringLiteral(
    "Refused CardDAV MOVE resource adoption without the exact successful destination, parent, and "
    "UID readback evidence.");
const QString kPutAdoptionRefusal = QStringLiteral(
    "Refused CardDAV PUT resource adoption without the exact reserved request, parent, and "
    "readback "
    "evidence.");
const QString kReservedPathRefusal = QStringLiteral(
    "Refused CardDAV stale-resource adoption without the exact reserved path and contact-only "
    "parent.");
const QString kReservedMarkerRefusal = QStringLiteral(
    "Refused CardDAV stale-resource adoption without the exact ownership marker and contact-only "
    "parent.");

} // namespace

std::shared_ptr<CardDAVLiveSyncMutationAuthority> CardDAVLiveSyncMutationAuthority::make(
    const QString& requiredAddressBookTitlePrefix, const QList<basis::Url>& approvedHomeSetURLs,
    std::shared_ptr<DAVLiveSyncNetworkBoundary> networkBoundary,
    bool allowsServerNormalizedOwnershipMarker, basis::Error* error) {
  if (requiredAddressBookTitlePrefix.isEmpty() || approvedHomeSetURLs.isEmpty()) {
    if (error) {
      *error = basis::Error::withDescription(
          kErrorDomain, 2,
          QStringLiteral("A CardDAV live mutation authority requires a title prefix and at least "
                         "one home-set URL."));
    }
    return nullptr;
  }
  return std::make_shared<CardDAVLiveSyncMutationAuthority>(
      requiredAddressBookTitlePrefix, approvedHomeSetURLs, std::move(networkBoundary),
      allowsServerNormalizedOwnershipMarker);
}

CardDAVLiveSyncMutationAuthority::CardDAVLiveSyncMutationAuthority(
    QString requiredAddressBookTitlePrefix, const QList<basis::Url>& approvedHomeSetURLs,
    std::shared_ptr<DAVLiveSyncNetworkBoundary> networkBoundary,
    bool allowsServerNormalizedOwnershipMarker)
    : requiredAddressBookTitlePrefix_(std::move(requiredAddressBookTitlePrefix)),
      networkBoundary_(std::move(networkBoundary)),
      allowsServerNormalizedOwnershipMarker_(allowsServerNormalizedOwnershipMarker) {
  for (const basis::Url& url : approvedHomeSetURLs) {
    if (auto identity = collectionIdentity(url)) approvedHomeSetIdentities_.insert(*identity);
  }
}

QStringList CardDAVLiveSyncMutationAuthority::testOnlyScopeViolations() const {
  std::lock_guard lock(mutex_);
  return violations_;
}

QSet<QString> CardDAVLiveSyncMutationAuthority::testOnlyApprovedAddressBookURLs() const {
  std::lock_guard lock(mutex_);
  QSet<QString> urls;
  for (const Identity& identity : approvedAddressBookIdentities_)
    urls.insert(identity.canonicalValue());
  for (const Identity& identity : approvedContactContainerIdentities_) {
    urls.insert(identity.canonicalValue());
  }
  return urls;
}

basis::Error CardDAVLiveSyncMutationAuthority::recordViolation(const QString& message) {
  {
    std::lock_guard lock(mutex_);
    violations_.append(message);
  }
  logError([&] { return QStringLiteral("CardDAV live mutation authority: ") + message; });
  return basis::Error::withDescription(kErrorDomain, 1, message);
}

bool CardDAVLiveSyncMutationAuthority::passesBoundary(const basis::Url& url) const {
  return !networkBoundary_ || !networkBoundary_->testOnlyValidationError(url);
}

bool CardDAVLiveSyncMutationAuthority::isDirectChildOfApprovedHomeSet(const basis::Url& url) const {
  const auto identity = collectionIdentity(url);
  if (!identity) return false;
  for (const Identity& home : approvedHomeSetIdentities_) {
    if (isDirectChildIdentity(*identity, home)) return true;
  }
  return false;
}

bool CardDAVLiveSyncMutationAuthority::isDirectChild(const basis::Url& url,
                                                     const IdentitySet& set) const {
  const auto identity = resourceIdentity(url);
  if (!identity) return false;
  std::lock_guard lock(mutex_);
  for (const Identity& parent : set) {
    if (isDirectChildIdentity(*identity, parent)) return true;
  }
  return false;
}

bool CardDAVLiveSyncMutationAuthority::containsCollection(const IdentitySet& set,
                                                          const basis::Url& url) const {
  const auto identity = collectionIdentity(url);
  std::lock_guard lock(mutex_);
  return identity && set.contains(*identity);
}

bool CardDAVLiveSyncMutationAuthority::containsResource(const IdentitySet& set,
                                                        const basis::Url& url) const {
  const auto identity = resourceIdentity(url);
  std::lock_guard lock(mutex_);
  return identity && set.contains(*identity);
}

void CardDAVLiveSyncMutationAuthority::insert(IdentitySet& set, const Identity& identity) {
  std::lock_guard lock(mutex_);
  set.insert(identity);
}

void CardDAVLiveSyncMutationAuthority::approveAddressBook(const basis::Url& url,
                                                          const QString& title,
                                                          bool hasRequiredOwnershipEvidence,
                                                          bool isWritable) {
  const bool allowed = hasRequiredOwnershipEvidence && isWritable &&
                       title.startsWith(requiredAddressBookTitlePrefix_) && passesBoundary(url) &&
                       isDirectChildOfApprovedHomeSet(url);
  if (!allowed) throw basis::ErrorException(recordViolation(kAddressBookRefusal));
  insert(approvedAddressBookIdentities_, *collectionIdentity(url));
}

void CardDAVLiveSyncMutationAuthority::approveContactResources(const basis::Url& addressBook,
                                                               bool hasRequiredOwnershipEvidence,
                                                               bool isWritable) {
  const bool allowed = hasRequiredOwnershipEvidence && isWritable && passesBoundary(addressBook) &&
                       isDirectChildOfApprovedHomeSet(addressBook);
  if (!allowed) throw basis::ErrorException(recordViolation(kContainerRefusal));
  insert(approvedContactContainerIdentities_, *collectionIdentity(addressBook));
}

void CardDAVLiveSyncMutationAuthority::approveContactResource(const basis::Url& contact,
                                                              const QString& uid,
                                                              const basis::Url& container) {
  const auto containerIdentity = collectionIdentity(container);
  const auto contactIdentity = resourceIdentity(contact);
  const bool allowed = uid.startsWith(kRequiredContactUIDPrefix) &&
                       containsCollection(approvedContactContainerIdentities_, container) &&
                       passesBoundary(contact) && contactIdentity &&
                       isDirectChildIdentity(*contactIdentity, *containerIdentity);
  if (!allowed) throw basis::ErrorException(recordViolation(kContactRefusal));
  insert(approvedContactResourceIdentities_, *contactIdentity);
}

void CardDAVLiveSyncMutationAuthority::approveAddMemberEndpoint(const basis::Url& endpoint,
                                                                const basis::Url& addressBook) {
  bool bookApproved = false;
  if (const auto book = collectionIdentity(addressBook)) {
    std::lock_guard lock(mutex_);
    bookApproved = approvedAddressBookIdentities_.contains(*book) ||
                   approvedContactContainerIdentities_.contains(*book);
  }
  const auto endpointIdentity = resourceIdentity(endpoint);
  if (!bookApproved || !passesBoundary(endpoint) || !endpointIdentity) {
    throw basis::ErrorException(recordViolation(kEndpointRefusal));
  }
  insert(approvedAddMemberIdentities_, *endpointIdentity);
}

// The common tail of every adoption: an approved container, a boundary-valid resource
// and a resource directly inside the container.
void CardDAVLiveSyncMutationAuthority::approveAdoption(bool evidence, const basis::Url& resource,
                                                       const basis::Url& container,
                                                       const QString& refusal) {
  const auto containerIdentity = collectionIdentity(container);
  const auto identity = resourceIdentity(resource);
  const bool allowed =
      evidence && containsCollection(approvedContactContainerIdentities_, container) &&
      passesBoundary(resource) && identity && isDirectChildIdentity(*identity, *containerIdentity);
  if (!allowed) throw basis::ErrorException(recordViolation(refusal));
  insert(approvedContactResourceIdentities_, *identity);
}

void CardDAVLiveSyncMutationAuthority::approveSuccessfulAddMemberResource(
    const basis::Url& resource, const QString& submittedUID, const QString& observedUID,
    const basis::Url& endpoint, const basis::Url& container) {
  const bool reserved =
      submittedUID.startsWith(kRequiredContactUIDPrefix) && !observedUID.isEmpty();
  const bool evidence = reserved &&
                        containsCollection(approvedContactContainerIdentities_, container) &&
                        containsResource(approvedAddMemberIdentities_, endpoint);
  approveAdoption(evidence, resource, container, kAddMemberAdoptionRefusal);
}

void CardDAVLiveSyncMutationAuthority::approveSuccessfulMoveResource(
    const basis::Url& resource, const basis::Url& submittedDestination, const QString& observedUID,
    const basis::Url& container) {
  const bool evidence = !observedUID.isEmpty() &&
                        containsCollection(approvedContactContainerIdentities_, container) &&
                        containsResource(approvedContactResourceIdentities_, submittedDestination);
  approveAdoption(evidence, resource, container, kMoveAdoptionRefusal);
}

void CardDAVLiveSyncMutationAuthority::approveSuccessfulPutResource(
    const basis::Url& resource, const basis::Url& submittedResource, const QString& submittedUID,
    const QString& observedUID, const basis::Url& container) {
  const bool evidence = submittedUID.startsWith(kRequiredContactUIDPrefix) &&
                        !observedUID.isEmpty() &&
                        containsCollection(approvedContactContainerIdentities_, container) &&
                        containsResource(approvedContactResourceIdentities_, submittedResource);
  approveAdoption(evidence, resource, container, kPutAdoptionRefusal);
}

void CardDAVLiveSyncMutationAuthority::approveServerNormalizedReservedPathResource(
    const basis::Url& resource, const QString& observedUID, const basis::Url& container) {
  const auto identity = resourceIdentity(resource);
  const bool evidence = !observedUID.isEmpty() &&
                        containsCollection(approvedContactContainerIdentities_, container) &&
                        passesBoundary(resource) && identity &&
                        identity->lastSegmentHasPrefix(kRequiredContactUIDPrefix);
  // The boundary comes before the path test, so a refused URL is recorded by the boundary
  // whatever its name; asking it again below gives the same verdict and records nothing.
  approveAdoption(evidence, resource, container, kReservedPathRefusal);
}

void CardDAVLiveSyncMutationAuthority::approveServerNormalizedReservedMarkerResource(
    const basis::Url& resource, const QString& observedUID, const QString& ownershipMarker,
    const basis::Url& container) {
  const bool evidence = allowsServerNormalizedOwnershipMarker_ &&
                        ownershipMarker == kRequiredContactOwnershipMarker &&
                        !observedUID.isEmpty();
  approveAdoption(evidence, resource, container, kReservedMarkerRefusal);
}

std::optional<QString> CardDAVLiveSyncMutationAuthority::vCardUID(
    const std::optional<QByteArray>& body) {
  if (!body) return std::nullopt;
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(*body);
  if (decoder.hasError()) return std::nullopt;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList unfolded;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const bool continuation =
        line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'));
    if (continuation && !unfolded.isEmpty()) {
      unfolded.last() += line.mid(1);
    } else {
      unfolded.append(line);
    }
  }
  QStringList values;
  for (const QString& line : unfolded) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) continue;
    const QStringList pieces = line.left(colon).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!pieces.isEmpty() &&
        pieces.first().compare(QStringLiteral("UID"), Qt::CaseInsensitive) == 0) {
      values.append(line.mid(colon + 1).trimmed());
    }
  }
  if (values.size() != 1 || values.first().isEmpty()) return std::nullopt;
  return values.first();
}

bool CardDAVLiveSyncMutationAuthority::allowsReservedContactCreation(
    const basis::Url& url, const QString& uid, const net::URLRequest& request) const {
  if (!uid.startsWith(kRequiredContactUIDPrefix)) return false;
  if (request.valueForHTTPHeaderField(QStringLiteral("If-None-Match")) != QStringLiteral("*"))
    return false;
  if (request.valueForHTTPHeaderField(QStringLiteral("If-Match"))) return false;
  if (!isDirectChild(url, approvedContactContainerIdentities_)) return false;
  const auto identity = resourceIdentity(url);
  return identity && (identity->lastSegmentEquals(uid) ||
                      identity->lastSegmentEquals(uid + QStringLiteral(".vcf")));
}

std::optional<basis::Url> CardDAVLiveSyncMutationAuthority::destination(
    const net::URLRequest& request) const {
  const auto header = request.valueForHTTPHeaderField(QStringLiteral("Destination"));
  if (!header) return std::nullopt;
  const auto url = basis::Url::fromString(*header, request.url());
  if (!url) return std::nullopt;
  return url->absoluteUrl();
}

std::optional<basis::Error> CardDAVLiveSyncMutationAuthority::testOnlyValidationError(
    const net::URLRequest& request) {
  const QString method = request.httpMethod().toUpper();
  if (readOnlyMethods().contains(method)) return std::nullopt;
  const basis::Url& url = request.url();
  const std::optional<QByteArray>& body = request.httpBody();

  if (method == QStringLiteral("MKCOL")) {
    const auto parser = CardDAVLiveSyncPropertyParser::parse(body);
    const bool allowed = isDirectChildOfApprovedHomeSet(url) && parser && parser->displayName() &&
                         parser->displayName()->startsWith(requiredAddressBookTitlePrefix_) &&
                         propertiesAmong(*parser, allowedMkcolProperties());
    if (allowed) return std::nullopt;
    return recordViolation(
        QStringLiteral("Refused CardDAV MKCOL outside an approved home or reserved display name."));
  }
  if (method == QStringLiteral("PROPPATCH")) {
    bool allowed = containsCollection(approvedAddressBookIdentities_, url);
    if (allowed) {
      const auto parser = CardDAVLiveSyncPropertyParser::parse(body);
      allowed = parser && propertiesAmong(*parser, allowedProppatchProperties());
    }
    if (allowed) return std::nullopt;
    return recordViolation(QStringLiteral(
        "Refused CardDAV PROPPATCH outside an approved address book or for sharing, notification, "
        "me-card, or unknown properties."));
  }
  if (method == QStringLiteral("PUT")) {
    const auto uid = vCardUID(body);
    const bool allowed = isDirectChild(url, approvedAddressBookIdentities_) ||
                         (uid && (containsResource(approvedContactResourceIdentities_, url) ||
                                  allowsReservedContactCreation(url, *uid, request)));
    if (allowed) return std::nullopt;
    return recordViolation(
        QStringLiteral("Refused CardDAV PUT outside an approved address book resource."));
  }
  if (method == QStringLiteral("POST")) {
    const bool endpointApproved = containsResource(approvedAddMemberIdentities_, url);
    const auto uid = vCardUID(body);
    const bool reserved = uid && uid->startsWith(kRequiredContactUIDPrefix);
    if (endpointApproved && reserved) return std::nullopt;
    return recordViolation(
        QStringLiteral(
            "Refused CardDAV POST outside an approved DAV:add-member endpoint or reserved "
            "vCard UID (endpoint-approved=") +
        flag(endpointApproved) + QStringLiteral(", uid-present=") + flag(uid.has_value()) +
        QStringLiteral(", uid-reserved=") + flag(reserved) + QStringLiteral(")."));
  }
  if (method == QStringLiteral("MOVE")) {
    const auto target = destination(request);
    bool allowed = false;
    if (target) {
      const bool bookMove = isDirectChild(url, approvedAddressBookIdentities_) &&
                            isDirectChild(*target, approvedAddressBookIdentities_);
      const auto targetIdentity = resourceIdentity(*target);
      const bool contactMove = containsResource(approvedContactResourceIdentities_, url) &&
                               isDirectChild(*target, approvedContactContainerIdentities_) &&
                               targetIdentity &&
                               targetIdentity->lastSegmentHasPrefix(kRequiredContactUIDPrefix);
      allowed = bookMove || contactMove;
    }
    if (allowed) return std::nullopt;
    return recordViolation(
        QStringLiteral("Refused CardDAV MOVE without approved source and destination resources."));
  }
  if (method == QStringLiteral("DELETE")) {
    const bool allowed = containsCollection(approvedAddressBookIdentities_, url) ||
                         isDirectChild(url, approvedAddressBookIdentities_) ||
                         containsResource(approvedContactResourceIdentities_, url);
    if (allowed) return std::nullopt;
    return recordViolation(
        QStringLiteral("Refused CardDAV DELETE outside an approved collection or resource."));
  }
  return recordViolation(QStringLiteral("Refused unsupported CardDAV live-test mutation method ") +
                         (method.isEmpty() ? QStringLiteral("UNKNOWN") : method) +
                         QLatin1Char('.'));
}

void CardDAVLiveSyncMutationAuthority::testOnlyRecordSuccessfulMutation(
    const net::URLRequest& request) {
  if (testOnlyValidationError(request)) return;
  const QString method = request.httpMethod().toUpper();
  if (method.isEmpty()) return;
  const basis::Url& url = request.url();
  if (method == QStringLiteral("MKCOL")) {
    if (const auto identity = collectionIdentity(url))
      insert(approvedAddressBookIdentities_, *identity);
  } else if (method == QStringLiteral("PUT")) {
    const auto uid = vCardUID(request.httpBody());
    const auto identity = resourceIdentity(url);
    if (isDirectChild(url, approvedContactContainerIdentities_) && uid &&
        uid->startsWith(kRequiredContactUIDPrefix) && identity) {
      insert(approvedContactResourceIdentities_, *identity);
    }
  } else if (method == QStringLiteral("DELETE")) {
    if (const auto identity = resourceIdentity(url)) {
      std::lock_guard lock(mutex_);
      approvedContactResourceIdentities_.erase(*identity);
    }
  } else if (method == QStringLiteral("MOVE")) {
    const auto source = resourceIdentity(url);
    if (!source || !containsResource(approvedContactResourceIdentities_, url)) return;
    const auto target = destination(request);
    const auto targetIdentity = target ? resourceIdentity(*target) : std::nullopt;
    if (!targetIdentity) return;
    std::lock_guard lock(mutex_);
    approvedContactResourceIdentities_.erase(*source);
    approvedContactResourceIdentities_.insert(*targetIdentity);
  }
}

} // namespace zentact
