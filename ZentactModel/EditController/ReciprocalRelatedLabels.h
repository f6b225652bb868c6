#pragma once
// Reciprocal labels of related-name fields: a child named in one card is a father,
// mother or parent in the named person's card. Pure look-ups on a label type and the
// gender of the card that holds the field (read over its linked cards); nothing changes,
// so no edit transaction is needed. The card forms run on the card's context queue.

#include <QList>

#include <cstdint>

namespace zentact {

class ContactMO;

// For gender 1 (male), 2 (female) or anything else (neither): the label type that the
// reciprocal field carries; 0 when the relation has none.
int inverseRelationshipTypeForRelatedType(int labelType, std::int64_t gender);
// The reciprocal label first, then every gendered variant of the relation, without repeats;
// empty for any label (4095).
QList<int> inverseRelationshipTypesForRelatedType(int labelType, std::int64_t gender);
// As above; a sibling also accepts brother and sister.
QList<int> compatibleInverseRelationshipTypesForRelatedType(int labelType, std::int64_t gender);

int inverseRelationshipTypeForRelatedType(int labelType, ContactMO& contact);
QList<int> inverseRelationshipTypesForRelatedType(int labelType, ContactMO& contact);
QList<int> compatibleInverseRelationshipTypesForRelatedType(int labelType, ContactMO& contact);

} // namespace zentact
