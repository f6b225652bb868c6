#include "GroupDoviRenderer.h"

#include "GroupDoviFormatting.h"
#include "GroupDoviNameFields.h"

#include "basis/values/JsonCoding.h"

namespace zentact {

namespace {

using IssueKind = GroupDoviRenderIssueKind;

bool isBlank(const QString& text) {
  return text.trimmed().isEmpty();
}

// What token resolution sees for one text: a shared email's text has no recipient.
struct ResolutionContext {
  const GroupDoviContactSnapshot* recipient;
  const std::optional<GroupDoviContactSnapshot>& sender;
  const GroupDoviCustomValues& customValues;
  const GroupDoviRenderEnvironment& environment;
};

// The issues and skipped tokens that the subject and the body of one text share.
struct FillState {
  QList<GroupDoviRenderIssue> issues;
  QList<GroupDoviTokenID> skipped;
};

GroupDoviPolicyTable policyTable(const QList<GroupDoviTokenPolicy>& policies) {
  GroupDoviPolicyTable table;
  for (const auto& policy : policies) table.insert(policy.token, policy);
  return table;
}

GroupDoviTokenPolicy defaultPolicy(const GroupDoviTokenID& token) {
  const auto current = token.currentField();
  return {token,
          current ? valueType(*current) : GroupDoviPlaceholderValueType::text,
          GroupDoviMissingValueBehavior::leaveBlank,
          std::nullopt,
          {}};
}

const GroupDoviContactSnapshot* snapshotFor(const GroupDoviTokenID& token,
                                            const ResolutionContext& context) {
  if (token.kind() == GroupDoviTokenID::Kind::recipient) return context.recipient;
  return context.sender ? &*context.sender : nullptr;
}

std::optional<GroupDoviValue> contactValue(const GroupDoviContactSnapshot& snapshot,
                                           GroupDoviContactField field,
                                           const GroupDoviRenderEnvironment& environment) {
  const auto entry = snapshot.values.find(field);
  if (entry == snapshot.values.end()) {
    // A fullName entry that exists but is blank does not fall back to the display name.
    if (field == GroupDoviContactField::fullName && snapshot.displayName)
      return GroupDoviValue(*snapshot.displayName);
    return std::nullopt;
  }
  if (const auto* text = std::get_if<QString>(&entry->second)) return GroupDoviValue(*text);
  if (auto formatted =
          GroupDoviFormatting::format(std::get<GroupDoviContactDate>(entry->second), environment))
    return GroupDoviValue(*formatted);
  return std::nullopt;
}

std::optional<GroupDoviValue> resolve(const GroupDoviTokenID& token,
                                      const ResolutionContext& context) {
  switch (token.kind()) {
    case GroupDoviTokenID::Kind::recipient:
    case GroupDoviTokenID::Kind::sender: {
      const auto* snapshot = snapshotFor(token, context);
      if (!snapshot) return std::nullopt;
      return contactValue(*snapshot, *token.contactField(), context.environment);
    }
    case GroupDoviTokenID::Kind::current:
      return GroupDoviFormatting::currentValue(*token.currentField(), context.environment);
    case GroupDoviTokenID::Kind::custom: {
      const auto found = context.customValues.find(*token.customKey());
      if (found == context.customValues.end()) return std::nullopt;
      return found->second;
    }
  }
  return std::nullopt;
}

std::optional<GroupDoviValue> alternateValue(const GroupDoviTokenID& token,
                                             const GroupDoviTokenPolicy& policy,
                                             const ResolutionContext& context) {
  if (policy.alternateNameFields.isEmpty() || !GroupDoviNameFields::primaryField(token) ||
      !GroupDoviNameFields::isValid(policy.alternateNameFields, token))
    return std::nullopt;
  const auto* snapshot = snapshotFor(token, context);
  if (!snapshot) return std::nullopt;
  for (GroupDoviNameField field : policy.alternateNameFields) {
    auto value = contactValue(*snapshot, contactField(field), context.environment);
    if (!value) continue;
    if (const auto* text = value->get<QString>(); text && isBlank(*text)) continue;
    return value;
  }
  return std::nullopt;
}

QString fillPart(const GroupDoviCompiledPart& part, GroupDoviSourcePart which,
                 const GroupDoviPolicyTable& table, const ResolutionContext& context,
                 FillState& state) {
  QString output;
  for (const auto& segment : part.segments) {
    const auto* occurrence = segment.occurrence();
    if (!occurrence) {
      output += *segment.text();
      continue;
    }
    const auto& token = occurrence->token;
    const auto addIssue = [&](IssueKind kind) {
      state.issues.append({kind, which, occurrence->range, occurrence->literal});
    };
    const auto found = table.constFind(token);
    if (found == table.cend() && token.kind() == GroupDoviTokenID::Kind::custom) {
      addIssue(IssueKind::undefinedCustomToken);
      output += occurrence->literal;
      continue;
    }
    const GroupDoviTokenPolicy policy = found != table.cend() ? *found : defaultPolicy(token);
    const bool sharedRecipientToken =
        token.kind() == GroupDoviTokenID::Kind::recipient && !context.recipient;
    if (sharedRecipientToken) addIssue(IssueKind::recipientFieldInSharedEmail);

    std::optional<GroupDoviValue> value = resolve(token, context);
    if (value) {
      if (const auto* text = value->get<QString>(); text && isBlank(*text)) value.reset();
    }
    if (!value) value = alternateValue(token, policy, context);
    if (!value && policy.behavior == GroupDoviMissingValueBehavior::useFallback)
      value = policy.fallback;

    if (value) {
      if (value->valueType() != policy.valueType) {
        addIssue(IssueKind::valueTypeMismatch);
        output += occurrence->literal;
        continue;
      }
      const auto formatted = GroupDoviFormatting::format(*value, context.environment);
      if (formatted && !isBlank(*formatted)) {
        output += *formatted;
        continue;
      }
    }
    if (sharedRecipientToken) continue;
    if (policy.behavior == GroupDoviMissingValueBehavior::skipContact) {
      addIssue(IssueKind::missingRequiredValue);
      state.skipped.append(token);
    } else {
      addIssue(IssueKind::missingOptionalValue);
    }
  }
  return output;
}

struct FilledText {
  QString subject;
  QString body;
  FillState state;
};

FilledText fill(const GroupDoviCompiledTemplate& compiled, const GroupDoviPolicyTable& table,
                const ResolutionContext& context) {
  FilledText filled;
  filled.state.issues = compiled.issues + compiled.subject.issues + compiled.body.issues;
  filled.subject =
      fillPart(compiled.subject, GroupDoviSourcePart::subject, table, context, filled.state);
  filled.body = fillPart(compiled.body, GroupDoviSourcePart::body, table, context, filled.state);
  return filled;
}

// The trimmed address of a snapshot, or nothing when it has none that is usable.
std::optional<QString> trimmedAddress(const GroupDoviContactSnapshot& snapshot) {
  const auto email = snapshot.email();
  if (!email) return std::nullopt;
  QString trimmed = email->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

bool isNoReply(const QString& address) {
  return address.toLower().startsWith(QLatin1String("no-reply"));
}

GroupDoviRenderedMessage renderMessage(const GroupDoviCompiledTemplate& compiled,
                                       const GroupDoviPolicyTable& table,
                                       const GroupDoviContactSnapshot& recipient,
                                       const std::optional<GroupDoviContactSnapshot>& sender,
                                       const GroupDoviCustomValues& customValues,
                                       const GroupDoviRenderEnvironment& environment) {
  using Reason = GroupDoviRecipientExclusionReason;
  using Disposition = GroupDoviRecipientDisposition;
  FilledText filled = fill(compiled, table, {&recipient, sender, customValues, environment});
  const auto wholeMessageIssue = [&](IssueKind kind) {
    filled.state.issues.append({kind, GroupDoviSourcePart::wholeTemplate, {0, 0}, std::nullopt});
  };
  std::optional<Disposition> disposition;
  const auto address = trimmedAddress(recipient);
  if (!address) {
    wholeMessageIssue(IssueKind::missingRecipientEmail);
    disposition = Disposition::excluded(Reason::of(Reason::Kind::missingRecipientEmail));
  } else if (isNoReply(*address)) {
    wholeMessageIssue(IssueKind::unsupportedRecipientEmail);
    disposition = Disposition::excluded(Reason::of(Reason::Kind::unsupportedRecipientEmail));
  } else if (!filled.state.skipped.isEmpty()) {
    disposition = Disposition::excluded(Reason::missingValue(filled.state.skipped.first()));
  } else {
    disposition = Disposition::included();
  }
  return {recipient, std::move(filled.subject), std::move(filled.body),
          std::move(filled.state.issues), std::move(*disposition)};
}

} // namespace

bool GroupDoviRenderedMessage::canSend() const {
  if (!disposition.isIncluded()) return false;
  return std::none_of(issues.begin(), issues.end(),
                      [](const auto& issue) { return issue.isBlocking(); });
}

QList<GroupDoviRenderedMessage> GroupDoviRenderedBatch::includedMessages() const {
  QList<GroupDoviRenderedMessage> included;
  for (const auto& message : messages) {
    if (message.disposition.isIncluded()) included.append(message);
  }
  return included;
}

bool GroupDoviRenderedBatch::canDispatch() const {
  bool any = false;
  for (const auto& message : messages) {
    if (!message.disposition.isIncluded()) continue;
    if (!message.canSend()) return false;
    any = true;
  }
  return any;
}

const GroupDoviRenderedBatch& GroupDoviRenderedBatch::empty() {
  static const GroupDoviRenderedBatch batch{{1, QString(), QString()}, {}, {}};
  return batch;
}

std::optional<GroupDoviSharedRenderRequest> GroupDoviSharedRenderRequest::make(
    QList<GroupDoviSharedRenderRecipient> recipients,
    std::optional<GroupDoviContactSnapshot> sender, GroupDoviCustomValues customValues,
    GroupDoviRenderEnvironment environment, int maximumRecipientsPerEmail) {
  if (maximumRecipientsPerEmail < 1) return std::nullopt;
  return GroupDoviSharedRenderRequest(std::move(recipients), std::move(sender),
                                      std::move(customValues), std::move(environment),
                                      maximumRecipientsPerEmail);
}

GroupDoviSharedRenderRequest::GroupDoviSharedRenderRequest(
    QList<GroupDoviSharedRenderRecipient> recipients,
    std::optional<GroupDoviContactSnapshot> sender, GroupDoviCustomValues customValues,
    GroupDoviRenderEnvironment environment, int maximumRecipientsPerEmail)
    : recipients_(std::move(recipients)),
      sender_(std::move(sender)),
      customValues_(std::move(customValues)),
      environment_(std::move(environment)),
      maximumRecipientsPerEmail_(maximumRecipientsPerEmail) {}

void jsonEncode(basis::JsonEncoder& out, const GroupDoviSharedRecipient& recipient) {
  // Sorted key order, as the store writes it.
  out.setIfPresent("contactIdentity", recipient.contactIdentity);
  out.set("email", recipient.email);
  out.setIfPresent("name", recipient.name);
}

void jsonDecode(const basis::JsonDecoder& in, GroupDoviSharedRecipient& recipient) {
  recipient.contactIdentity = in.getIfPresent<QString>("contactIdentity");
  recipient.email = in.get<QString>("email");
  recipient.name = in.getIfPresent<QString>("name");
}

bool GroupDoviSharedRenderedBatch::canDispatch() const {
  return !emails.isEmpty() && std::none_of(issues.begin(), issues.end(),
                                           [](const auto& issue) { return issue.isBlocking(); });
}

GroupDoviRenderedMessage GroupDoviRenderer::render(
    const GroupDoviTemplateSource& source, const QList<GroupDoviTokenPolicy>& policies,
    const GroupDoviMessageRenderRequest& request) const {
  return renderMessage(GroupDoviTemplateCompiler::compile(source), policyTable(policies),
                       request.recipient, request.sender, request.customValues,
                       request.environment);
}

GroupDoviRenderedBatch GroupDoviRenderer::renderBatch(
    const GroupDoviTemplateSource& source, const QList<GroupDoviTokenPolicy>& policies,
    const GroupDoviBatchRenderRequest& request) const {
  const auto compiled = GroupDoviTemplateCompiler::compile(source);
  GroupDoviRenderedBatch batch{source, policyTable(policies), {}};
  batch.messages.reserve(request.recipients.size());
  for (const auto& recipient : request.recipients)
    batch.messages.append(renderMessage(compiled, batch.policies, recipient, request.sender,
                                        request.customValues, request.environment));
  return batch;
}

GroupDoviSharedRenderedBatch GroupDoviRenderer::renderShared(
    const GroupDoviTemplateSource& source, const QList<GroupDoviTokenPolicy>& policies,
    const GroupDoviSharedRenderRequest& request) const {
  using Reason = GroupDoviRecipientExclusionReason;
  using Disposition = GroupDoviRecipientDisposition;
  const auto compiled = GroupDoviTemplateCompiler::compile(source);
  GroupDoviSharedRenderedBatch batch{source, policyTable(policies), {}, {}, {}, {}, {}};
  FilledText filled =
      fill(compiled, batch.policies,
           {nullptr, request.sender(), request.customValues(), request.environment()});
  batch.subject = std::move(filled.subject);
  batch.body = std::move(filled.body);
  batch.issues = std::move(filled.state.issues);

  QSet<QString> seen;
  QList<GroupDoviSharedRecipient> included;
  for (const auto& candidate : request.recipients()) {
    const auto& contact = candidate.contact;
    const auto address = trimmedAddress(contact);
    std::optional<Disposition> disposition;
    if (!address) {
      disposition = Disposition::excluded(Reason::of(Reason::Kind::missingRecipientEmail));
    } else if (isNoReply(*address)) {
      disposition = Disposition::excluded(Reason::of(Reason::Kind::unsupportedRecipientEmail));
    } else if (candidate.isExcludedByUser) {
      disposition = Disposition::excluded(Reason::of(Reason::Kind::user));
    } else if (const QString key = address->toLower(); seen.contains(key)) {
      disposition = Disposition::excluded(Reason::of(Reason::Kind::duplicateAddress));
    } else {
      seen.insert(key);
      disposition = Disposition::included();
      included.append({contact.displayName ? contact.displayName
                                           : contact.text(GroupDoviContactField::fullName),
                       *address, contact.contactID});
    }
    batch.recipients.append({contact, std::move(*disposition)});
  }

  const qsizetype maximum = request.maximumRecipientsPerEmail();
  for (qsizetype start = 0; start < included.size(); start += maximum)
    batch.emails.append({batch.subject, batch.body, included.mid(start, maximum)});
  return batch;
}

} // namespace zentact
