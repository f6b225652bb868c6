#pragma once
// What a saved Group Dovi template remembers for sending it again: the audience (the tag
// it came from and each chosen recipient with its inclusion), the sending choices and an
// icon emoji, kept as JSON beside the template. Any problem with a record is the one
// error GroupDoviTemplateReuseError; a record is never repaired. Plain values, any thread.

#include "basis/core/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace basis {
class JsonEncoder;
class JsonDecoder;
} // namespace basis

namespace zentact {

class GroupDoviTemplateReuseError : public basis::Exception {
public:
  GroupDoviTemplateReuseError();
};

struct GroupDoviTemplateRecipient {
  enum class Selection { included, excluded, includedDuplicateAddress };
  QString contactIdentity;
  QString displayName;
  std::optional<QString> selectedEmail;
  Selection selection = Selection::included;
  bool operator==(const GroupDoviTemplateRecipient&) const = default;
};

struct GroupDoviTemplateAudience {
  std::optional<QString> sourceTagName;
  QList<GroupDoviTemplateRecipient> recipients;
  bool operator==(const GroupDoviTemplateAudience&) const = default;
};

struct GroupDoviTemplateSendingChoices {
  enum class Mode { separateEmails, oneEmail };
  enum class Placement { to, cc, bcc };
  Mode mode = Mode::separateEmails;
  std::optional<Placement> placement;
  QString doviAppID;
  bool operator==(const GroupDoviTemplateSendingChoices&) const = default;
};

struct GroupDoviTemplateReuse {
  static constexpr int kCurrentVersion = 1;

  GroupDoviTemplateReuse() = default;
  GroupDoviTemplateReuse(std::optional<GroupDoviTemplateAudience> audience,
                         std::optional<GroupDoviTemplateSendingChoices> sendingChoices,
                         std::optional<QString> iconEmoji)
      : audience(std::move(audience)),
        sendingChoices(std::move(sendingChoices)),
        iconEmoji(std::move(iconEmoji)) {}

  int version = kCurrentVersion;
  std::optional<GroupDoviTemplateAudience> audience;
  std::optional<GroupDoviTemplateSendingChoices> sendingChoices;
  std::optional<QString> iconEmoji; // one emoji character

  // Throws GroupDoviTemplateReuseError on the first rule broken.
  void validate() const;
  // The JSON to keep with a template, or nothing when there is nothing to remember.
  static std::optional<QByteArray> storedData(const std::optional<GroupDoviTemplateReuse>& reuse);
  // The record kept in data, validated; nothing for no data.
  static std::optional<GroupDoviTemplateReuse> fromStoredData(
      const std::optional<QByteArray>& data);
  bool operator==(const GroupDoviTemplateReuse&) const = default;
};

void jsonEncode(basis::JsonEncoder& out, const GroupDoviTemplateReuse& reuse);
void jsonDecode(const basis::JsonDecoder& in, GroupDoviTemplateReuse& reuse);
void jsonEncode(basis::JsonEncoder& out, const GroupDoviTemplateAudience& audience);
void jsonDecode(const basis::JsonDecoder& in, GroupDoviTemplateAudience& audience);
void jsonEncode(basis::JsonEncoder& out, const GroupDoviTemplateRecipient& recipient);
void jsonDecode(const basis::JsonDecoder& in, GroupDoviTemplateRecipient& recipient);
void jsonEncode(basis::JsonEncoder& out, const GroupDoviTemplateSendingChoices& choices);
void jsonDecode(const basis::JsonDecoder& in, GroupDoviTemplateSendingChoices& choices);

} // namespace zentact
