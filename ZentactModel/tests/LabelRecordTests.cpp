#include "RecordTestSupport.h"

#include "ZentactModel/Entities/OtherRecords.h"

#include <gtest/gtest.h>

using namespace recordtest;

TEST(LabelRecord, ColourTypeAndForms) {
  RecordFixture f;
  f.run([&] {
    auto label = f.insert<LabelMO>(QStringLiteral("Label"));
    label->setValue(QStringLiteral("name"), QStringLiteral("Work"));
    EXPECT_FALSE(label->color());
    EXPECT_EQ(label->toWrapper().color(), QColor(0, 0, 0)) << "the wrapper's colour is black";
    label->setColor(QColor(0, 255, 0));
    EXPECT_EQ(label->value(QStringLiteral("colorRGB")), basis::Value(65280));
    EXPECT_EQ(
        label->toTagHistoryEntryDictionary(),
        (basis::Value::Dictionary{
            {QStringLiteral("Work"), basis::Value::Dictionary{{QStringLiteral("color"), 65280}}}}));

    label->setTypeInt(2);
    ASSERT_TRUE(f.context->save());
    label->setTypeInt(2);
    EXPECT_FALSE(label->hasChanges()) << "the same type writes nothing";

    const LabelWrapper wrapper = label->toWrapper();
    EXPECT_EQ(wrapper.remoteID, QString());
    const LabelWrapper back = LabelWrapper::fromDictionary(wrapper.toDictionary());
    EXPECT_EQ(back.toDictionary(), wrapper.toDictionary());
  });
}

TEST(LabelRecord, DictionaryIntegers) {
  const QString key = QStringLiteral("colorRGB");
  const struct {
    basis::Value value;
    long long expected;
    const char* what;
  } rows[] = {
      {QStringLiteral(" 16711680 "), 16711680, "digits with blanks around"},
      {QStringLiteral("abc"), 0, "no digits"},
      {QStringLiteral("12abc"), 0, "trailing letters"},
      {QStringLiteral("+7"), 7, "a leading plus"},
      {QStringLiteral("-3"), -3, "a leading minus"},
      {QStringLiteral("99999999999999999999"), 0, "beyond 64 bits"},
      {3.9, 3, "a real cut toward zero"},
      {-3.9, -3, "a negative real cut toward zero"},
      {basis::Value(), 0, "missing"},
      {basis::Value::Array{}, 0, "another kind"},
  };
  for (const auto& row : rows) {
    basis::Value::Dictionary d;
    if (!row.value.isNull()) d.insert(key, row.value);
    EXPECT_EQ(LabelWrapper::fromDictionary(d).colorRGB, row.expected) << row.what;
  }
  const auto named = LabelWrapper::fromDictionary({{QStringLiteral("name"), 5}});
  EXPECT_EQ(named.name, QString()) << "a number is no name";
}

TEST(LabelRecord, WrappersAreOnePerName) {
  const LabelWrapper a(QStringLiteral("Caf\u00e9"), QStringLiteral("1"), 2, 0, 0, 0);
  const LabelWrapper b(QStringLiteral("Cafe\u0301"), QStringLiteral("2"), 0, 255, 1, 1);
  EXPECT_EQ(a, b) << "canonically equivalent names";
  EXPECT_EQ(qHash(a), qHash(b));
  EXPECT_NE(a, LabelWrapper(QStringLiteral("Cafe"), QStringLiteral("1"), 2, 0, 0, 0));
  LabelWrapper changed = b;
  changed.colorRGB = 0;
  EXPECT_EQ(changed.color(), QColor(0, 0, 255)) << "the colour is made once";
}
