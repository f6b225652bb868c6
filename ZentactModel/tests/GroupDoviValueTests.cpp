#include "ZentactModel/GroupDovi/GroupDoviEnums.h"
#include "ZentactModel/GroupDovi/GroupDoviValue.h"

#include <gtest/gtest.h>

using namespace zentact;
using VT = GroupDoviPlaceholderValueType;

namespace {

GroupDoviFloatingDate date(int y, int m, int d) {
  return *GroupDoviFloatingDate::make(y, m, d);
}
GroupDoviFloatingTime time(int h, int m) {
  return *GroupDoviFloatingTime::make(h, m);
}

} // namespace

TEST(GroupDoviEnums, StrictAndLenientReadsOfStoredValues) {
  EXPECT_FALSE(groupDoviFromRaw<GroupDoviPlaceholderValueType>(9));
  EXPECT_EQ(readPlaceholderValueType(9), VT::text);
  EXPECT_EQ(readPlaceholderValueType(4), VT::dateRange);
  for (qint64 raw : {0, 1, 8, -1, 65538})
    EXPECT_EQ(readRunStatus(raw), GroupDoviRunStatus::failed) << raw;
  EXPECT_FALSE(groupDoviFromRaw<GroupDoviRunStatus>(1));
  EXPECT_EQ(rawValue(GroupDoviRunStatus::dispatching), 2);
  EXPECT_EQ(rawValue(GroupDoviRunStatus::cancelled), 7);
  EXPECT_EQ(readRunStatus(4), GroupDoviRunStatus::partiallyCompleted);
  EXPECT_EQ(readRecipientStatus(7), GroupDoviRecipientStatus::failed);
  EXPECT_EQ(readRecipientStatus(6), GroupDoviRecipientStatus::outcomeUnknown);
  EXPECT_EQ(readDispatchMode(2), GroupDoviDispatchMode::openDrafts);
  EXPECT_EQ(readDispatchMode(1), GroupDoviDispatchMode::sendNow);
  EXPECT_EQ(readDeliveryShape(4), GroupDoviDeliveryShape::personal);
  EXPECT_EQ(readHandoffMethod(3), GroupDoviHandoffMethod::none);
  EXPECT_EQ(readHandoffMethod(2), GroupDoviHandoffMethod::doviTo);
  EXPECT_EQ(readExternalDisposition(3), std::nullopt);
  EXPECT_EQ(readExternalDisposition(std::nullopt), std::nullopt);
  EXPECT_EQ(readExternalDisposition(65536 + 1), GroupDoviExternalHandoffDisposition::notAttempted);
  EXPECT_FALSE(groupDoviFromRaw<GroupDoviMissingValueBehavior>(-1));
  EXPECT_EQ(groupDoviFromRaw<GroupDoviMissingValueBehavior>(2),
            GroupDoviMissingValueBehavior::skipContact);
}

TEST(GroupDoviEnums, DeliveryShapeAndPlacementConvertBothWays) {
  using P = mail::DoridUdodeRecipientPlacement;
  for (P p : {P::to, P::cc, P::bcc}) EXPECT_EQ(recipientPlacement(deliveryShapeSharedIn(p)), p);
  EXPECT_EQ(deliveryShapeSharedIn(P::bcc), GroupDoviDeliveryShape::sharedBcc);
  EXPECT_EQ(recipientPlacement(GroupDoviDeliveryShape::personal), std::nullopt);
}

TEST(GroupDoviValue, DateAndTimeValidation) {
  struct Case {
    int y, m, d;
    bool valid;
  };
  for (const Case& c : {Case{2024, 2, 29, true}, Case{2023, 2, 29, false}, Case{2024, 13, 1, false},
                        Case{2024, 0, 10, false}, Case{2024, 4, 31, false}, Case{0, 1, 1, false},
                        Case{10000, 1, 1, false}, Case{1, 1, 1, true}, Case{9999, 12, 31, true}})
    EXPECT_EQ(GroupDoviFloatingDate::make(c.y, c.m, c.d).has_value(), c.valid)
        << c.y << "-" << c.m << "-" << c.d;
  EXPECT_TRUE(GroupDoviFloatingTime::make(23, 59));
  EXPECT_FALSE(GroupDoviFloatingTime::make(24, 0));
  EXPECT_FALSE(GroupDoviFloatingTime::make(12, 60));
  EXPECT_FALSE(GroupDoviFloatingTime::make(-1, 0));
  EXPECT_TRUE(GroupDoviFloatingDateRange::make(date(2024, 3, 5), date(2024, 3, 5)));
  EXPECT_FALSE(GroupDoviFloatingDateRange::make(date(2024, 3, 5), date(2024, 3, 4)));
}

