// The object model and the typed values: lookups, kinds, default types, the VALUE
// parameter, and each value class read from and written back to value text.
#include "Vcardine/VCard.h"
#include "Vcardine/VCardDateFormatter.h"
#include "Vcardine/values/VCardDateTimeValue.h"
#include "Vcardine/values/VCardMultiValue.h"
#include "Vcardine/values/VCardStructuredValues.h"
#include "Vcardine/values/VCardTextValue.h"

#include "TestPrinting.h"

#include "basis/time/TimeZone.h"

#include <gtest/gtest.h>

using namespace zentact::vcard;

namespace {

std::shared_ptr<VCardProperty> parsed(const QString& line, int version = 3) {
  VCardDateFormatter f;
  auto p = std::make_shared<VCardProperty>();
  if (!p->parse(line, version, f)) return nullptr;
  return p;
}

QString valueText(const VCardValue& v, int version) {
  QString out;
  VCardDateFormatter f;
  v.generate(out, version, f);
  return out;
}

} // namespace

TEST(VCardModel, PropertyLookupIgnoresCase) {
  VCard card;
  card.addProperty(VCardProperty::propertyWithTextValue(u"email"_qs, u"a@b.c"_qs));
  card.addProperty(nullptr);
  auto a = card.propertiesWithName(u"EMAIL"_qs), b = card.propertiesWithName(u"Email"_qs);
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->size(), 1);
  EXPECT_TRUE(card.propertyDict().contains(u"EMAIL"_qs));
  EXPECT_FALSE(card.propertiesWithName(u"EMAIL"_qs, QString()));
  EXPECT_TRUE(card.removePropertiesWithName(u"eMail"_qs));
  EXPECT_FALSE(card.removePropertiesWithName(u"EMAIL"_qs));

  auto grouped = VCardProperty::propertyWithTextValue(u"EMAIL"_qs, u"x"_qs);
  grouped->setGroup(u"item1"_qs);
  card.addProperty(grouped);
  card.addProperty(VCardProperty::propertyWithTextValue(u"EMAIL"_qs, u"y"_qs));
  EXPECT_EQ(card.propertiesWithName(u"email"_qs, u"ITEM1"_qs)->size(), 1);
}

TEST(VCardModel, VersionKindAndRev) {
  VCard card;
  EXPECT_EQ(card.version(), 0);
  EXPECT_EQ(card.kind(), VCardKindIndividual);
  card.addProperty(VCardProperty::propertyForVersion(2));
  EXPECT_EQ(card.version(), 2);
  EXPECT_EQ(VCardProperty::propertyForVersion(4)->versionValue(), 4);

  struct Row {
    const char* name;
    const char* text;
    VCardKind expected;
  } rows[] = {{"X-ADDRESSBOOKSERVER-KIND", "group", VCardKindGroup},
              {"KIND", "Group", VCardKindGroup},
              {"KIND", "team", VCardKindUnknown},
              {"KIND", "org", VCardKindOrg}};
  for (const auto& r : rows) {
    VCard c;
    c.addProperty(VCardProperty::propertyWithTextValue(QString::fromLatin1(r.name),
                                                       QString::fromLatin1(r.text)));
    EXPECT_EQ(c.kind(), r.expected) << r.name << ":" << r.text;
  }

  for (long bad : {1L, 5L}) {
    try {
      VCardProperty::propertyForVersion(bad);
      ADD_FAILURE() << "version " << bad << " accepted";
    } catch (const VCardInvalidArgument& e) {
      EXPECT_EQ(e.message(), QStringLiteral("vCard: invalid version: %1").arg(bad));
    }
  }

  auto rev = parsed(u"REV:2020-01-02T03:04:05Z"_qs);
  ASSERT_TRUE(rev);
  card.addProperty(rev);
  EXPECT_TRUE(card.hasRev());
  ASSERT_TRUE(card.rev());
  EXPECT_EQ(card.rev()->unixTime(), 1577934245.0);
}

