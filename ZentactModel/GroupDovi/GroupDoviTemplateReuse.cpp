#include "GroupDoviTemplateReuse.h"

#include "Fundex/String/StringEmoji.h"
#include "basis/bundle/Bundle.h"
#include "basis/text/Graphemes.h"
#include "basis/values/JsonCoding.h"

#include <QSet>

#include <array>

namespace zentact {

namespace {

constexpr std::array<const char*, 3> kSelectionNames = {"included", "excluded",
                                                        "includedDuplicateAddress"};
constexpr std::array<const char*, 2> kModeNames = {"separateEmails", "oneEmail"};
constexpr std::array<const char*, 3> kPlacementNames = {"to", "cc", "bcc"};

template <typename E, size_t N>
QString nameOf(const std::array<const char*, N>& names, E value) {
  return QLatin1String(names[size_t(value)]);
}

// Reads a text raw value; any other text makes the record unreadable.
template <typename E, size_t N>
E caseOf(const basis::JsonDecoder& in, const char* key, const std::array<const char*, N>& names) {
  const QString raw = in.get<QString>(key);
  for (size_t i = 0; i < N; ++i) {
    if (raw == QLatin1String(names[i])) return static_cast<E>(i);
  }
  in.fail(QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(key), raw));
}

bool isBlank(const QString& text) {
  return text.trimmed().isEmpty();
}

} // namespace

GroupDoviTemplateReuseError::GroupDoviTemplateReuseError()
    : basis::Exception(basis::Bundle::main().localizedString(
          QStringLiteral("Zentact couldn’t read this saved template."), QString(),
          QStringLiteral("DoridUdode"))) {}

void GroupDoviTemplateReuse::validate() const {
  if (version != kCurrentVersion) throw GroupDoviTemplateReuseError();
  if (iconEmoji && (basis::graphemeCount(*iconEmoji) != 1 || !strings::containsEmoji(*iconEmoji)))
    throw GroupDoviTemplateReuseError();
  if (audience) {
    QSet<QString> identities;
    for (const auto& recipient : audience->recipients) {
      if (isBlank(recipient.contactIdentity) || identities.contains(recipient.contactIdentity))
        throw GroupDoviTemplateReuseError();
      identities.insert(recipient.contactIdentity);
    }
  }
  if (sendingChoices) {
    if (isBlank(sendingChoices->doviAppID)) throw GroupDoviTemplateReuseError();
    if (sendingChoices->mode == GroupDoviTemplateSendingChoices::Mode::oneEmail &&
        !sendingChoices->placement)
      throw GroupDoviTemplateReuseError();
  }
}

std::optional<QByteArray> GroupDoviTemplateReuse::storedData(
    const std::optional<GroupDoviTemplateReuse>& reuse) {
  if (!reuse) return std::nullopt;
  reuse->validate();
  if (!reuse->audience && !reuse->sendingChoices && !reuse->iconEmoji) return std::nullopt;
  try {
    return basis::encodeJsonBytes(*reuse);
  } catch (const basis::Exception&) {
    throw GroupDoviTemplateReuseError();
  }
}

std::optional<GroupDoviTemplateReuse> GroupDoviTemplateReuse::fromStoredData(
    const std::optional<QByteArray>& data) {
  if (!data) return std::nullopt;
  GroupDoviTemplateReuse reuse;
  try {
    reuse = basis::decodeJson<GroupDoviTemplateReuse>(basis::parseJson(*data));
  } catch (const basis::Exception&) {
    throw GroupDoviTemplateReuseError();
  }
  reuse.validate();
  return reuse;
}

void jsonEncode(basis::JsonEncoder& out, const GroupDoviTemplateReuse& reuse) {
  out.set("version", reuse.version);
  out.setIfPresent("audience", reuse.audience);
  out.setIfPresent("sendingChoices", reuse.sendingChoices);
  out.setIfPresent("iconEmoji", reuse.iconEmoji);
}

void jsonDecode(const basis::JsonDecoder& in, GroupDoviTemplateReuse& reuse) {
  reuse.version = in.get<int>("version");
  reuse.audience = in.getIfPresent<GroupDoviTemplateAudience>("audience");
  reuse.sendingChoices = in.getIfPresent<GroupDoviTemplateSendingChoices>("sendingChoices");
  reuse.iconEmoji = in.getIfPresent<QString>("iconEmoji");
}

void jsonEncode(basis::JsonEncoder& out, const GroupDoviTemplateAudience& audience) {
  out.setIfPresent("sourceTagName", audience.sourceTagName);
  out.set("recipients", audience.recipients);
}

void jsonDecode(const basis::JsonDecoder& in, GroupDoviTemplateAudience& audience) {
  audience.sourceTagName = in.getIfPresent<QString>("sourceTagName");
  audience.recipients = in.get<QList<GroupDoviTemplateRecipient>>("recipients");
}

void jsonEncode(basis::JsonEncoder& out, const GroupDoviTemplateRecipient& recipient) {
  out.set("contactIdentity", recipient.contactIdentity);
  out.set("displayName", recipient.displayName);
  out.setIfPresent("selectedEmail", recipient.selectedEmail);
  out.set("selection", nameOf(kSelectionNames, recipient.selection));
}

void jsonDecode(const basis::JsonDecoder& in, GroupDoviTemplateRecipient& recipient) {
  recipient.contactIdentity = in.get<QString>("contactIdentity");
  recipient.displayName = in.get<QString>("displayName");
  recipient.selectedEmail = in.getIfPresent<QString>("selectedEmail");
  recipient.selection =
      caseOf<GroupDoviTemplateRecipient::Selection>(in, "selection", kSelectionNames);
}

void jsonEncode(basis::JsonEncoder& out, const GroupDoviTemplateSendingChoices& choices) {
  out.set("mode", nameOf(kModeNames, choices.mode));
  if (choices.placement) out.set("placement", nameOf(kPlacementNames, *choices.placement));
  out.set("doviAppID", choices.doviAppID);
}

void jsonDecode(const basis::JsonDecoder& in, GroupDoviTemplateSendingChoices& choices) {
  choices.mode = caseOf<GroupDoviTemplateSendingChoices::Mode>(in, "mode", kModeNames);
  choices.placement.reset();
  if (in.getIfPresent<QString>("placement"))
    choices.placement =
        caseOf<GroupDoviTemplateSendingChoices::Placement>(in, "placement", kPlacementNames);
  choices.doviAppID = in.get<QString>("doviAppID");
}

} // namespace zentact
