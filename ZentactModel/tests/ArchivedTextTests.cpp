#include "Fundex/AttributedStrings/ArchivedText.h"
#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
#include "basis/values/PropertyList.h"

#include <gtest/gtest.h>

using namespace zentact;
using basis::AttributedString;
using basis::Value;

namespace {

// The archived object of the class, found in "$objects".
Value archivedObjectOfClass(const QByteArray& data, const QString& className) {
  const Value archive = basis::readPropertyList(data);
  const Value::Array objects = archive["$objects"].toArray().value_or(Value::Array());
  for (const Value& object : objects) {
    if (!object.isDictionary() || !object.contains(QStringLiteral("$class"))) continue;
    const auto uid = basis::propertyListUid(object["$class"]);
    if (uid && objects.value(qsizetype(*uid))["$classname"] == Value(className)) return object;
  }
  return Value();
}

} // namespace

TEST(ArchivedText, StyledTextRoundTripsInTheSharedShape) {
  AttributedString text(QStringLiteral("Bold plain bold"));
  const Value bold(QStringLiteral("b/15"));
  text.addAttribute(QStringLiteral("NSFont"), bold, {0, 4});
  text.addAttribute(QStringLiteral("NSFont"), bold, {11, 4});
  text.addAttribute(QStringLiteral("NSColor"), QStringLiteral("#FF112233"), {5, 5});
  const QByteArray data = archivedAttributedString(text);
  EXPECT_EQ(unarchivedAttributedString(data), text);
  const Value object = archivedObjectOfClass(data, QStringLiteral("NSAttributedString"));
  ASSERT_TRUE(object.isDictionary());
  EXPECT_TRUE(object.contains(QStringLiteral("NSString")));
  EXPECT_TRUE(object.contains(QStringLiteral("NSAttributeInfo"))) << "several runs";

  const AttributedString plain(QStringLiteral("one run"),
                               {{QStringLiteral("NSLink"), QStringLiteral("x")}});
  const QByteArray single = archivedAttributedString(plain);
  EXPECT_EQ(unarchivedAttributedString(single), plain);
  EXPECT_FALSE(archivedObjectOfClass(single, QStringLiteral("NSAttributedString"))
                   .contains(QStringLiteral("NSAttributeInfo")));
  EXPECT_EQ(unarchivedAttributedString(archivedAttributedString(AttributedString())),
            AttributedString());
  EXPECT_FALSE(unarchivedAttributedString(QByteArray("not an archive")));
}

TEST(ArchivedText, FontsColoursAndParagraphStyles) {
  registerAttributedTextArchiveClasses();
  const auto font = basis::KeyedUnarchiver::unarchivedObject<ArchivedFont>(
      basis::KeyedArchiver::archivedData(
          std::make_shared<ArchivedFont>(ArchivedFont{QStringLiteral("DejaVu Sans Mono/12")})),
      {QStringLiteral("NSFont")});
  ASSERT_TRUE(font);
  EXPECT_EQ(font->storedForm, QStringLiteral("DejaVu Sans Mono/12"));
  const auto color = basis::KeyedUnarchiver::unarchivedObject<ArchivedColor>(
      basis::KeyedArchiver::archivedData(
          std::make_shared<ArchivedColor>(ArchivedColor{QStringLiteral("#80FF0033")})),
      {QStringLiteral("NSColor")});
  ASSERT_TRUE(color);
  EXPECT_EQ(color->argb, QStringLiteral("#80FF0033"));
  const Value dictionary(Value::Dictionary{{QStringLiteral("alignment"), QStringLiteral("center")},
                                           {QStringLiteral("headIndent"), 4.0},
                                           {QStringLiteral("lineSpacing"), 0.0},
                                           {QStringLiteral("lineHeightMultiple"), 1.5}});
  const auto style = basis::KeyedUnarchiver::unarchivedObject<ArchivedParagraphStyle>(
      basis::KeyedArchiver::archivedData(
          std::make_shared<ArchivedParagraphStyle>(ArchivedParagraphStyle{dictionary})),
      {QStringLiteral("NSParagraphStyle")});
  ASSERT_TRUE(style);
  EXPECT_EQ(style->dictionary, dictionary);
}

TEST(ArchivedText, ArchivedTitlesOfRecordsReadBack) {
  const auto model = store::Model::fromJson(
      R"({"name":"T","entities":[{"name":"R","attributes":[{"name":"title","type":"binary"}]}]})");
  auto object = store::ManagedObject::create(model->entity(QStringLiteral("R")));
  const AttributedString title(QStringLiteral("Family"),
                               {{QStringLiteral("NSColor"), QStringLiteral("#FF00FF00")}});
  setArchivedObject(*object, std::make_shared<AttributedString>(title), QStringLiteral("title"));
  const auto back = unarchivedObjectForKey<AttributedString>(*object, QStringLiteral("title"));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, title);
}
