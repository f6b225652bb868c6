#include "ZentactModel/EditController/ReciprocalRelatedLabels.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

TEST(ReciprocalRelatedLabelsTest, ReciprocalByGender) {
  struct Row {
    int label;
    int male, female, other;
  } rows[] = {
      {9, 22, 21, 10},  {27, 22, 21, 10}, {21, 26, 27, 9},  {24, 23, 24, 11}, {32, 33, 34, 13},
      {34, 31, 32, 13}, {36, 35, 36, 13}, {38, 47, 46, 13}, {46, 37, 38, 13}, {40, 42, 43, 44},
      {44, 40, 41, 45}, {12, 12, 12, 12}, {1, 0, 0, 0},     {29, 0, 0, 0},    {39, 39, 39, 39},
      {48, 48, 48, 48}, {0, 0, 0, 0},     {77, 77, 77, 77},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(inverseRelationshipTypeForRelatedType(r.label, 1), r.male) << r.label;
    EXPECT_EQ(inverseRelationshipTypeForRelatedType(r.label, 2), r.female) << r.label;
    // Gender 3 (other), 4 (none) and unset all take the neutral column.
    for (int gender : {0, 3, 4})
      EXPECT_EQ(inverseRelationshipTypeForRelatedType(r.label, gender), r.other) << r.label;
  }
}

TEST(ReciprocalRelatedLabelsTest, AllAndCompatibleReciprocals) {
  EXPECT_EQ(inverseRelationshipTypesForRelatedType(9, 1), (QList<int>{22, 21, 10}));
  EXPECT_EQ(inverseRelationshipTypesForRelatedType(9, 2), (QList<int>{21, 22, 10}));
  EXPECT_EQ(inverseRelationshipTypesForRelatedType(4095, 1), QList<int>{});
  EXPECT_EQ(inverseRelationshipTypesForRelatedType(3, 1), QList<int>{3});
  EXPECT_EQ(inverseRelationshipTypesForRelatedType(1, 1), QList<int>{0});
  EXPECT_EQ(compatibleInverseRelationshipTypesForRelatedType(11, 0), (QList<int>{11, 23, 24}));
  EXPECT_EQ(compatibleInverseRelationshipTypesForRelatedType(23, 0), (QList<int>{11, 23, 24}));
}

} // namespace
