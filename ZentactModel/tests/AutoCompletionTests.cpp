#include "ZentactModel/Shared/Utilities/AutoCompletion.h"

#include "RecordTestSupport.h"
#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

using namespace recordtest;

namespace zentact {
namespace {

TEST(AutoCompletion, ValuesOfOneKindMergeStoredAndUnsavedFields) {
  basis::TestLoop loop;
  RecordFixture f;
  std::shared_ptr<CompletionLoadProgress> progress;
  std::optional<QStringList> values;
  bool called = false;
  f.run([&] {
    auto card = f.card(f.book());
    const auto field = [&](int type, std::optional<QString> text,
                           std::optional<basis::Value::Dictionary> dict = std::nullopt) {
      auto record = as<FieldDataMO>(
          ExtraDataMO::makeExtra(QStringLiteral("FieldData"), card, f.context, false, true));
      record->setFieldTypeInt(static_cast<std::uint64_t>(type));
      record->setFieldString(text);
      record->setFieldDictAsDictionary(dict);
      return record;
    };
    auto edited = field(14, QStringLiteral("Old Name"));
    auto removed = field(14, QStringLiteral("Gone Inc"));
    field(14, QStringLiteral("Acme|&|Sales"));
    field(14, QStringLiteral("Acme|&|Support"));
    field(14, QStringLiteral("acme"));
    field(14, QStringLiteral("Studio 10"));
    field(19, QStringLiteral("Engineer"));
    ASSERT_TRUE(f.context->save());
    edited->setFieldString(QStringLiteral("New Name"));
    f.context->deleteObject(removed);
    field(14, QStringLiteral("Studio 9")); // unsaved, temporary identifier
    progress = AutoCompletion::loadCompletionValues(
        ContactCompletionKind::company, f.context,
        [&](const std::optional<QStringList>& v, const std::optional<basis::Error>& error) {
          called = true;
          values = v;
          EXPECT_FALSE(error);
        });
  });
  ASSERT_TRUE(progress);
  ASSERT_TRUE(loop.pumpUntil([&] { return called; }, 10));
  EXPECT_EQ(values, (QStringList{"acme", "Acme", "New Name", "Studio 9", "Studio 10"}))
      << values.value_or(QStringList{"(none)"}).join(u';').toStdString();
  EXPECT_EQ(progress->completedUnitCount(), 1);
}

TEST(AutoCompletion, CancellingBeforeDeliveryMeansNoCompletion) {
  basis::TestLoop loop;
  RecordFixture f;
  bool called = false;
  f.run([&] {
    auto progress =
        AutoCompletion::loadCompletionValues(ContactCompletionKind::jobTitle, f.context,
                                             [&](const auto&, const auto&) { called = true; });
    progress->cancel();
  });
  loop.advance(1);
  f.run([] {});
  loop.drain();
  EXPECT_FALSE(called);
}

TEST(AutoCompletion, AddressEntriesNeedAStreetExceptTheCountry) {
  const basis::Value withStreet(basis::Value::Dictionary{
      {"street", "1 Main St"}, {"city", "Bern"}, {"country", "  Switzerland \n"}});
  const basis::Value withoutStreet(basis::Value::Dictionary{{"city", "Bern"}, {"country", "CH"}});
  EXPECT_EQ(AutoCompletion::suggestionForAddressKey(QStringLiteral("city"), withStreet),
            QStringLiteral("Bern"));
  EXPECT_FALSE(AutoCompletion::suggestionForAddressKey(QStringLiteral("city"), withoutStreet));
  EXPECT_EQ(AutoCompletion::suggestionForAddressKey(QStringLiteral("country"), withStreet),
            QStringLiteral("Switzerland"));
  EXPECT_EQ(AutoCompletion::suggestionForAddressKey(QStringLiteral("country"), withoutStreet),
            QStringLiteral("CH"));
  EXPECT_FALSE(AutoCompletion::suggestionForAddressKey(QStringLiteral("city"), basis::Value("x")));
  EXPECT_FALSE(AutoCompletion::validatedAutocompleteStringListEntry(basis::Value("a|&|b"), 2));
  EXPECT_FALSE(AutoCompletion::validatedAutocompleteStringListEntry(basis::Value("a|&||&|c"), 1));
}

} // namespace
} // namespace zentact