TEST(VCardModel, RevisionInstants) {
  // A floating time is wall-clock time in the default zone; a time with a zone is not.
  basis::TimeZone::setDefaultZone(*basis::TimeZone::withIdentifier(u"America/New_York"_qs));
  struct Row {
    const char* line;
    std::optional<double> unixTime;
    const char* proves;
  } rows[] = {
      {"REV:2024-01-01T12:00:00", 1704128400.0, "floating: noon in New York is 17:00 UTC"},
      {"REV:2024-07-01T12:00:00", 1719849600.0, "floating in summer time: 16:00 UTC"},
      {"REV:2024-01-01T12:00:00Z", 1704110400.0, "UTC"},
      {"REV:2024-01-01T12:00:00+02:00", 1704103200.0, "a fixed offset"},
      {"REV:2023-02-29T12:00:00Z", std::nullopt, "no 29 February in 2023"},
      {"REV:2024-02-29T12:00:00Z", 1709208000.0, "but in 2024"},
  };
  for (const Row& row : rows) {
    VCard card;
    card.addProperty(parsed(QString::fromLatin1(row.line)));
    const auto rev = card.rev();
    ASSERT_EQ(rev.has_value(), row.unixTime.has_value()) << row.proves;
    if (rev) EXPECT_EQ(rev->unixTime(), *row.unixTime) << row.proves;
  }
  basis::TimeZone::resetDefaultZone();
}

TEST(VCardModel, DefaultTypesAndValueParameter) {
  auto photo = VCardProperty::propertyWithTextValue(u"PHOTO"_qs, u"x"_qs);
  for (int v : {0, 2, 3}) EXPECT_EQ(photo->defaultTypeForVersion(v), u"BINARY"_qs);
  EXPECT_EQ(photo->defaultTypeForVersion(4), u"uri"_qs);
  auto geo = VCardProperty::propertyWithTextValue(u"geo"_qs, u"x"_qs);
  EXPECT_EQ(geo->defaultTypeForVersion(3), u"Geo3.0"_qs);
  EXPECT_EQ(geo->defaultTypeForVersion(4), u"uri"_qs);
  EXPECT_EQ(VCardProperty::propertyWithTextValue(u"X-FOO"_qs, u"x"_qs)->defaultTypeForVersion(4),
            u"text"_qs);

  auto uriPhoto = VCardProperty::propertyWithName(
      u"PHOTO"_qs, VCardURIValue::valueWithText(u"http://x/y.jpg"_qs));
  uriPhoto->addValueParameterIfNecessaryForVersion(3);
  EXPECT_EQ(uriPhoto->valueOfParameterWithName(u"VALUE"_qs), u"uri"_qs);
  uriPhoto->addValueParameterIfNecessaryForVersion(4);
  EXPECT_FALSE(uriPhoto->parameterWithName(u"VALUE"_qs));

  auto adr = VCardProperty::propertyWithName(u"ADR"_qs, std::make_shared<VCardAddressValue>());
  adr->addParameter(VCardParameter::parameterWithName(u"VALUE"_qs, u"text"_qs));
  adr->addValueParameterIfNecessaryForVersion(3);
  EXPECT_FALSE(adr->parameterWithName(u"VALUE"_qs));

  auto bday =
      VCardProperty::propertyWithName(u"BDAY"_qs, VCardDateTimeValue::valueWithType(u"date"_qs));
  bday->addValueParameterIfNecessaryForVersion(4);
  EXPECT_FALSE(bday->parameterWithName(u"VALUE"_qs));
}

TEST(VCardModel, ParametersMergeByName) {
  auto tel = VCardProperty::propertyWithTextValue(u"TEL"_qs, u"1"_qs);
  tel->addParameter(VCardParameter::parameterWithName(u"type"_qs, u"voice"_qs));
  tel->addParameter(VCardParameter::parameterWithName(u"TYPE"_qs, u"home"_qs));
  tel->addParameter(VCardParameter::parameterWithName(u"X-B"_qs, u"1"_qs));
  tel->addParameter(VCardParameter::parameterWithName(u"X-A"_qs, u"2"_qs));
  EXPECT_EQ(tel->parameterDict().size(), 3);
  EXPECT_EQ(tel->parameterWithName(u"type"_qs)->values(), (QStringList{u"voice"_qs, u"home"_qs}));
  ASSERT_EQ(tel->xParameters().size(), 2);
  EXPECT_EQ(tel->xParameters().first()->name(), u"X-A"_qs);

  auto boolean = VCardValue::valueWithType(u"boolean"_qs);
  ASSERT_TRUE(std::dynamic_pointer_cast<VCardXValue>(boolean));
  EXPECT_EQ(boolean->type(), u"boolean"_qs);
  EXPECT_TRUE(
      std::dynamic_pointer_cast<VCardDateTimeValue>(VCardValue::valueWithType(u"DATE-TIME"_qs)));

  // Every value-type name in another case gives its class, which names its type back.
  const std::pair<QString, QString> names[] = {{u"TEXT"_qs, u"text"_qs},
                                               {u"binary"_qs, u"text"_qs},
                                               {u"URI"_qs, u"uri"_qs},
                                               {u"address"_qs, u"Address"_qs},
                                               {u"TimeStamp"_qs, u"timestamp"_qs},
                                               {u"n"_qs, u"N"_qs},
                                               {u"UTC-OFFSET"_qs, u"utc-offset"_qs},
                                               {u"gender"_qs, u"Gender"_qs},
                                               {u"ORG"_qs, u"Org"_qs},
                                               {u"geo3.0"_qs, u"Geo3.0"_qs},
                                               {u"texts"_qs, u"texts"_qs}};
  for (const auto& [name, type] : names)
    EXPECT_EQ(VCardValue::valueWithType(name)->type(), type) << name.toStdString();
  EXPECT_TRUE(std::dynamic_pointer_cast<VCardCustomValue>(
      VCardValue::valueWithType(u"CUSTOM"_qs))); // no type name
}

