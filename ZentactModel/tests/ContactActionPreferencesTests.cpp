#include "RecordTestSupport.h"

#include "ZentactModel/ContactActions/ContactActionOverrides.h"
#include "ZentactModel/Preferences/Preferences.h"
#include "basis/defaults/UserDefaults.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

using D = ContactActionDescriptor;
using Slots = QList<ContactActionSlot>;
using Records = QList<ContactActionOverrideRecord>;
using Choice = ContactActionAppChoice;
using V = std::optional<basis::Value>;

// Matches a record to a card by the card's uid kept as the record's identity; a card
// with an empty uid has no identity.
struct FakeMatching : ContactActionOverrideMatching {
  int lookups = 0;
  int reconciled = 0;
  static QString uidOf(const ContactActionOverrideRecord& r) {
    return r.identity.value(QStringLiteral("uid")).toString();
  }
  std::optional<QUuid> bestMatch(ContactMO& c, const Records& records) override {
    ++lookups;
    for (const auto& r : records)
      if (uidOf(r) == c.uid()) return r.id;
    return std::nullopt;
  }
  std::optional<std::pair<Records, QUuid>> upserting(const ContactActionSlotConfiguration& config,
                                                     ContactMO& c, const Records& records,
                                                     NameOrderType,
                                                     const basis::Date& now) override {
    if (c.uid().isEmpty()) return std::nullopt;
    Records out = removingMatch(c, records);
    ContactActionOverrideRecord record;
    record.id = QUuid::createUuid();
    for (const auto& r : records)
      if (uidOf(r) == c.uid()) record.id = r.id;
    record.identity = QJsonObject{{QStringLiteral("uid"), c.uid()}};
    record.configuration = config;
    record.modifiedAt = now;
    out.append(record);
    return std::make_pair(out, record.id);
  }
  Records removingMatch(ContactMO& c, const Records& records) override {
    Records out = records;
    out.removeIf([&](const auto& r) { return uidOf(r) == c.uid(); });
    return out;
  }
  std::pair<Records, bool> reconcilingPublishedSyncableContacts(
      const QList<std::shared_ptr<SyncableContactMO>>&, const Records& records, bool) override {
    ++reconciled;
    return {records, false};
  }
};

class ContactActionPrefs : public ::testing::Test {
protected:
  void SetUp() override { installContactActionOverrideMatching(matching); }
  void TearDown() override {
    Preferences::restoreDefaultContactActions();
    Preferences::resetAllContactActionOverrides();
    Preferences::setContactActionDefaultCallApp(QString());
    Preferences::setContactActionDefaultMessageApp(QString());
    installContactActionOverrideMatching(nullptr);
  }
  std::shared_ptr<FakeMatching> matching = std::make_shared<FakeMatching>();
  QList<PreferenceChange<Preferences::PreferenceKeys>> changes;
  basis::ObservationToken token =
      Preferences::preferenceDidChange().subscribe([this](const auto& c) { changes.append(c); });
};

D field(int type, QJsonObject scope, const QString& operation) {
  QJsonObject fieldObject{{QStringLiteral("fieldTypeRawValue"), type},
                          {QStringLiteral("labelScope"), scope}};
  return *D::fromJSON(QJsonObject{
      {QStringLiteral("operation"), operation},
      {QStringLiteral("target"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("field")},
                                             {QStringLiteral("field"), fieldObject}}}});
}

} // namespace

TEST_F(ContactActionPrefs, FreshInstallation) {
  EXPECT_TRUE(Preferences::showContactActionsInCardView());
  EXPECT_TRUE(Preferences::showContactActionsInListView());
  EXPECT_TRUE(Preferences::showContactActionsInInfoPanel());
  EXPECT_EQ(Preferences::contactActionSlots(),
            (Slots{D::call(), D::message(), D::email(), D::newEvent()}));
  EXPECT_TRUE(Preferences::contactActionOverrideRecords().isEmpty());
  EXPECT_FALSE(Preferences::hasAnyContactActionOverrides());
  EXPECT_EQ(Preferences::contactActionDefaultCallAppChoice().kind, Choice::Kind::systemDefault);
}

TEST_F(ContactActionPrefs, CardViewSwitchHasItsOwnKey) {
  Preferences::setShowContactActionsInCardView(false);
  Preferences::setShowContactActionsInCardView(false);
  EXPECT_EQ(
      basis::UserDefaults::standard()->objectForKey(QStringLiteral("showContactActionsInList")),
      basis::Value(false));
  EXPECT_TRUE(Preferences::showContactActionsInListView());
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes[0].oldValue, V(true));
  EXPECT_EQ(changes[0].value, V(false));
}

