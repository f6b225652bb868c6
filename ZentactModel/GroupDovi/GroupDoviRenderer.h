#pragma once
// Group Dovi rendering: one template source filled into one personal message per
// recipient, or into one shared text for everyone whose addresses are split over several
// emails. Rendering reads nothing but its arguments (the present moment is the
// environment's), never fails: every problem becomes an issue or an exclusion, and
// unreadable text stays visible. Pure, any thread.

#include "ZentactModel/GroupDovi/GroupDoviIssues.h"
#include "ZentactModel/GroupDovi/GroupDoviTemplateCompiler.h"
#include "ZentactModel/GroupDovi/GroupDoviTokens.h"
#include "ZentactModel/GroupDovi/GroupDoviValue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace basis {
class JsonEncoder;
class JsonDecoder;
} // namespace basis

namespace zentact {

using GroupDoviPolicyTable = QHash<GroupDoviTokenID, GroupDoviTokenPolicy>;
// Values of custom tokens by their key, without the "custom." namespace.
using GroupDoviCustomValues = std::map<QString, GroupDoviValue>;

struct GroupDoviMessageRenderRequest {
  GroupDoviContactSnapshot recipient; // its email entry is where the message goes
  std::optional<GroupDoviContactSnapshot> sender;
  GroupDoviCustomValues customValues;
  GroupDoviRenderEnvironment environment;
};

struct GroupDoviBatchRenderRequest {
  QList<GroupDoviContactSnapshot> recipients;
  std::optional<GroupDoviContactSnapshot> sender;
  GroupDoviCustomValues customValues;
  GroupDoviRenderEnvironment environment;
};

struct GroupDoviRenderedMessage {
  GroupDoviContactSnapshot recipient;
  QString subject;
  QString body;
  QList<GroupDoviRenderIssue> issues;
  GroupDoviRecipientDisposition disposition;

  bool canSend() const;
  bool operator==(const GroupDoviRenderedMessage&) const = default;
};

struct GroupDoviRenderedBatch {
  GroupDoviTemplateSource source;
  GroupDoviPolicyTable policies;
  QList<GroupDoviRenderedMessage> messages;

  QList<GroupDoviRenderedMessage> includedMessages() const;
  // Something to send, and nothing blocking among the included messages.
  bool canDispatch() const;
  static const GroupDoviRenderedBatch& empty();
  bool operator==(const GroupDoviRenderedBatch&) const = default;
};

struct GroupDoviSharedRenderRecipient {
  GroupDoviContactSnapshot contact;
  bool isExcludedByUser = false;
  bool operator==(const GroupDoviSharedRenderRecipient&) const = default;
};

class GroupDoviSharedRenderRequest {
public:
  // Nothing when maximumRecipientsPerEmail is below 1.
  static std::optional<GroupDoviSharedRenderRequest> make(
      QList<GroupDoviSharedRenderRecipient> recipients,
      std::optional<GroupDoviContactSnapshot> sender, GroupDoviCustomValues customValues,
      GroupDoviRenderEnvironment environment, int maximumRecipientsPerEmail);
  const QList<GroupDoviSharedRenderRecipient>& recipients() const { return recipients_; }
  const std::optional<GroupDoviContactSnapshot>& sender() const { return sender_; }
  const GroupDoviCustomValues& customValues() const { return customValues_; }
  const GroupDoviRenderEnvironment& environment() const { return environment_; }
  int maximumRecipientsPerEmail() const { return maximumRecipientsPerEmail_; }

private:
  GroupDoviSharedRenderRequest(QList<GroupDoviSharedRenderRecipient> recipients,
                               std::optional<GroupDoviContactSnapshot> sender,
                               GroupDoviCustomValues customValues,
                               GroupDoviRenderEnvironment environment,
                               int maximumRecipientsPerEmail);
  QList<GroupDoviSharedRenderRecipient> recipients_;
  std::optional<GroupDoviContactSnapshot> sender_;
  GroupDoviCustomValues customValues_;
  GroupDoviRenderEnvironment environment_;
  int maximumRecipientsPerEmail_;
};

// One address of a shared email; JSON {"contactIdentity", "email", "name"}, the optional
// keys left out when absent.
struct GroupDoviSharedRecipient {
  std::optional<QString> name;
  QString email; // trimmed, letter case kept
  std::optional<QString> contactIdentity;
  bool operator==(const GroupDoviSharedRecipient&) const = default;
};
void jsonEncode(basis::JsonEncoder& out, const GroupDoviSharedRecipient& recipient);
void jsonDecode(const basis::JsonDecoder& in, GroupDoviSharedRecipient& recipient);

struct GroupDoviSharedEmail {
  QString subject;
  QString body;
  QList<GroupDoviSharedRecipient> recipients;
  bool operator==(const GroupDoviSharedEmail&) const = default;
};

struct GroupDoviSharedRecipientResult {
  GroupDoviContactSnapshot contact;
  GroupDoviRecipientDisposition disposition;
  bool operator==(const GroupDoviSharedRecipientResult&) const = default;
};

struct GroupDoviSharedRenderedBatch {
  GroupDoviTemplateSource source;
  GroupDoviPolicyTable policies;
  QString subject;
  QString body;
  QList<GroupDoviRenderIssue> issues; // of the one filled text
  QList<GroupDoviSharedRecipientResult> recipients;
  QList<GroupDoviSharedEmail> emails;

  bool canDispatch() const;
  bool operator==(const GroupDoviSharedRenderedBatch&) const = default;
};

class GroupDoviRenderer {
public:
  GroupDoviRenderedMessage render(const GroupDoviTemplateSource& source,
                                  const QList<GroupDoviTokenPolicy>& policies,
                                  const GroupDoviMessageRenderRequest& request) const;
  // Compiles and builds the policy table once for all recipients.
  GroupDoviRenderedBatch renderBatch(const GroupDoviTemplateSource& source,
                                     const QList<GroupDoviTokenPolicy>& policies,
                                     const GroupDoviBatchRenderRequest& request) const;
  GroupDoviSharedRenderedBatch renderShared(const GroupDoviTemplateSource& source,
                                            const QList<GroupDoviTokenPolicy>& policies,
                                            const GroupDoviSharedRenderRequest& request) const;
};

} // namespace zentact
