#include "ZentactModel/Shared/Utilities/DateHelpers.h"
#include "ZentactModel/Shared/Utilities/ModelTypeString.h"
#include "ZentactModel/Shared/Utilities/ObjectAssociation.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"
#include "ZentactModel/Shared/Utilities/ValueEquality.h"
#include "ZentactModel/Shared/Utilities/Weekday.h"
#include "basis/testing/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace zentact;
using basis::Value;

TEST(ValueEquality, DeepRulesAndMissingValues) {
  struct Row {
    Value a, b;
    bool equal;
    const char* proves;
  };
  const Row rows[] = {
      {Value(), Value(QString()), false, "none is not the empty text for valuesEqual"},
      {Value(1), Value(1.0), true, "numbers by value"},
      {Value(QStringLiteral("a")), Value(1), false, "a string never equals a non-string"},
      {Value(Value::Array{1, 2}), Value(Value::Array{1.0, 2}), true, "elements by value"},
      {Value(Value::Dictionary{{"k", 1}}), Value(Value::Dictionary{{"k", 1.0}}), true,
       "dict values"},
      {Value(), Value(), true, "both none"},
  };
  for (const auto& row : rows) EXPECT_EQ(valuesEqual(row.a, row.b), row.equal) << row.proves;
  EXPECT_TRUE(stringsEqual(QString(), QStringLiteral("")));
  EXPECT_TRUE(arraysEqual(Value(), Value(Value::Array())));
  EXPECT_FALSE(dictionariesEqual(Value(), Value(Value::Dictionary())));
  EXPECT_TRUE(dictionariesEqual(Value(), Value()));
  EXPECT_TRUE(stringsEqualCaseInsensitive(QStringLiteral("abc"), QStringLiteral("ABC")));
  EXPECT_FALSE(stringsEqualCaseInsensitive(QStringLiteral("a"), QStringLiteral("ab")));
  EXPECT_TRUE(attributedStringsEqual(std::nullopt, basis::AttributedString()));
}

TEST(ValueEquality, IgnoredKeysOnlyAtTheTop) {
  const Value a(
      Value::Dictionary{{"k", 1}, {"skip", 1}, {"inner", Value::Dictionary{{"skip", 1}}}});
  const Value b(
      Value::Dictionary{{"k", 1}, {"skip", 2}, {"inner", Value::Dictionary{{"skip", 1}}}});
  const Value c(
      Value::Dictionary{{"k", 1}, {"skip", 2}, {"inner", Value::Dictionary{{"skip", 2}}}});
  const QSet<QString> ignored{QStringLiteral("skip")};
  EXPECT_TRUE(dictionariesEqualIgnoringKeys(a, b, ignored));
  EXPECT_FALSE(dictionariesEqualIgnoringKeys(a, c, ignored)) << "nested keys are compared";
  EXPECT_FALSE(dictionariesEqualIgnoringKeys(a, Value(Value::Dictionary{{"skip", 1}}), ignored))
      << "a key missing from one side";
  EXPECT_TRUE(hexColorStringEqual(QStringLiteral("#aabbcc"), QStringLiteral("#AABBCC80")));
  EXPECT_FALSE(hexColorStringEqual(QStringLiteral("#aabbcc8"), QStringLiteral("#aabbcc80")));
  const auto x = std::make_shared<QString>(QStringLiteral("x"));
  const auto y = std::make_shared<QString>(QStringLiteral("x"));
  EXPECT_FALSE(arraysIdentical<QString>({x}, {y})) << "identity, not equality";
  EXPECT_TRUE(arraysIdentical<QString>({x, x, y}, {y, y, x}));
  const QString uuid = generateUUID();
  EXPECT_EQ(uuid.size(), 36);
  EXPECT_EQ(uuid, uuid.toUpper());
}