TEST(VCardValues, StructuredValuesReadAndWriteBack) {
  struct Row {
    QString line;
    int version;
    QString written;
    const char* proves;
  } rows[] = {
      {u"N:Doe;John;;;"_qs, 3, u"Doe;John;;;"_qs, "a name is written back the same"},
      {u"N:Doe\\,Jr;John"_qs, 3, u"Doe\\,Jr;John;;;"_qs,
       "an escaped comma stays inside the family name"},
      {u"ADR:;;a,b;c;d;e;f;g;h"_qs, 3, u";;a,b;c;d;e;f"_qs,
       "nine components keep seven; a,b is two street texts"},
      {u"ADR:"_qs, 3, u";;;;;;"_qs, "an empty address is six semicolons"},
      {u"ORG:Acme;;Sales"_qs, 3, u"Acme;;Sales"_qs, "empty organisation parts are kept"},
      {u"CATEGORIES:a , b,c\\,d"_qs, 3, u"a,b,c\\,d"_qs,
       "blanks around commas go; an escaped comma stays"},
      {u"GENDER:M;manly"_qs, 4, u"M;manly"_qs, "sex and identity"},
      {u"GEO:37.386013,-122.082932"_qs, 3, u"37.386013;-122.082932"_qs, "a comma also separates"},
      {u"X-CUSTOM:Label-=+=-Value"_qs, 3, u"Label-=+=-Value"_qs, "label and value"},
      {u"TZ:-5"_qs, 3, u"-05:00"_qs, "a bare hour offset"},
      {u"TZ;VALUE=utc-offset:+05:30"_qs, 4, u"+0530"_qs, "4.0 writes offsets without a colon"},
      {u"TZ:Europe/Berlin"_qs, 3, u"Europe/Berlin"_qs, "a zone name in 3.0 stays text"},
      {u"BDAY:--0412"_qs, 4, u"--0412"_qs, "a birthday without year"},
      {u"BDAY:1985-04-12"_qs, 2, u"19850412"_qs, "2.1 writes basic dates"},
      {u"BDAY:19850412"_qs, 3, u"1985-04-12"_qs, "3.0 writes extended dates"},
      {u"BDAY;VALUE=text:circa 1800"_qs, 4, u"circa 1800"_qs, "VALUE=text reads a text"},
      {u"BDAY:T1030"_qs, 4, u"T1030"_qs, "a date-and-or-time holding a time keeps its T"},
      {u"X-ABDate:---12"_qs, 4, u"---12"_qs, "a day alone"},
      {u"REV:19850412T103000Z"_qs, 3, u"1985-04-12T10:30:00Z"_qs, "UTC stays Z"},
      {u"REV:1985-04-12 10:30:00+05:30"_qs, 3, u"1985-04-12T10:30:00+05:30"_qs,
       "a space works like T"},
      {u"REV:1985-04-12T10:30:00+05:30"_qs, 4, u"19850412T103000+0530"_qs,
       "4.0 offsets without colon"},
      {u"REV:1985-04-12T10:30:00-00:00"_qs, 3, u"1985-04-12T10:30:00Z"_qs,
       "a zero offset reads Z in 3.0"},
  };
  for (const auto& r : rows) {
    auto p = parsed(r.line, r.version);
    ASSERT_TRUE(p) << r.proves;
    EXPECT_EQ(valueText(*p->value(), r.version), r.written) << r.proves;
  }
}

