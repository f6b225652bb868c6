#pragma once
// What a People API request of the label sync would do, read from the request alone:
// a label creation, a rename, a deletion, a membership change, an allowed read, or
// nothing for any shape the live-run gate does not know (and so refuses). Only a request
// whose destination, method, query and body all have exactly the expected form is
// recognised. Pure functions of their input: no state, no lock, no failure.
//
// Thread-safety: any thread.

#include "ZentactModel/GoogleLabels/GooglePeopleSettings.h"
#include "net/http/URLRequest.h"

#include "basis/values/Json.h"

#include <QSet>
#include <QString>

#include <optional>
#include <variant>

namespace zentact::googlelabels {

struct CreateOperation {
  QString name;
  std::optional<QString> restorationID;
  bool operator==(const CreateOperation&) const = default;
};
struct RenameOperation {
  QString group;
  QString newName;
  bool operator==(const RenameOperation&) const = default;
};
struct DeleteOperation {
  QString group;
  bool operator==(const DeleteOperation&) const = default;
};
struct MembershipOperation {
  QString group;
  QSet<QString> people;
  bool operator==(const MembershipOperation&) const = default;
};
struct ReadOperation {
  bool operator==(const ReadOperation&) const = default;
};
using Operation = std::variant<CreateOperation, RenameOperation, DeleteOperation,
                               MembershipOperation, ReadOperation>;

// The key of the client-data entry that carries a label's restoration UUID.
inline const QString kLabelRestorationKey = QStringLiteral("com.ostrel.zentact.labelRestoration");

// The request's operation against the People API at peopleAPIBaseURL (its host, and its
// port when it names one other than 443), or none.
std::optional<Operation> operation(const net::URLRequest& request,
                                   const basis::Url& peopleAPIBaseURL);

// "<collection>/" followed by one or more of A-Z a-z 0-9 _ -.
bool isResourceName(const QString& text, const QString& collection);

// The restoration UUID text of a contact-group object, unchanged, or none.
std::optional<QString> restorationID(const basis::Json& group);

} // namespace zentact::googlelabels
