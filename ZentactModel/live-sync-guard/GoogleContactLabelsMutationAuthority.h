#pragma once
// GoogleContactLabelsMutationAuthority: the live-run gate of the Google People label
// client. Only labels whose names the run reserved may be created or renamed to, only
// groups whose creation the gate observed may be renamed, deleted or have members
// changed, and only persons that an independent check proved to be fixtures may be added
// or removed. Reads always pass. Every refusal is an error of the gate's domain (code 1),
// kept in the violation list; the collections only grow.
//
// Thread-safety: any thread; one lock guards the state and is never held across the
// proof callback or another object.

#include "ZentactModel/GoogleLabels/GooglePeopleSettings.h"
#include "basis/core/Error.h"
#include "basis/tasks/Task.h"
#include "net/http/HTTPURLResponse.h"
#include "net/http/URLRequest.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace zentact {

class GoogleContactLabelsMutationAuthority {
public:
  inline static const QString kErrorDomain =
      QStringLiteral("com.ostrel.ZentactModel.GoogleContactLabelsMutationAuthority");
  static constexpr long long kRefusedCode = 1;

  // Answers whether the person is a test fixture; may throw. Called from any thread.
  using ProvePerson = std::function<basis::Task<bool>(QString personResourceName)>;

  // Without a proof every membership change is refused.
  GoogleContactLabelsMutationAuthority();
  explicit GoogleContactLabelsMutationAuthority(
      ProvePerson provePerson,
      basis::Url peopleAPIBaseURL = GooglePeopleSettings().peopleAPIBaseURL);

  const QString& runID() const { return runID_; }

  // "Zentact Live Label <runID> <base>", reserved for this run.
  QString reserveName(const QString& base);
  // Binds a restoration UUID to a reserved name; throws basis::ErrorException.
  void permitRestoration(const QString& restorationID, const QString& reservedName);

  // Completes when the request may be sent; else throws basis::ErrorException.
  basis::Task<void> testOnlyAuthorizeRequest(net::URLRequest request);
  // Learns the groups this run created from successful creation responses.
  void testOnlyObserveResponse(const net::URLRequest& request, const net::HTTPURLResponse& response,
                               const QByteArray& body);

  QSet<QString> testOnlyCreatedGroupIDs() const;
  QStringList testOnlyScopeViolations() const;
  // Persons proven so far (the run checks which proofs it paid for).
  QSet<QString> testOnlyProvenPeople() const;

private:
  basis::Error refusal(const QString& message, const std::optional<basis::Error>& underlying = {});
  bool canCreateLocked(const QString& name, const std::optional<QString>& restorationID) const;

  const QString runID_;
  const ProvePerson provePerson_;
  const basis::Url peopleAPIBaseURL_;
  mutable std::mutex mutex_;
  QSet<QString> reservedNames_;
  QHash<QString, QString> restorationNames_;
  QSet<QString> createdGroups_;
  QSet<QString> provenPeople_;
  QStringList violations_;
};

} // namespace zentact
