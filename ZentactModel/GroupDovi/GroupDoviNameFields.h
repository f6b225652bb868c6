#pragma once
// Alternate name fields: when a recipient or sender name token has no value, rendering
// tries the fields of its list in order. A list is in normal form when it names no field
// twice and not the token's own field. Pure, any thread.

#include "ZentactModel/GroupDovi/GroupDoviTokens.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace zentact::GroupDoviNameFields {

// The name field of a recipient or sender name token; nothing for every other token.
std::optional<GroupDoviNameField> primaryField(const GroupDoviTokenID& token);
// The list without repetitions and without the primary field, in first-occurrence order;
// empty for a token that takes no alternates.
QList<GroupDoviNameField> normalized(const QList<GroupDoviNameField>& fields,
                                     const GroupDoviTokenID& token);
// Empty lists always; otherwise only for name tokens, and only in normal form.
bool isValid(const QList<GroupDoviNameField>& fields, const GroupDoviTokenID& token);

// The stored form: a compact JSON array of raw values; nothing for an empty list. Lists
// that are not valid for the token are refused with GroupDoviStoreError
// invalidAlternateNameFields, never normalised.
std::optional<QByteArray> storedData(const QList<GroupDoviNameField>& fields,
                                     const GroupDoviTokenID& token);
QList<GroupDoviNameField> fields(const std::optional<QByteArray>& data,
                                 const GroupDoviTokenID& token);

} // namespace zentact::GroupDoviNameFields
