#pragma once
// CardDAVLiveSyncMutationAuthority: the live-run gate of the CardDAV sync. It knows the
// test account's address-book homes and collects, with evidence, the run's own test
// books, the existing books in which only the run's contacts may change (contact
// containers), single contact resources and add-member endpoints. Reading methods always
// pass; a changing request must target something approved, or create a contact whose
// vCard UID and resource name carry the reserved prefix. Every refusal is an error of
// the authority's domain (code 1), kept in the violation list and logged.
//
// Thread-safety: any thread; one lock guards the approved sets and the violations and is
// never held while the boundary is asked, while logging or while an error is made.

#include "ZentactModel/live-sync-guard/DAVLiveSyncNetworkBoundary.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncResourceIdentity.h"
#include "basis/core/Error.h"
#include "net/http/URLRequest.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>

namespace zentact {

class CardDAVLiveSyncMutationAuthority {
public:
  inline static const QString kErrorDomain =
      QStringLiteral("com.ostrel.ZentactModel.CardDAVLiveSyncMutationAuthority");
  inline static const QString kRequiredContactUIDPrefix =
      QStringLiteral("zentact-live-sync-carddav-");
  inline static const QString kRequiredContactOwnershipMarker =
      QStringLiteral("zentact-live-sync-carddav-owned-resource");
  // The namespace of the address-book colour property some servers publish.
  inline static const QString kFruuxExtensionNamespace = QStringLiteral("http://fruux.com/ns");

  // None (with the error) for an empty title prefix or no home-set URL.
  static std::shared_ptr<CardDAVLiveSyncMutationAuthority> make(
      const QString& requiredAddressBookTitlePrefix, const QList<basis::Url>& approvedHomeSetURLs,
      std::shared_ptr<DAVLiveSyncNetworkBoundary> networkBoundary,
      bool allowsServerNormalizedOwnershipMarker, basis::Error* error = nullptr);

  CardDAVLiveSyncMutationAuthority(QString requiredAddressBookTitlePrefix,
                                   const QList<basis::Url>& approvedHomeSetURLs,
                                   std::shared_ptr<DAVLiveSyncNetworkBoundary> networkBoundary,
                                   bool allowsServerNormalizedOwnershipMarker);

  QStringList testOnlyScopeViolations() const;
  QSet<QString> testOnlyApprovedAddressBookURLs() const;

  // Approvals throw basis::ErrorException with the refusal.
  void approveAddressBook(const basis::Url& url, const QString& title,
                          bool hasRequiredOwnershipEvidence, bool isWritable);
  void approveContactResources(const basis::Url& addressBook, bool hasRequiredOwnershipEvidence,
                               bool isWritable);
  void approveContactResource(const basis::Url& contact, const QString& uid,
                              const basis::Url& container);
  void approveAddMemberEndpoint(const basis::Url& endpoint, const basis::Url& addressBook);
  void approveSuccessfulAddMemberResource(const basis::Url& resource, const QString& submittedUID,
                                          const QString& observedUID, const basis::Url& endpoint,
                                          const basis::Url& container);
  void approveSuccessfulMoveResource(const basis::Url& resource,
                                     const basis::Url& submittedDestination,
                                     const QString& observedUID, const basis::Url& container);
  void approveSuccessfulPutResource(const basis::Url& resource, const basis::Url& submittedResource,
                                    const QString& submittedUID, const QString& observedUID,
                                    const basis::Url& container);
  void approveServerNormalizedReservedPathResource(const basis::Url& resource,
                                                   const QString& observedUID,
                                                   const basis::Url& container);
  void approveServerNormalizedReservedMarkerResource(const basis::Url& resource,
                                                     const QString& observedUID,
                                                     const QString& ownershipMarker,
                                                     const basis::Url& container);

  // None when the request may be sent; never throws, never changes the request.
  std::optional<basis::Error> testOnlyValidationError(const net::URLRequest& request);
  // Adopts what a request answered with 2xx created, moved or deleted.
  void testOnlyRecordSuccessfulMutation(const net::URLRequest& request);

  // The one UID of a vCard body (folded lines joined), or none.
  static std::optional<QString> vCardUID(const std::optional<QByteArray>& body);

private:
  using IdentitySet = std::unordered_set<DAVLiveSyncResourceIdentity>;

  basis::Error recordViolation(const QString& message);
  bool passesBoundary(const basis::Url& url) const;
  bool isDirectChildOfApprovedHomeSet(const basis::Url& url) const;
  bool isDirectChild(const basis::Url& url, const IdentitySet& set) const;
  bool containsCollection(const IdentitySet& set, const basis::Url& url) const;
  bool containsResource(const IdentitySet& set, const basis::Url& url) const;
  void insert(IdentitySet& set, const DAVLiveSyncResourceIdentity& identity);
  void approveAdoption(bool evidence, const basis::Url& resource, const basis::Url& container,
                       const QString& refusal);
  bool allowsReservedContactCreation(const basis::Url& url, const QString& uid,
                                     const net::URLRequest& request) const;
  std::optional<basis::Url> destination(const net::URLRequest& request) const;

  const QString requiredAddressBookTitlePrefix_;
  IdentitySet approvedHomeSetIdentities_;
  const std::shared_ptr<DAVLiveSyncNetworkBoundary> networkBoundary_;
  const bool allowsServerNormalizedOwnershipMarker_;
  mutable std::mutex mutex_;
  IdentitySet approvedAddressBookIdentities_;
  IdentitySet approvedContactContainerIdentities_;
  IdentitySet approvedContactResourceIdentities_;
  IdentitySet approvedAddMemberIdentities_;
  QStringList violations_;
};

} // namespace zentact