TEST(StringLists, TrailingEmptiesDroppedMiddleOnesKept) {
  const QStringList five{QStringLiteral("a"), QString(), QStringLiteral("b"), QString(), QString()};
  const auto stored = stringListFromArray(five);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, QStringLiteral("a|&||&|b"));
  EXPECT_EQ(arrayFromStringList(*stored),
            (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
  EXPECT_FALSE(stringListFromArray({QString(), QString()}));
  EXPECT_FALSE(stringListEntryAtIndex(arrayFromStringList(*stored), 1));
  EXPECT_FALSE(stringListEntryAtIndex(arrayFromStringList(*stored), 9));
  EXPECT_EQ(arrayFromStringList(QString()), QStringList{QString()});
  EXPECT_EQ(stringListSeparatedByString(*stored, QStringLiteral(", ")), QStringLiteral("a, , b"));
  EXPECT_EQ(stringRepresentationOfIndexSet({5, 1, 3}), QStringLiteral("1,3,5"));
  EXPECT_TRUE(subarrayFromIndex(five, 7).isEmpty());
}

TEST(StringLists, Base64AndTerminatedData) {
  const QString folder = basis::testing::makeTempDir();
  const auto write = [&](const QString& name, qsizetype size) {
    QFile file(folder + QLatin1Char('/') + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    return file.fileName();
  };
  EXPECT_TRUE(dataWithBase64EncodingOfFile(write(QStringLiteral("limit"), 1000000)));
  EXPECT_FALSE(dataWithBase64EncodingOfFile(write(QStringLiteral("over"), 1000001)));
  EXPECT_FALSE(dataWithBase64EncodingOfFile(std::nullopt));
  EXPECT_FALSE(dataFromBase64Decoding(QByteArray("YW Jj")));
  EXPECT_EQ(dataFromBase64Decoding(QByteArray("YWJj")), QByteArray("abc"));
  EXPECT_EQ(nullTerminatedData(QByteArray()), QByteArray());
  EXPECT_EQ(nullTerminatedData(QByteArray("a\0", 2)), QByteArray("a\0", 2));
  EXPECT_EQ(nullTerminatedData(QByteArray("a")), QByteArray("a\0", 2));
  EXPECT_EQ(rgbIntFromColor(QColor::fromRgbF(1, 0, 0)), 0xFF0000u);
  EXPECT_EQ(rgbIntFromColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f)), 0x7F7F7Fu);
}

TEST(ModelTypeString, NamesMatchTheirEnumerations) {
  EXPECT_FALSE(sharedModelTypeFromRawValue(QStringLiteral("Contact")));
  EXPECT_EQ(contactModelTypeFromRawValue(QStringLiteral("Contact")), ContactModelType::Contact);
  EXPECT_FALSE(sharedModelTypeFromRawValue(QStringLiteral("commonData")));
  EXPECT_FALSE(sharedModelTypeFromRawValue(QStringLiteral(" CommonData")));
  EXPECT_EQ(ModelTypeString::ServiceAutomation(), rawValue(SharedModelType::ServiceAutomation));
  EXPECT_EQ(ModelTypeString::ContactAttachmentExtra(),
            rawValue(ContactModelType::ContactAttachmentExtra));
  EXPECT_EQ(sharedModelTypeFromRawValue(QStringLiteral("Label")), SharedModelType::Label);
}

TEST(ObjectAssociation, TypedValuesPerAssociationAndObjectLifetime) {
  auto object = std::make_shared<int>(1);
  ObjectAssociation<QString> first, second;
  EXPECT_FALSE(first.get(object));
  first.set(object, std::make_shared<QString>(QStringLiteral("a")));
  second.set(object, std::make_shared<QString>(QStringLiteral("b")));
  EXPECT_EQ(*first.get(object), QStringLiteral("a"));
  EXPECT_EQ(*second.get(object), QStringLiteral("b"));
  first.set(object, nullptr);
  EXPECT_FALSE(first.get(object));
  // A weakly attached value goes when its owners do; a copy is independent.
  ObjectAssociation<QString> weak(AssociationPolicy::assign), copy(AssociationPolicy::copy);
  auto value = std::make_shared<QString>(QStringLiteral("v"));
  weak.set(object, value);
  copy.set(object, value);
  *value = QStringLiteral("changed");
  EXPECT_EQ(*copy.get(object), QStringLiteral("v"));
  value.reset();
  EXPECT_FALSE(weak.get(object));
  // A new object never sees the values of a dead one.
  object.reset();
  auto other = std::make_shared<int>(2);
  EXPECT_FALSE(second.get(other));
}

TEST(Weekday, NumbersAndNames) {
  EXPECT_FALSE(weekdayFromRawValue(7));
  EXPECT_FALSE(weekdayFromRawValue(-1));
  EXPECT_EQ(weekdayFromRawValue(0), Weekday::sunday);
  basis::Calendar calendar;
  calendar.setLocale(basis::Locale(QStringLiteral("en_US")));
  EXPECT_EQ(weekdayName(Weekday::sunday, calendar), QStringLiteral("Sunday"));
  EXPECT_EQ(kAllWeekdays.size(), 7u);
}

