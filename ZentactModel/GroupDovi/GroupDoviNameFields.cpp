#include "GroupDoviNameFields.h"

namespace zentact::GroupDoviNameFields {

std::optional<GroupDoviNameField> primaryField(const GroupDoviTokenID& token) {
  const auto field = token.contactField();
  if (!field) return std::nullopt;
  return nameField(*field);
}

QList<GroupDoviNameField> normalized(const QList<GroupDoviNameField>& fields,
                                     const GroupDoviTokenID& token) {
  const auto primary = primaryField(token);
  if (!primary) return {};
  QList<GroupDoviNameField> seen{*primary};
  QList<GroupDoviNameField> kept;
  for (GroupDoviNameField field : fields) {
    if (seen.contains(field)) continue;
    seen.append(field);
    kept.append(field);
  }
  return kept;
}

bool isValid(const QList<GroupDoviNameField>& fields, const GroupDoviTokenID& token) {
  if (fields.isEmpty()) return true;
  return primaryField(token) && normalized(fields, token) == fields;
}

} // namespace zentact::GroupDoviNameFields
