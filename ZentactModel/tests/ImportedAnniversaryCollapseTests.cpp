#include "ZentactModel/Shared/Utilities/ImportedAnniversaries.h"

#include "ModelTestSupport.h"
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

using namespace recordtest;

namespace zentact {
namespace {

TEST(ImportedAnniversaryCollapse, DeletesRepeatedAnniversariesOfACard) {
  RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book());
    const auto field = [&](std::uint64_t label, std::optional<QString> text,
                           std::optional<basis::Value::Dictionary> date, long long sort,
                           std::optional<QString> customLabel = std::nullopt) {
      auto object =
          ExtraDataMO::makeExtra(QStringLiteral("FieldData"), card, f.context, false, true);
      auto record = as<FieldDataMO>(object);
      record->setFieldTypeInt(kDateFieldType);
      record->setFieldLabelTypeInt(label);
      record->setFieldString(text);
      record->setFieldDictAsDictionary(date);
      record->setFieldSortInt(sort);
      record->setFieldLabel(customLabel);
      return object;
    };
    const basis::Value::Dictionary may3{{"year", 1990}, {"month", 5}, {"day", 3}};
    auto structured = field(kAnniversaryLabelType, std::nullopt, may3, 5);
    auto written = field(kAnniversaryLabelType, QStringLiteral("1990-05-03"), std::nullopt, 1);
    auto birthday = field(1, QStringLiteral("1990-05-03"), std::nullopt, 0);
    auto labelled = field(kAnniversaryLabelType, std::nullopt, may3, 0, QStringLiteral("Wedding"));
    auto otherText = field(kAnniversaryLabelType, QStringLiteral("may 3"), std::nullopt, 2);

    modeltest::LogRecorder log;
    collapseDuplicateImportedAnniversaries(card, f.context, true);
    EXPECT_TRUE(written->isDeleted());
    for (const auto& kept : {structured, birthday, labelled, otherText}) {
      EXPECT_FALSE(kept->isDeleted());
    }
    EXPECT_EQ(
        log.lines(),
        QStringList{QStringLiteral("Dropping an equal imported anniversary for contact uid=") +
                    card->uid() + QStringLiteral(" date=year=1990 month=5 day=3")});
  });
}

} // namespace
} // namespace zentact