TEST_F(ContactActionPrefs, SlotsAreNormalisedAndStoredAsJSON) {
  const D copy = *D::fromJSON(
      QJsonObject{{QStringLiteral("operation"), QStringLiteral("copy")},
                  {QStringLiteral("target"),
                   QJsonObject{{QStringLiteral("kind"), QStringLiteral("composite")},
                               {QStringLiteral("composite"), QStringLiteral("copyableFields")}}}});
  const struct {
    Slots given, stored;
  } cases[] = {
      {{D::call(), D::message(), D::email(), D::newEvent(), copy},
       {D::call(), D::message(), D::email(), D::newEvent()}},
      {{D::call(), D::call(), std::nullopt, D::email()},
       {D::call(), std::nullopt, std::nullopt, D::email()}},
      {{D::call()}, {D::call(), std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    Preferences::setContactActionSlots(c.given);
    EXPECT_EQ(Preferences::contactActionSlots(), c.stored);
  }
  EXPECT_EQ(Preferences::contactActionSlotsJSON(),
            QStringLiteral(R"([{"operation":"call","target":{"field":{"fieldTypeRawValue":18,)"
                           R"("labelScope":{"kind":"any"}},"kind":"field"}},null,null,null])"));

  Preferences::setContactActionSlotsJSON(QStringLiteral("not json"));
  EXPECT_EQ(Preferences::contactActionConfiguration(),
            ContactActionSlotConfiguration::defaultConfiguration());
  QJsonArray array = ContactActionSlotConfiguration::defaultConfiguration().toJSON();
  QJsonObject unknown = array[1].toObject();
  unknown[QStringLiteral("operation")] = QStringLiteral("teleport");
  array[1] = unknown;
  Preferences::setContactActionSlotsJSON(QString::fromUtf8(QJsonDocument(array).toJson()));
  EXPECT_EQ(Preferences::contactActionSlots(),
            (Slots{D::call(), std::nullopt, D::email(), D::newEvent()}));
}

TEST_F(ContactActionPrefs, DescriptorTargetsAreChecked) {
  const QJsonObject custom{{QStringLiteral("kind"), QStringLiteral("custom")},
                           {QStringLiteral("customLabel"), QString()}};
  const QJsonObject any{{QStringLiteral("kind"), QStringLiteral("any")}};
  EXPECT_EQ(field(18, custom, QStringLiteral("call")), D::call()) << "an empty custom label is any";
  EXPECT_FALSE(
      D::fromJSON(QJsonObject{{QStringLiteral("operation"), QStringLiteral("call")},
                              {QStringLiteral("target"),
                               QJsonObject{{QStringLiteral("kind"), QStringLiteral("planet")}}}}));
  EXPECT_FALSE(D::fromJSON(
      field(18, any, QStringLiteral("call")).toJSON().value(QStringLiteral("target")).toObject()))
      << "no operation";
  const QJsonObject negative{{QStringLiteral("kind"), QStringLiteral("builtIn")},
                             {QStringLiteral("rawLabelType"), -1}};
  const QJsonObject target{
      {QStringLiteral("kind"), QStringLiteral("field")},
      {QStringLiteral("field"), QJsonObject{{QStringLiteral("fieldTypeRawValue"), 18},
                                            {QStringLiteral("labelScope"), negative}}}};
  EXPECT_FALSE(D::fromJSON(QJsonObject{{QStringLiteral("operation"), QStringLiteral("call")},
                                       {QStringLiteral("target"), target}}));
}

TEST_F(ContactActionPrefs, AssigningASlot) {
  Preferences::assignContactAction(D::email(), 4);
  EXPECT_EQ(Preferences::contactActionConfiguration(),
            ContactActionSlotConfiguration::defaultConfiguration());
  EXPECT_FALSE(Preferences::contactActionSlotsJSON().isEmpty()) << "written back as explicit JSON";
  changes.clear();
  Preferences::assignContactAction(D::email(), 4);
  EXPECT_TRUE(changes.isEmpty());
  Preferences::assignContactAction(D::email(), 0);
  EXPECT_EQ(Preferences::contactActionSlots(),
            (Slots{D::email(), D::message(), std::nullopt, D::newEvent()}));
  Preferences::restoreDefaultContactActions();
  EXPECT_EQ(Preferences::contactActionSlotsJSON(), QString());
}

TEST_F(ContactActionPrefs, DefaultApplications) {
  Preferences::setContactActionDefaultCallAppChoice(
      {Choice::Kind::application, QStringLiteral(" com.example.dial\n")});
  EXPECT_EQ(Preferences::contactActionDefaultCallApp(), QStringLiteral("com.example.dial"));
  const struct {
    QString stored;
    QList<Choice::Kind> known;
    Choice read;
  } cases[] = {
      {QStringLiteral("SERVICE:FaceTime-Audio"),
       Choice::callServices(),
       {Choice::Kind::faceTimeAudio, {}}},
      {QStringLiteral(" "), Choice::callServices(), {}},
      {QStringLiteral("service:signal"), Choice::messageServices(), {Choice::Kind::signal, {}}},
      {QStringLiteral("service:signal"),
       {},
       {Choice::Kind::application, QStringLiteral("service:signal")}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Choice::fromRawStorageValue(c.stored, c.known), c.read) << c.stored.toStdString();
  Preferences::setContactActionDefaultMessageAppChoice({Choice::Kind::whatsApp, {}});
  EXPECT_EQ(Preferences::contactActionDefaultMessageApp(), QStringLiteral("service:whatsapp"));
  EXPECT_EQ(Preferences::contactActionDefaultMessageAppChoice().kind, Choice::Kind::whatsApp);
}

TEST_F(ContactActionPrefs, OverridesWinAndResetToTheEmptyText) {
  recordtest::RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book(), QStringLiteral("CARD-1"));
    auto other = f.card(f.book(nullptr, QStringLiteral("B2")), QStringLiteral("CARD-2"));
    const ContactActionSlotConfiguration mine({D::email()});
    const auto id = Preferences::setContactActionOverride(mine, *card);
    ASSERT_TRUE(id);
    EXPECT_TRUE(Preferences::hasAnyContactActionOverrides());
    EXPECT_EQ(Preferences::effectiveContactActionResolution(*card),
              (ContactActionEffectiveResolution{mine, id}));
    EXPECT_EQ(Preferences::effectiveContactActionResolution(*other).overrideID, std::nullopt);
    const int lookups = matching->lookups;
    Preferences::effectiveContactActionSlots(*card);
    EXPECT_EQ(matching->lookups, lookups) << "the match is remembered";

    Preferences::reconcileContactActionOverrides({card->objectInfo()}, false);
    Preferences::effectiveContactActionSlots(*card);
    EXPECT_EQ(matching->lookups, lookups + 1) << "not a sync batch: matches forgotten only";
    EXPECT_EQ(matching->reconciled, 0);
    Preferences::reconcileContactActionOverrides({card->objectInfo(), card}, true);
    EXPECT_EQ(matching->reconciled, 1);

    Preferences::resetContactActionOverride(*card);
    EXPECT_EQ(Preferences::contactActionOverridesJSON(), QString());
    changes.clear();
    Preferences::resetAllContactActionOverrides();
    EXPECT_TRUE(changes.isEmpty());

    auto anonymous = f.card(f.book(nullptr, QStringLiteral("B3")), QString());
    EXPECT_FALSE(Preferences::setContactActionOverride(mine, *anonymous));
    EXPECT_TRUE(changes.isEmpty()) << "no identity, nothing written";
  });
}

