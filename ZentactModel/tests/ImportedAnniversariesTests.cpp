#include "ZentactModel/Shared/Utilities/ImportedAnniversaries.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

AnniversaryFieldFacts structured(std::optional<std::int64_t> year, std::int64_t month,
                                 std::int64_t day, std::int64_t sortIndex) {
  AnniversaryFieldFacts field;
  field.fieldType = kDateFieldType;
  field.labelType = kAnniversaryLabelType;
  field.year = year;
  field.month = month;
  field.day = day;
  field.sortIndex = sortIndex;
  return field;
}

AnniversaryFieldFacts written(const char* text, std::int64_t sortIndex) {
  AnniversaryFieldFacts field;
  field.fieldType = kDateFieldType;
  field.labelType = kAnniversaryLabelType | 0x1000; // high bits do not matter
  field.text = QString::fromUtf8(text);
  field.sortIndex = sortIndex;
  return field;
}

std::vector<std::size_t> deleted(const std::vector<AnniversaryFieldFacts>& fields) {
  std::vector<std::size_t> indexes;
  for (const auto& deletion : duplicateImportedAnniversaries(fields))
    indexes.push_back(deletion.fieldIndex);
  return indexes;
}

TEST(ImportedAnniversaries, KeysOfFields) {
  EXPECT_EQ(importedAnniversaryKey(written("1990-05-03", 0)),
            ImportedAnniversaryValue::date(1990, 5, 3));
  EXPECT_EQ(importedAnniversaryKey(written("+990-05-03", 0)),
            ImportedAnniversaryValue::date(990, 5, 3));
  for (const char* text : {"1990-5-3", "-1990-05-03", "+1990-05-03", "May 3"})
    EXPECT_EQ(importedAnniversaryKey(written(text, 0)),
              ImportedAnniversaryValue::text(QString::fromUtf8(text)))
        << text;
  EXPECT_EQ(importedAnniversaryKey(structured(std::nullopt, 5, 3, 0))->description(),
            QStringLiteral("year=undefined month=5 day=3"));
  EXPECT_EQ(importedAnniversaryKey(written("May 3", 0))->description(),
            QStringLiteral("text=May 3"));

  auto custom = structured(1990, 5, 3, 0);
  custom.customLabel = QStringLiteral("Wedding");
  EXPECT_FALSE(importedAnniversaryKey(custom));
  auto birthday = structured(1990, 5, 3, 0);
  birthday.labelType = 1;
  EXPECT_FALSE(importedAnniversaryKey(birthday));
  AnniversaryFieldFacts empty = written("", 0);
  empty.text.reset();
  EXPECT_FALSE(importedAnniversaryKey(empty));
}

TEST(ImportedAnniversaries, OneSurvivorPerDistinctAnniversary) {
  EXPECT_EQ(deleted({structured(1990, 5, 3, 4), structured(1990, 5, 3, 2)}),
            (std::vector<std::size_t>{0}));
  EXPECT_EQ(deleted({structured(1990, 5, 3, 9), written("1990-05-03", 0)}),
            (std::vector<std::size_t>{1}));
  EXPECT_EQ(deleted({written("1990-05-03", 0), structured(1990, 5, 3, 9)}),
            (std::vector<std::size_t>{0}));
  EXPECT_TRUE(deleted({written("May 3", 0), written("may 3", 1)}).empty());
  EXPECT_TRUE(deleted({structured(std::nullopt, 5, 3, 0), written("1990-05-03", 1)}).empty());

  auto birthday = structured(1990, 5, 3, 0);
  birthday.labelType = 1;
  EXPECT_TRUE(deleted({birthday, structured(1990, 5, 3, 1)}).empty());

  // Three equal ones: the stored date with the smallest sort index survives.
  EXPECT_EQ(
      deleted({written("1990-05-03", 0), structured(1990, 5, 3, 5), structured(1990, 5, 3, 3)}),
      (std::vector<std::size_t>{0, 1}));
}

} // namespace
} // namespace zentact