TEST(VCardValues, AccessorsOfParsedValues) {
  auto n = std::dynamic_pointer_cast<VCardNValue>(parsed(u"N:Doe;John;;;"_qs)->value());
  EXPECT_EQ(n->last(), QStringList{u"Doe"_qs});
  EXPECT_EQ(n->first(), QStringList{u"John"_qs});
  EXPECT_FALSE(n->isEmpty());
  EXPECT_TRUE(VCardNValue().isEmpty());

  auto gender = std::dynamic_pointer_cast<VCardGenderValue>(parsed(u"GENDER:F"_qs)->value());
  EXPECT_EQ(gender->sex(), u"F"_qs);
  EXPECT_TRUE(gender->identity().isNull());

  auto geo = std::make_shared<VCardGeoValue>();
  VCardDateFormatter f;
  EXPECT_FALSE(geo->parse(u"37.386013"_qs, 3, f));
  geo->setLatitude(1.5);
  geo->setLongitude(2);
  EXPECT_EQ(valueText(*geo, 4), u"1.500000;2.000000"_qs);

  VCardCustomValue onlyValue;
  onlyValue.setValue(u"v"_qs);
  EXPECT_EQ(valueText(onlyValue, 3), u"v"_qs);

  for (const QString& text : {u"-05:00"_qs, u"-0500"_qs, u"-5"_qs}) {
    VCardUTCOffsetValue o;
    o.parse(text, 3, f);
    EXPECT_EQ(o.offset(), -18000) << text.toStdString();
  }

  auto rejected = VCardDateTimeValue::valueWithType(u"date-time"_qs);
  EXPECT_FALSE(rejected->parse(u"19850412"_qs, 3, f));
  EXPECT_EQ(rejected->comps(), VCardDateComponents());

  auto time = VCardDateTimeValue::valueWithType(u"time"_qs);
  time->parse(u"1030"_qs, 4, f);
  EXPECT_EQ(valueText(*time, 4), u"1030"_qs);

  auto stamp =
      VCardDateTimeValue::valueWithDate(basis::Date::fromUnix(482149800)); // 1985-04-12 10:30:00Z
  EXPECT_EQ(valueText(*stamp, 2), u"19850412T103000Z"_qs);
  EXPECT_EQ(valueText(*stamp, 3), u"1985-04-12T10:30:00Z"_qs);
  EXPECT_FALSE(VCardDateTimeValue::valueWithDate(std::nullopt));
}

TEST(VCardValues, TimeForms) {
  struct Row {
    QString text;
    VCardDateComponents expected;
  } rows[] = {
      {u"103000"_qs, {{}, {}, {}, 10, 30, 0, {}}},
      {u"10:30:00"_qs, {{}, {}, {}, 10, 30, 0, {}}},
      {u"103000Z"_qs, {{}, {}, {}, 10, 30, 0, VCardTimeZone::universal()}},
      {u"1030"_qs, {{}, {}, {}, 10, 30, {}, {}}},
      {u"10"_qs, {{}, {}, {}, 10, {}, {}, {}}},
      {u"-3000"_qs, {{}, {}, {}, {}, 30, 0, {}}},
      {u"--00"_qs, {{}, {}, {}, {}, {}, 0, {}}},
      {u"103000-0500"_qs, {{}, {}, {}, 10, 30, 0, VCardTimeZone::fixed(-18000)}},
      {u"10:30:00+05:30"_qs, {{}, {}, {}, 10, 30, 0, VCardTimeZone::fixed(19800)}},
  };
  for (const auto& r : rows) {
    QStringView t = r.text;
    VCardDateComponents c;
    VCardDateTimeValue::parseTime(t, c);
    EXPECT_EQ(c, r.expected) << r.text.toStdString();
  }
  struct DateRow {
    QString text;
    VCardDateComponents expected;
  } dates[] = {
      {u"19850412"_qs, {1985, 4, 12, {}, {}, {}, {}}},
      {u"1985-04-12"_qs, {1985, 4, 12, {}, {}, {}, {}}},
      {u"1985-04"_qs, {1985, 4, {}, {}, {}, {}, {}}},
      {u"1985"_qs, {1985, {}, {}, {}, {}, {}, {}}},
      {u"--0412"_qs, {{}, 4, 12, {}, {}, {}, {}}},
      {u"---12"_qs, {{}, {}, 12, {}, {}, {}, {}}},
  };
  for (const auto& r : dates) {
    QStringView t = r.text;
    VCardDateComponents c;
    VCardDateTimeValue::parseDate(t, c);
    EXPECT_EQ(c, r.expected) << r.text.toStdString();
  }
}
