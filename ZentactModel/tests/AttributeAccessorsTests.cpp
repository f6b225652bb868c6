#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "basis/archive/KeyedArchiver.h"
#include "predicate/Predicate.h"

#include <gtest/gtest.h>

using namespace zentact;
using basis::Value;

namespace {

// One entity with an attribute of each stored kind the accessors write.
class AttributeFixture : public ::testing::Test {
protected:
  void SetUp() override {
    model_ = store::Model::fromJson(R"({"name":"T","entities":[{"name":"R","attributes":[
      {"name":"flag","type":"bool"},{"name":"count","type":"integer64"},
      {"name":"ratio","type":"double"},{"name":"when","type":"date"},
      {"name":"text","type":"string"},{"name":"blob","type":"binary"}]}]})");
    object_ = store::ManagedObject::create(model_->entity(QStringLiteral("R")));
  }
  store::ModelPtr model_;
  store::ManagedObjectPtr object_;
};

const QString kText = QStringLiteral("text");
const QString kBlob = QStringLiteral("blob");
const QString kRatio = QStringLiteral("ratio");

} // namespace

TEST_F(AttributeFixture, NumbersOpacityAndDates) {
  EXPECT_FALSE(boolValueForKey(*object_, QStringLiteral("flag")));
  setBoolValue(*object_, true, QStringLiteral("flag"));
  EXPECT_TRUE(boolValueForKey(*object_, QStringLiteral("flag")));
  setIntegerValue(*object_, -7, QStringLiteral("count"));
  EXPECT_EQ(integerValueForKey(*object_, QStringLiteral("count")), -7);
  EXPECT_EQ(opacityValueForKey(*object_, kRatio), 1.0) << "none is opaque";
  setOpacityValue(*object_, 0.5, kRatio);
  EXPECT_EQ(object_->value(kRatio), Value(0.5));
  for (double opaque : {0.0, 1.0, 1.5}) {
    setOpacityValue(*object_, opaque, kRatio);
    EXPECT_TRUE(object_->value(kRatio).isNull());
    EXPECT_EQ(opacityValueForKey(*object_, kRatio), 1.0);
  }
  setDateValue(*object_, basis::Date(10.9), QStringLiteral("when"));
  EXPECT_EQ(object_->value(QStringLiteral("when")), Value(basis::Date(10)));
  setDateValue(*object_, basis::Date(-1.9), QStringLiteral("when"));
  EXPECT_EQ(object_->value(QStringLiteral("when")), Value(basis::Date(-1)));
}

TEST_F(AttributeFixture, TextFormsOfDictionariesAndLists) {
  setDictionaryValue(*object_, QMap<QString, QString>{}, kText);
  EXPECT_TRUE(object_->value(kText).isNull());
  const QMap<QString, QString> address{
      {QStringLiteral("street"), QStringLiteral("1 \"Main\" St\nBox 2")},
      {QStringLiteral("city"), QStringLiteral("Bern")}};
  setDictionaryValue(*object_, address, kText);
  EXPECT_EQ(dictionaryValueForKey(*object_, kText), address);
  object_->setValue(kText, QStringLiteral("not = a strings file"));
  EXPECT_FALSE(dictionaryValueForKey(*object_, kText));
  setStringListValue(*object_,
                     QStringList{QStringLiteral("Acme"), QString(), QStringLiteral("Lab")}, kText);
  EXPECT_EQ(stringListValueForKey(*object_, kText, QStringLiteral(", ")),
            QStringLiteral("Acme, , Lab"));
  setStringListValue(*object_, QStringList{QString()}, kText);
  EXPECT_TRUE(object_->value(kText).isNull());
}

TEST_F(AttributeFixture, ArchivesReadOnlyWithTheAllowedClasses) {
  setArchivedValue(*object_, Value(Value::Array()), kBlob);
  EXPECT_TRUE(object_->value(kBlob).isNull());
  setArchivedValue(*object_, Value(QString()), kBlob);
  EXPECT_TRUE(unarchivedValueForKey(*object_, kBlob).isNull());
  const Value tags(Value::Array{QStringLiteral("family"), QStringLiteral("work")});
  setArchivedValue(*object_, tags, kBlob);
  EXPECT_EQ(unarchivedValueForKey(*object_, kBlob), tags);

  const auto predicate = predicate::Predicate::withFormat(QStringLiteral("lastName == 'Lovelace'"));
  setArchivedObject(*object_, predicate, kBlob);
  const auto back = unarchivedObjectForKey<predicate::Predicate>(*object_, kBlob);
  ASSERT_TRUE(back);
  basis::Value::Dictionary card{{QStringLiteral("lastName"), QStringLiteral("Lovelace")}};
  EXPECT_TRUE(back->evaluate(basis::KeyValue(basis::Value(card)))) << "evaluable at once";

  // A class outside the allowed set reads as none, never through an unrestricted reader.
  struct Foreign {};
  basis::ArchiveRegistry::shared().registerClass<Foreign>(
      QStringLiteral("ForeignClass"), {}, [](const Foreign&, basis::KeyedArchiver&) {},
      [](basis::KeyedUnarchiver&) { return std::make_shared<Foreign>(); });
  object_->setValue(kBlob, basis::KeyedArchiver::archivedData(std::make_shared<Foreign>()));
  basis::Error error;
  EXPECT_FALSE(
      secureModelValueFromArchive<Foreign>(object_->value(kBlob).toData().value(), &error));
  EXPECT_FALSE(unarchivedObjectForKey<Foreign>(*object_, kBlob));
  object_->setValue(kBlob, QByteArray("garbage"));
  EXPECT_TRUE(unarchivedValueForKey(*object_, kBlob).isNull());
}

TEST_F(AttributeFixture, MaskedAndEncryptedTexts) {
  const QByteArray data("any bytes \x01\x02");
  EXPECT_EQ(maskedData(maskedData(data)), data);
  EXPECT_EQ(maskedData(data).size(), data.size());
  EXPECT_NE(maskedData(data), data);
  setMaskedStringValue(*object_, QString(), kBlob);
  EXPECT_TRUE(object_->value(kBlob).isNull());
  setMaskedStringValue(*object_, QStringLiteral("login@host"), kBlob);
  EXPECT_EQ(unmaskedStringValueForKey(*object_, kBlob), QStringLiteral("login@host"));

  setEncryptedStringValue(*object_, QStringLiteral("x"), kBlob);
  EXPECT_EQ(object_->value(kBlob).toData()->size(), 16);
  EXPECT_EQ(decryptedStringValue(*object_, kBlob), QStringLiteral("x"));
  setEncryptedStringValue(*object_, QString(16, QLatin1Char('p')), kBlob);
  EXPECT_EQ(object_->value(kBlob).toData()->size(), 32);
  EXPECT_FALSE(decryptedData(*object_->value(kBlob).toData(), QByteArray("another password")));
  // Stores written with the default password keep reading.
  EXPECT_EQ(decryptedData(*encryptedData("secret", "wR#4!7%km"), "wR#4!7%km"),
            QByteArray("secret"));
}
