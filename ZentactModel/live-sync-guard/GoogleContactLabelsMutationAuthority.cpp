#include "ZentactModel/live-sync-guard/GoogleContactLabelsMutationAuthority.h"

#include "ZentactModel/live-sync-guard/GoogleLabelRequestClassification.h"
#include "basis/data/Uuid.h"
#include "basis/values/Value.h"
#include "store/StoreError.h"

#include <nlohmann/json.hpp>

namespace zentact {

namespace {

const QString kUnrecognized =
    QStringLiteral("Unrecognized Google People live-test destination, method, query, or body.");
const QString kCreateRefused = QStringLiteral(
    "Creating a Google label requires a reserved name and any restoration UUID to belong to this "
    "run.");
const QString kRenameRefused =
    QStringLiteral("Renaming a Google label requires its created ID and a reserved target name.");
const QString kDeleteRefused =
    QStringLiteral("Deleting a Google label requires a group ID created by this run.");
const QString kMembershipGroupRefused =
    QStringLiteral("Changing label membership requires a group created by this run.");
const QString kPersonUnproven =
    QStringLiteral("Changing label membership requires an independently verified fixture person.");
const QString kPersonProofFailed =
    QStringLiteral("Independent readback for a Google fixture person failed.");
const QString kRestorationRefused =
    QStringLiteral("A Google label restoration requires its own UUID and a reserved fixture name.");
const QString kCreatedMismatch = QStringLiteral(
    "Google did not bind the created fixture label to its exact name, user-group type and "
    "resource ID.");

basis::Task<bool> neverProven(QString) {
  co_return false;
}

} // namespace

GoogleContactLabelsMutationAuthority::GoogleContactLabelsMutationAuthority()
    : GoogleContactLabelsMutationAuthority(neverProven) {}

GoogleContactLabelsMutationAuthority::GoogleContactLabelsMutationAuthority(
    ProvePerson provePerson, basis::Url peopleAPIBaseURL)
    : runID_(basis::Uuid::random().toString()),
      provePerson_(std::move(provePerson)),
      peopleAPIBaseURL_(std::move(peopleAPIBaseURL)) {}

QString GoogleContactLabelsMutationAuthority::reserveName(const QString& base) {
  const QString name = QStringLiteral("Zentact Live Label ") + runID_ + QLatin1Char(' ') + base;
  std::lock_guard lock(mutex_);
  reservedNames_.insert(name);
  return name;
}

void GoogleContactLabelsMutationAuthority::permitRestoration(const QString& restorationID,
                                                             const QString& reservedName) {
  bool accepted = false;
  if (restorationID.size() == 36 && basis::Uuid::fromString(restorationID)) {
    std::lock_guard lock(mutex_);
    const auto bound = restorationNames_.constFind(restorationID);
    if (reservedNames_.contains(reservedName) &&
        (bound == restorationNames_.cend() || *bound == reservedName)) {
      restorationNames_.insert(restorationID, reservedName);
      accepted = true;
    }
  }
  if (!accepted) throw basis::ErrorException(refusal(kRestorationRefused));
}

bool GoogleContactLabelsMutationAuthority::canCreateLocked(
    const QString& name, const std::optional<QString>& restorationID) const {
  if (!reservedNames_.contains(name)) return false;
  if (!restorationID) return true;
  const auto bound = restorationNames_.constFind(*restorationID);
  return bound != restorationNames_.cend() && *bound == name;
}

basis::Task<void> GoogleContactLabelsMutationAuthority::testOnlyAuthorizeRequest(
    net::URLRequest request) {
  co_await basis::resumeOn(basis::DispatchQueue::global());
  const std::optional<googlelabels::Operation> operation =
      googlelabels::operation(request, peopleAPIBaseURL_);
  if (!operation) throw basis::ErrorException(refusal(kUnrecognized));

  if (const auto* create = std::get_if<googlelabels::CreateOperation>(&*operation)) {
    bool allowed;
    {
      std::lock_guard lock(mutex_);
      allowed = canCreateLocked(create->name, create->restorationID);
    }
    if (!allowed) throw basis::ErrorException(refusal(kCreateRefused));
  } else if (const auto* rename = std::get_if<googlelabels::RenameOperation>(&*operation)) {
    bool allowed;
    {
      std::lock_guard lock(mutex_);
      allowed = createdGroups_.contains(rename->group) && reservedNames_.contains(rename->newName);
    }
    if (!allowed) throw basis::ErrorException(refusal(kRenameRefused));
  } else if (const auto* remove = std::get_if<googlelabels::DeleteOperation>(&*operation)) {
    bool allowed;
    {
      std::lock_guard lock(mutex_);
      allowed = createdGroups_.contains(remove->group);
    }
    if (!allowed) throw basis::ErrorException(refusal(kDeleteRefused));
  } else if (const auto* membership = std::get_if<googlelabels::MembershipOperation>(&*operation)) {
    QSet<QString> unproven;
    bool groupCreated;
    {
      std::lock_guard lock(mutex_);
      groupCreated = createdGroups_.contains(membership->group);
      if (groupCreated) unproven = membership->people - provenPeople_;
    }
    if (!groupCreated) throw basis::ErrorException(refusal(kMembershipGroupRefused));
    for (const QString& person : unproven) {
      std::optional<basis::Error> proofFailure;
      bool proven = false;
      try {
        proven = co_await provePerson_(person);
      } catch (const basis::ErrorException& failure) {
        proofFailure = failure.error();
      } catch (const basis::Exception& failure) {
        proofFailure = basis::Error::withDescription(kErrorDomain, kRefusedCode, failure.message());
      }
      if (proofFailure) throw basis::ErrorException(refusal(kPersonProofFailed, proofFailure));
      if (!proven) throw basis::ErrorException(refusal(kPersonUnproven));
      std::lock_guard lock(mutex_);
      provenPeople_.insert(person);
    }
  }
}

void GoogleContactLabelsMutationAuthority::testOnlyObserveResponse(
    const net::URLRequest& request, const net::HTTPURLResponse& response, const QByteArray& body) {
  if (response.statusCode() < 200 || response.statusCode() > 299) return;
  if (response.url() != request.url()) return;
  const std::optional<googlelabels::Operation> operation =
      googlelabels::operation(request, peopleAPIBaseURL_);
  const auto* create =
      operation ? std::get_if<googlelabels::CreateOperation>(&*operation) : nullptr;
  if (!create) return;

  std::optional<QString> resourceName;
  try {
    const basis::Json group = basis::parseJson(body);
    const auto text = [&](const char* key) -> std::optional<QString> {
      const auto it = group.find(key);
      if (it == group.end() || !it->is_string()) return std::nullopt;
      return QString::fromStdString(it->get<std::string>());
    };
    if (group.is_object()) {
      const std::optional<QString> name = text("resourceName");
      const bool matches =
          name && googlelabels::isResourceName(*name, QStringLiteral("contactGroups")) &&
          text("groupType") == QStringLiteral("USER_CONTACT_GROUP") &&
          text("name") == create->name &&
          (!create->restorationID || googlelabels::restorationID(group) == create->restorationID);
      if (matches) resourceName = name;
    }
  } catch (const basis::JsonException&) {}
  if (!resourceName) {
    refusal(kCreatedMismatch);
    return;
  }
  std::lock_guard lock(mutex_);
  if (canCreateLocked(create->name, create->restorationID)) createdGroups_.insert(*resourceName);
}

QSet<QString> GoogleContactLabelsMutationAuthority::testOnlyCreatedGroupIDs() const {
  std::lock_guard lock(mutex_);
  return createdGroups_;
}

QStringList GoogleContactLabelsMutationAuthority::testOnlyScopeViolations() const {
  std::lock_guard lock(mutex_);
  return violations_;
}

QSet<QString> GoogleContactLabelsMutationAuthority::testOnlyProvenPeople() const {
  std::lock_guard lock(mutex_);
  return provenPeople_;
}

basis::Error GoogleContactLabelsMutationAuthority::refusal(
    const QString& message, const std::optional<basis::Error>& underlying) {
  {
    std::lock_guard lock(mutex_);
    violations_.append(message);
  }
  basis::Error error = basis::Error::withDescription(kErrorDomain, kRefusedCode, message);
  if (underlying) {
    error.userInfo().insert(QString::fromLatin1(basis::kUnderlyingErrorKey),
                            store::errorValue(*underlying));
  }
  return error;
}

} // namespace zentact
