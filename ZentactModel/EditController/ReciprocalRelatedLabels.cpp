#include "ReciprocalRelatedLabels.h"

#include "ZentactModel/Entities/ContactMO.h"

#include <initializer_list>
#include <optional>

namespace zentact {
namespace {

struct Variants {
  int male, female, neutral;
};

constexpr int kAnyLabel = 4095;

bool isOneOf(int value, std::initializer_list<int> values) {
  for (int v : values)
    if (v == value) return true;
  return false;
}

// The gendered row of a relation, or none for relations without gendered reciprocals.
std::optional<Variants> genderedReciprocals(int type) {
  if (isOneOf(type, {9, 26, 27})) return Variants{22, 21, 10};
  if (isOneOf(type, {10, 21, 22})) return Variants{26, 27, 9};
  if (isOneOf(type, {23, 24})) return Variants{23, 24, 11};
  if (isOneOf(type, {31, 32})) return Variants{33, 34, 13};
  if (isOneOf(type, {33, 34})) return Variants{31, 32, 13};
  if (isOneOf(type, {35, 36})) return Variants{35, 36, 13};
  if (isOneOf(type, {37, 38})) return Variants{47, 46, 13};
  if (isOneOf(type, {46, 47})) return Variants{37, 38, 13};
  if (isOneOf(type, {40, 41, 45})) return Variants{42, 43, 44};
  if (isOneOf(type, {42, 43, 44})) return Variants{40, 41, 45};
  return std::nullopt;
}

std::int64_t genderOf(ContactMO& contact) {
  return contact.anyIntegerValueForKey(ContactAttribute::gender(), true);
}

void appendUnique(QList<int>& list, int value) {
  if (!list.contains(value)) list.append(value);
}

} // namespace

int inverseRelationshipTypeForRelatedType(int labelType, std::int64_t gender) {
  if (auto row = genderedReciprocals(labelType))
    return gender == 1 ? row->male : gender == 2 ? row->female : row->neutral;
  // One-way relations: nobody is the other's "assistant" back.
  if (isOneOf(labelType, {1, 14, 15, 19, 20, 28, 29})) return 0;
  return labelType;
}

QList<int> inverseRelationshipTypesForRelatedType(int labelType, std::int64_t gender) {
  QList<int> types;
  if (labelType == kAnyLabel) return types;
  types.append(inverseRelationshipTypeForRelatedType(labelType, gender));
  if (auto row = genderedReciprocals(labelType)) {
    appendUnique(types, row->male);
    appendUnique(types, row->female);
    appendUnique(types, row->neutral);
  }
  return types;
}

QList<int> compatibleInverseRelationshipTypesForRelatedType(int labelType, std::int64_t gender) {
  QList<int> types = inverseRelationshipTypesForRelatedType(labelType, gender);
  if (labelType == 11) {
    appendUnique(types, 23);
    appendUnique(types, 24);
  }
  return types;
}

int inverseRelationshipTypeForRelatedType(int labelType, ContactMO& contact) {
  return inverseRelationshipTypeForRelatedType(labelType, genderOf(contact));
}

QList<int> inverseRelationshipTypesForRelatedType(int labelType, ContactMO& contact) {
  return inverseRelationshipTypesForRelatedType(labelType, genderOf(contact));
}

QList<int> compatibleInverseRelationshipTypesForRelatedType(int labelType, ContactMO& contact) {
  return compatibleInverseRelationshipTypesForRelatedType(labelType, genderOf(contact));
}

} // namespace zentact