TEST(DateHelpers, WireTextsTruncationAndCounts) {
  const basis::Date date(12345.678901);
  EXPECT_NEAR(dateWithNetworkString(networkString(date))->secondsSinceReferenceDate(), 12345.678901,
              1e-6);
  EXPECT_FALSE(dateWithNetworkString(std::nullopt));
  EXPECT_EQ(dateWithNetworkString(QStringLiteral("x12")), basis::Date(0));
  EXPECT_FALSE(isNewerThan(date, std::nullopt));
  EXPECT_TRUE(isNewerOrEqualTo(date, std::nullopt));
  EXPECT_FALSE(isNewerThan(date, date));
  EXPECT_TRUE(isNewerOrEqualTo(date, date));
  EXPECT_EQ(truncatedDate(basis::Date(0.9)), basis::Date(0));
  EXPECT_EQ(truncatedDate(basis::Date(-0.9)), basis::Date(0));
  const QString rfc = rfc3339String(basis::Date(0.25));
  EXPECT_EQ(rfc, QStringLiteral("2001-01-01T00:00:00.250Z"));
  EXPECT_EQ(dateWithISO8601String(rfc), basis::Date(0.25));
  EXPECT_EQ(rfc3339StringForTimezone(basis::Date(0), basis::TimeZone::utc()),
            QStringLiteral("2001-01-01T00:00:00"));
  basis::Calendar utc;
  utc.setTimeZone(basis::TimeZone::utc());
  const basis::Date tenAM(10 * 3600);
  EXPECT_EQ(daysFromDate(utc, tenAM, tenAM.addingTimeInterval(3 * 86400 - 3600)), 2);
  EXPECT_EQ(daysFromDate(utc, std::nullopt, tenAM), -1);
  // Backwards: one less than the plain difference.
  EXPECT_EQ(daysFromDate(utc, basis::Date(86400 + 12 * 3600), basis::Date(10 * 3600)), -2);
  basis::DateComponents c;
  c.month = 3;
  c.day = 5;
  c.year = 2024;
  c.hour = 7;
  c.minute = 4;
  c.second = 9;
  EXPECT_EQ(componentsDescription(c), QStringLiteral("3/5/2024 07:04:09"));
}

TEST(DateHelpers, YearlessShortDatesAndAllDayValues) {
  basis::Calendar calendar;
  calendar.setLocale(basis::Locale(QStringLiteral("en_US")));
  calendar.setTimeZone(basis::TimeZone::utc());
  const auto full = componentsFromString(calendar, QStringLiteral("3/5/24"));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->month, 3);
  EXPECT_TRUE(full->year.has_value());
  const auto yearless = componentsFromString(calendar, QStringLiteral("2/29"));
  ASSERT_TRUE(yearless);
  EXPECT_EQ(yearless->month, 2);
  EXPECT_EQ(yearless->day, 29);
  EXPECT_FALSE(yearless->year);
  std::optional<basis::Date> placed;
  const QString text = stringFromComponents(calendar, *yearless, false, &placed);
  EXPECT_TRUE(placed);
  EXPECT_FALSE(text.contains(QStringLiteral("1604"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("29"))) << text.toStdString();
  const DXCalendarDate allDay = normalizedDateWithAllDay(basis::Date(86400 * 10), true);
  const basis::DateComponents trimmed = componentsOmmitingTimeIfAllDay(allDay);
  EXPECT_FALSE(trimmed.hour);
  EXPECT_TRUE(trimmed.day);
}

TEST(Weekday, JsonIsTheBareNumber) {
  EXPECT_EQ(basis::encodeJsonBytes(QList<Weekday>{Weekday::saturday}), QByteArray("[6]"));
  EXPECT_EQ(basis::decodeJsonBytes<QList<Weekday>>("[6]"), QList<Weekday>{Weekday::saturday});
  EXPECT_THROW(basis::decodeJsonBytes<QList<Weekday>>("[9]"), basis::CodingException);
}

TEST(DateHelpers, WeekendDaysOfTheCalendar) {
  basis::Calendar calendar;
  calendar.setLocale(basis::Locale(QStringLiteral("en_US")));
  QList<int> days = weekendDays(calendar);
  std::sort(days.begin(), days.end());
  EXPECT_EQ(days, (QList<int>{1, 7}));
}