TEST(GroupDoviValue, TextFormsRoundTrip) {
  const GroupDoviValue values[] = {
      GroupDoviValue(QStringLiteral(" any text ")),
      GroupDoviValue(QString()),
      GroupDoviValue(date(1, 1, 1)),
      GroupDoviValue(time(9, 5)),
      GroupDoviValue(GroupDoviFloatingDateTime{date(2024, 3, 5), time(9, 5)}),
      GroupDoviValue(*GroupDoviFloatingDateRange::make(date(2024, 3, 5), date(2024, 3, 9))),
  };
  const QString texts[] = {
      QStringLiteral(" any text "),       QString(),
      QStringLiteral("0001-01-01"),       QStringLiteral("09:05"),
      QStringLiteral("2024-03-05T09:05"), QStringLiteral("2024-03-05/2024-03-09")};
  for (size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(GroupDoviValueCodec::encode(values[i]), texts[i]);
    EXPECT_EQ(GroupDoviValueCodec::decode(texts[i], values[i].valueType()), values[i]);
  }
}

TEST(GroupDoviValue, DecodeRefusesLooseTexts) {
  struct Case {
    const char16_t* text;
    VT type;
  };
  for (const Case& c :
       {Case{u"2024-3-5", VT::date}, Case{u"2024-03-05 ", VT::date}, Case{u"2024/03/05", VT::date},
        Case{u"2024-02-30", VT::date}, Case{u"2024-03-05", VT::time},
        Case{u"2024-03-05", VT::dateTime}, Case{u"24:00", VT::time}, Case{u"9:05", VT::time},
        Case{u"09:05:00", VT::time}, Case{u"2024-03-05 09:05", VT::dateTime},
        Case{u"2024-03-05T09:05:00", VT::dateTime}, Case{u"2024-03-09/2024-03-05", VT::dateRange},
        Case{u"２０２４-03-05", VT::date}, Case{u"12:3\u0665", VT::time}, Case{u"", VT::date}}) {
    const QString text = QString::fromUtf16(c.text);
    try {
      GroupDoviValueCodec::decode(text, c.type);
      ADD_FAILURE() << text.toStdString();
    } catch (const GroupDoviValueCodecError& error) {
      EXPECT_EQ(error.text(), text);
      EXPECT_EQ(error.type(), c.type);
    }
  }
  EXPECT_EQ(GroupDoviValueCodec::decode(QStringLiteral("2024-03-05"), VT::text),
            GroupDoviValue(QStringLiteral("2024-03-05")));
}

TEST(GroupDoviValue, InstantsInTheZeroOffsetZone) {
  const auto noonMarch5 = basis::Date::fromUnix(1709640000); // 2024-03-05T12:00:00Z
  EXPECT_EQ(GroupDoviValueCodec::utcAnchorDate(GroupDoviValue(date(2024, 3, 5))), noonMarch5);
  EXPECT_EQ(GroupDoviValueCodec::utcAnchorDate(GroupDoviValue(time(1, 30))), basis::Date(5400));
  EXPECT_FALSE(GroupDoviValueCodec::utcAnchorDate(GroupDoviValue(QStringLiteral("x"))));
  EXPECT_FALSE(GroupDoviValueCodec::utcAnchorDate(
      GroupDoviValue(*GroupDoviFloatingDateRange::make(date(2024, 3, 5), date(2024, 3, 6)))));

  const auto lateEvening = noonMarch5.addingTimeInterval(11.5 * 3600); // 23:30Z
  const auto ahead = *basis::TimeZone::forSecondsFromGMT(7200);
  EXPECT_EQ(GroupDoviValueCodec::floatingDateTime(lateEvening, ahead),
            (GroupDoviFloatingDateTime{date(2024, 3, 6), time(1, 30)}));
  const auto withSeconds = basis::Date::fromUnix(1709640000 - 7200 + 15 * 60 + 59); // 10:15:59Z
  EXPECT_EQ(
      GroupDoviValueCodec::floatingDateTime(withSeconds, GroupDoviValueCodec::zeroOffsetZone()),
      (GroupDoviFloatingDateTime{date(2024, 3, 5), time(10, 15)}));
  // The round trip through an instant keeps the value in every zone of the editor.
  const GroupDoviValue value(GroupDoviFloatingDateTime{date(2024, 12, 31), time(23, 59)});
  EXPECT_EQ(GroupDoviValueCodec::floatingDateTime(*GroupDoviValueCodec::utcAnchorDate(value),
                                                  GroupDoviValueCodec::zeroOffsetZone()),
            *value.get<GroupDoviFloatingDateTime>());
}