TEST_F(ContactActionPrefs, OverrideDocumentForm) {
  ContactActionOverrideRecord record;
  record.id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
  record.identity = QJsonObject{{QStringLiteral("uid"), QStringLiteral("A")}};
  record.modifiedAt = basis::Date::fromUnix(1700000000);
  record.lastKnownDisplayName = QStringLiteral("Ann");
  Preferences::setContactActionOverrideRecords({record, record});
  const QJsonObject document =
      QJsonDocument::fromJson(Preferences::contactActionOverridesJSON().toUtf8()).object();
  const QJsonArray records = document.value(QStringLiteral("records")).toArray();
  ASSERT_EQ(records.size(), 1) << "one record per id";
  const QJsonObject stored = records[0].toObject();
  EXPECT_EQ(stored.value(QStringLiteral("id")).toString(),
            QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
  EXPECT_EQ(stored.value(QStringLiteral("modifiedAt")).toString(),
            QStringLiteral("2023-11-14T22:13:20Z"));
  EXPECT_FALSE(stored.contains(QStringLiteral("lastKnownBookName")));
  EXPECT_EQ(document.value(QStringLiteral("schemaVersion")).toInt(), 1);
  EXPECT_EQ(Preferences::contactActionOverrideRecords(), Records{record});

  QJsonObject blankName = stored;
  blankName[QStringLiteral("lastKnownDisplayName")] = QStringLiteral("  ");
  blankName[QStringLiteral("id")] = QStringLiteral("11111111-2222-3333-4444-555555555555");
  QJsonObject broken = stored;
  broken.remove(QStringLiteral("modifiedAt"));
  const QJsonObject mixed{{QStringLiteral("schemaVersion"), 1},
                          {QStringLiteral("records"), QJsonArray{blankName, broken, 7}}};
  const auto payload =
      ContactActionOverridesPayload::decode(QString::fromUtf8(QJsonDocument(mixed).toJson()));
  ASSERT_EQ(payload.records.size(), 1) << "unreadable records are dropped";
  EXPECT_FALSE(payload.records[0].lastKnownDisplayName);
  EXPECT_TRUE(ContactActionOverridesPayload::decode(QStringLiteral("[1]")).records.isEmpty());
}
