// Card behaviour: search texts, preferred fields, related-name fields and field URLs.

#include "CardTestSupport.h"
#include "ModelTestSupport.h"

#include "ZentactModel/ContactActions/ContactActionURLBuilder.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/FieldKeyPaths.h"
#include "ZentactModel/Entities/RelatedContactLinkSnapshot.h"
#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"

#include <gtest/gtest.h>

using namespace zentact;
using cardtest::CardFixture;

TEST(SearchTextTest, NamePartsTitlesNotesAndPunctuation) {
  CardFixture f;
  f.run([&] {
    auto c = f.card(f.book());
    c->setTitleStr(QStringLiteral("Jane Smith"));
    c->setValue(QStringLiteral("firstName"), QStringLiteral("Jane"));
    c->setValue(QStringLiteral("lastName"), QStringLiteral("Smith"));
    EXPECT_EQ(c->normalizedContactSearchText(true), QStringLiteral(" jane smith "));
    c->setValue(QStringLiteral("firstName"), QStringLiteral("Janet"));
    EXPECT_EQ(c->normalizedContactSearchText(true),
              QStringLiteral(" jane smith janet smith janet "));
    // An organization titled with its name still gets its name parts.
    c->setValue(QStringLiteral("firstName"), QStringLiteral("Jane"));
    c->setContactTypeInt(1);
    EXPECT_EQ(c->normalizedContactSearchText(true), QStringLiteral(" jane smith jane smith jane "));
    c->setContactTypeInt(0);

    // Curly punctuation: the folded text, then the straight variant.
    c->setTitleStr(QStringLiteral("Bob\u2019s \u201CCaf\u00E9\u201D"));
    c->setValue(QStringLiteral("firstName"), basis::Value());
    c->setValue(QStringLiteral("lastName"), basis::Value());
    EXPECT_EQ(c->normalizedContactSearchText(true),
              QStringLiteral(" bob\u2019s \u201Ccafe\u201D bob's \"cafe\" "));

    // Private tags and notes only with includePrivate.
    c->setTitleStr(QStringLiteral("T"));
    c->setTagListValue(QStringList{QStringLiteral("Shared")}, QStringLiteral("tags"));
    c->setTagListValue(QStringList{QStringLiteral("Mine")}, QStringLiteral("localTags"));
    c->setLocalContentStr(QStringLiteral("secret"));
    EXPECT_EQ(c->normalizedContactSearchText(false), QStringLiteral(" t shared "));
    EXPECT_EQ(c->normalizedContactSearchText(true), QStringLiteral(" t shared mine secret "));

    // Long notes are cut before the first word starting at or after 262144.
    QString notes = QString(262140, u'a') + QStringLiteral(" tailword more");
    c->setLocalContentStr(std::nullopt);
    c->setContentStr(notes);
    const QString text = c->normalizedContactSearchText(false);
    EXPECT_FALSE(text.contains(QStringLiteral("more")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("a tailword  ")));
  });
}

TEST(SearchTextTest, FieldTextsAndStoring) {
  CardFixture f;
  f.run([&] {
    auto c = f.card(f.book());
    auto address = f.field(c, 0, 0, std::nullopt);
    address->setFieldDictAsDictionary(
        basis::Value::Dictionary{{QStringLiteral("street"), QStringLiteral("1 Main St|&|Floor 2")},
                                 {QStringLiteral("city"), QStringLiteral("Springfield")},
                                 {QStringLiteral("display"), QStringLiteral("GB")}});
    f.field(c, 11, 2, QStringLiteral("phonetic"));
    f.field(c, 29, 0, QStringLiteral("https://www.instagram.com/janedoe"));
    f.field(c, 18, 0, QStringLiteral("+44 20 7946 0018"));
    const QString text = c->normalizedContactSearchText(true);
    for (const char* piece :
         {" 1 main st floor 2 springfield ", " janedoe ", " +442079460018 ", " 442079460018 ",
          " +44 20 7946 0018 442079460018 ", " 020 7946 0018 02079460018 "})
      EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece << " in " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("phonetic")));
    EXPECT_FALSE(text.contains(QStringLiteral("gb")));

    c->setTitleStr(QStringLiteral("  Jane  "));
    EXPECT_TRUE(c->calcSearchText());
    EXPECT_EQ(stringValue(*c, QStringLiteral("localTitleSearchText")), QStringLiteral("Jane"));
    EXPECT_FALSE(c->calcSearchText());
    EXPECT_FALSE(c->hasChanges() && c->changedValues().contains(QStringLiteral("x")));
    c->setTitleStr(std::nullopt);
    EXPECT_TRUE(c->calcSearchText());
    EXPECT_FALSE(stringValue(*c, QStringLiteral("localTitleSearchText")));
  });
}

TEST(PreferredFieldsTest, EmailVoiceAndMobile) {
  CardFixture f;
  f.run([&] {
    auto c = f.card(f.book());
    auto e0 = f.field(c, 4, 0, QStringLiteral("a@one.org"));
    auto e2 = f.field(c, 4, 0, QStringLiteral("b@two.org"), 2);
    auto e3 = f.field(c, 4, 0, QStringLiteral("c@three.org"), 3);
    auto bad = f.field(c, 4, 0, QStringLiteral("no-at-sign"), 1);
    EXPECT_EQ(ContactMO::preferredEmailFromDomains(std::nullopt, {e0, e2, e3, bad}), e2);
    EXPECT_EQ(ContactMO::preferredEmailFromDomains(QStringList{QStringLiteral("THREE.org")},
                                                   {e0, e2, e3}),
              e3);
    EXPECT_EQ(ContactMO::preferredEmailFromDomains(QStringList{}, {e0, e2, e3}), nullptr);
    e0->setFieldPrefInt(1);
    EXPECT_EQ(ContactMO::preferredEmailFromDomains(std::nullopt, {e2, e0, e3}), e0);

    auto workFax = f.field(c, 18, 0x1002, QStringLiteral("1"));
    auto homeFax = f.field(c, 18, 0x2002, QStringLiteral("2"));
    auto iPhone = f.field(c, 18, 0x2007, QStringLiteral("3"));
    auto main = f.field(c, 18, 8, QStringLiteral("4"));
    EXPECT_EQ(ContactMO::preferredVoicePhoneFromFields({workFax, homeFax}), nullptr);
    EXPECT_EQ(ContactMO::preferredVoicePhoneFromFields({workFax, main}), main);
    EXPECT_EQ(ContactMO::preferredMobilePhoneFromFields({main, iPhone}), iPhone);
    EXPECT_EQ(ContactMO::preferredMobilePhoneFromFields({main, workFax}), nullptr);
  });
}

TEST(RelatedFieldTest, ResolutionByIdentifierNameAndNavigation) {
  CardFixture f;
  f.run([&] {
    auto book = f.book(nullptr, QStringLiteral("B"));
    auto parent = f.card(book, QStringLiteral("PARENT"));
    auto anna = f.card(book, QStringLiteral("ANNA-UID"));
    anna->setTitleStr(QStringLiteral("Anna Smith"));
    const auto related = [&](const QString& text) { return f.field(parent, 15, 12, text); };

    // A field without a card resolves to nothing but still shows its stored name.
    auto orphan = f.insert<FieldDataMO>(QStringLiteral("FieldData"));
    orphan->setFieldString(QStringLiteral("urn:uuid:ANNA-UID:Ann"));
    EXPECT_EQ(orphan->contactFromRelatedFieldWithLookupMode(2, f.context), nullptr);
    EXPECT_EQ(orphan->storedDisplayNameFromRelatedField(), QStringLiteral("Ann"));

    EXPECT_EQ(related(QStringLiteral("urn:uuid:anna-uid:Old"))
                  ->contactFromRelatedFieldWithLookupMode(0, f.context),
              anna);
    auto byName = related(QStringLiteral("urn:uuid:GONE:Anna Smith"));
    EXPECT_EQ(byName->contactFromRelatedFieldWithLookupMode(0, f.context), nullptr);
    EXPECT_EQ(byName->contactFromRelatedFieldWithLookupMode(1, f.context), anna);
    EXPECT_EQ(byName->contactDisplayNameFromRelatedFieldWithDefaultOrder(NameOrderType::firstLast,
                                                                         false, f.context, 0),
              QStringLiteral("Anna Smith"));
    EXPECT_EQ(related(QStringLiteral("urn:uuid:GONE"))->storedDisplayNameFromRelatedField(),
              QStringLiteral("urn:uuid:GONE"));

    // A server record's remote identifier finds the card.
    auto remote = f.remote(anna->objectInfo(), kAccessOwner);
    remote->setValue(QStringLiteral("remoteID"), QStringLiteral("SERVER-7"));
    EXPECT_EQ(related(QStringLiteral("urn:uuid:SERVER-7"))
                  ->contactFromRelatedFieldWithLookupMode(0, f.context),
              anna);

    // The parent itself is never the answer.
    parent->setTitleStr(QStringLiteral("Paul Parent"));
    EXPECT_EQ(related(QStringLiteral("urn:uuid:PARENT"))
                  ->contactFromRelatedFieldWithLookupMode(2, f.context),
              nullptr);

    // Navigation: one word never resolves; two unlinked people of one name give nothing.
    EXPECT_EQ(related(QStringLiteral("Anna"))->contactFromRelatedFieldWithLookupMode(2, f.context),
              anna);
    EXPECT_EQ(related(QStringLiteral("Anna"))
                  ->contactFromRelatedFieldForNavigationUsingContext(f.context),
              nullptr);
    auto plain = related(QStringLiteral("anna smith"));
    EXPECT_EQ(plain->contactFromRelatedFieldForNavigationUsingContext(f.context), anna);
    auto twin = f.card(f.book(nullptr, QStringLiteral("B2")), QStringLiteral("TWIN"));
    twin->setTitleStr(QStringLiteral("Anna Smith"));
    EXPECT_EQ(plain->contactFromRelatedFieldForNavigationUsingContext(f.context), nullptr);
    // The parent's book wins over another book.
    EXPECT_EQ(plain->contactFromRelatedFieldWithLookupMode(2, f.context), anna);
  });
}

TEST(FieldURLTest, MessagingGeoEmailAndRelatedLinks) {
  struct Row {
    const char* handle;
    std::uint64_t label;
    const char* url;
    std::uint64_t labelAfter;
  };
  const Row rows[] = {
      {"skype:jane", 0x2007, "jane", 0x2007},
      {"xmpp:jane", 0x2002, "jane", 0x2000},
      {"jane", 7, "skype:jane", 7},
      {"jane", 0x1001, "aim:jane", 0x1001},
      {"+15551234567", 0, "xmpp:15551234567", 6},
      {"+15551234567", 0x1000, "15551234567", 0x1000},
      {"jane", 8, "x-apple:jane", 8},
      {" (jane-doe) ", 12, "https://www.tiktok.com/@janedoe", 12},
      {"https://www.tiktok.com/@janedoe", 12, "https://www.tiktok.com/@janedoe", 12},
      {"+49 170 1234567", 11, "https://wa.me/+491701234567", 11},
      {"  not a handle ", 11, "not a handle", 11},
      {"@john_doe", 100, "https://t.me/john_doe", 100},
      {"+49 170 1234567", 101, "https://signal.me/#p/+491701234567", 101},
      {"jane@example.com", 102, "https://teams.microsoft.com/l/chat/0/0?users=jane@example.com",
       102},
      {" two@@at ", 102, "two@@at", 102},
  };
  for (const Row& row : rows) {
    std::uint64_t label = row.label;
    EXPECT_EQ(ExtraDataMO::imURLFromUserName(QString::fromUtf8(row.handle), &label),
              QString::fromUtf8(row.url))
        << row.handle;
    EXPECT_EQ(label, row.labelAfter) << row.handle;
  }
  EXPECT_FALSE(ExtraDataMO::imURLFromUserName(std::nullopt, nullptr));

  std::uint64_t type = 99;
  EXPECT_EQ(ExtraDataMO::instantMessageUserNameFromURL(QStringLiteral("AIM:Jane"), &type),
            QStringLiteral("Jane"));
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(ExtraDataMO::instantMessageUserNameFromURL(QStringLiteral("skype:jane?chat"), &type),
            QStringLiteral("jane?chat"));
  EXPECT_FALSE(ExtraDataMO::instantMessageUserNameFromURL(QStringLiteral("jane"), &type));
  EXPECT_EQ(type, 0u);

  EXPECT_EQ(ExtraDataMO::geoURLFromLatitude(52.5200066, 13.404954),
            QStringLiteral("geo:52.520007,13.404954"));
  EXPECT_EQ(ExtraDataMO::geoURLFromString(QStringLiteral("GEO:52.520007,13.404954")),
            QStringLiteral("geo:52.520007,13.404954"));
  EXPECT_EQ(ExtraDataMO::geoURLFromString(QStringLiteral("")), QStringLiteral("geo:0,0"));
  EXPECT_EQ(ExtraDataMO::geoURLFromString(QStringLiteral("nowhere")), QStringLiteral("geo:0,0"));
  EXPECT_EQ(ExtraDataMO::emailFromString(QStringLiteral("MAILTO:a@b.c")), QStringLiteral("a@b.c"));
  EXPECT_EQ(ExtraDataMO::emailFromString(QStringLiteral("a@b.c")), QStringLiteral("a@b.c"));
  EXPECT_EQ(ExtraDataMO::urlForRelatedContactUID(QStringLiteral("U"), QStringLiteral("Ann")),
            QStringLiteral("urn:uuid:U:Ann"));
  EXPECT_EQ(ExtraDataMO::urlForRelatedContactUID(QStringLiteral("U"), QString()),
            QStringLiteral("urn:uuid:U"));
}

TEST(FieldURLTest, InternationalNumbersAndUserNames) {
  using B = ContactActionURLBuilder;
  EXPECT_FALSE(B::internationalPhoneNumber(QStringLiteral("0170 1234567")));
  EXPECT_EQ(B::internationalPhoneNumber(QStringLiteral("0049 170 1234567")),
            QStringLiteral("+491701234567"));
  EXPECT_FALSE(B::internationalPhoneNumber(QStringLiteral("1234567")));
  EXPECT_EQ(B::internationalPhoneNumber(QStringLiteral("12345678")), QStringLiteral("12345678"));
  EXPECT_FALSE(B::internationalPhoneNumber(QStringLiteral("+0123")));
  EXPECT_FALSE(B::internationalPhoneNumber(QStringLiteral("00123456")));
  EXPECT_EQ(B::validatedTelegramUsername(QStringLiteral("@john_doe")), QStringLiteral("john_doe"));
  EXPECT_FALSE(B::validatedTelegramUsername(QStringLiteral("_123")));
  EXPECT_FALSE(B::validatedTelegramUsername(QStringLiteral("john.doe")));
  EXPECT_EQ(B::percentEncoded(QStringLiteral("é+ x"), u"+"), QStringLiteral("%C3%A9+%20x"));
  EXPECT_EQ(B::whatsAppIMTarget(QStringLiteral("whatsapp://send?phone=%2B49%20170%201234567")),
            (IMTarget{IMTarget::Kind::phone, QStringLiteral("+491701234567")}));
}

TEST(AddFieldsTest, NextLabelsOnExchangeAndLocalCards) {
  CardFixture f;
  f.run([&] {
    auto ews =
        f.card(f.book(f.account(kServiceExchange, QStringLiteral("EWS")), QStringLiteral("EB")),
               QStringLiteral("E"));
    f.field(ews, 18, 0x1000, QStringLiteral("1"));
    f.field(ews, 18, 3, QStringLiteral("2"));
    f.field(ews, 4, 0x1000, QStringLiteral("a@b.c"));
    f.field(ews, 4, 0x2000, QStringLiteral("d@e.f"));
    struct Row {
      std::uint64_t type, label;
      bool skip, answer;
      std::uint64_t labelAfter;
    };
    for (const Row& row : {Row{18, 3, false, true, 0x2000}, Row{4, 0x1000, false, true, 0x4000},
                           Row{3, 1, true, true, 2}, Row{13, 0, false, false, 0}}) {
      std::uint64_t label = row.label;
      EXPECT_EQ(ews->getNextAvailableLabelType(label, row.type, row.skip), row.answer) << row.type;
      EXPECT_EQ(label, row.labelAfter) << row.type;
    }
    f.field(ews, 4, 0x4000, QStringLiteral("g@h.i"));
    std::uint64_t label = 0x1000;
    EXPECT_FALSE(ews->getNextAvailableLabelType(label, 4, false));

    auto local = f.card(f.book(nullptr, QStringLiteral("LB")), QStringLiteral("L"));
    f.field(local, 3, 1, std::nullopt);
    f.field(local, 11, 1, QStringLiteral("Maiden"));
    f.field(local, 14, 0, QStringLiteral("Org"));
    for (const Row& row :
         {Row{3, 1, false, true, 0}, Row{3, 2, false, true, 2}, Row{11, 1, false, false, 1},
          Row{11, 0, false, false, 0}, Row{14, 5, false, false, 5}}) {
      std::uint64_t l = row.label;
      EXPECT_EQ(local->getNextAvailableLabelType(l, row.type, row.skip), row.answer) << row.type;
      EXPECT_EQ(l, row.labelAfter) << row.type;
    }
  });
}

TEST(AddFieldsTest, AddingClearingCopyingAndPlaceholders) {
  CardFixture f;
  f.run([&] {
    auto c = f.card(f.book());
    const auto mirror = c->realSyncableInfo();
    auto first = c->addFieldOfType(4, 0x1000, std::optional<QString>(QStringLiteral("a@b.c")), true,
                                   f.context);
    auto second =
        c->addFieldOfType(4, 0, std::optional<QString>(QStringLiteral("d@e.f")), true, f.context);
    EXPECT_EQ(first->fieldPrefInt(), 1u);
    EXPECT_EQ(second->fieldSortInt(), 1);
    EXPECT_EQ(second->fieldPrefInt(), 0u);
    EXPECT_EQ(
        c->addFieldOfType(12, 0, std::optional<QString>(QStringLiteral("Al")), true, f.context)
            ->fieldPrefInt(),
        0u);
    EXPECT_FALSE(c->addFieldOfType(4, 0, std::optional<QString>(QString()), true, f.context));
    EXPECT_FALSE(
        c->addFieldOfType(0, 0, std::optional<basis::Value::Dictionary>(basis::Value::Dictionary{}),
                          true, f.context));
    EXPECT_FALSE(mirror->dateTimeUserModification());
    c->addFieldOfType(21, 1, std::optional<QString>(QStringLiteral("x")), false, f.context);
    EXPECT_TRUE(mirror->dateTimeUserModification());

    // Dates keep day and month, the year only from 1801, in the given zone.
    const auto old =
        c->addFieldOfTypeFromDate(3, 1, basis::Date(-12513787200.0), std::nullopt, true, f.context);
    const auto oldParts = FieldKeyPaths::dateComponentsFromDictionary(old->fieldDictAsDictionary());
    EXPECT_EQ(oldParts.year, std::nullopt);
    EXPECT_EQ(oldParts.day, 15);
    EXPECT_EQ(oldParts.month, 6);
    const auto zone = basis::TimeZone::forSecondsFromGMT(-5 * 3600);
    // 1990-06-16 04:30 UTC is 1990-06-15 23:30 at UTC-05:00.
    const auto late =
        c->addFieldOfTypeFromDate(3, 2, basis::Date(-332796600.0), zone, true, f.context);
    const auto parts = FieldKeyPaths::dateComponentsFromDictionary(late->fieldDictAsDictionary());
    EXPECT_EQ(parts.year, 1990);
    EXPECT_EQ(parts.month, 6);
    EXPECT_EQ(parts.day, 15);

    // The authoritative company replaces the first item and keeps the units.
    EXPECT_TRUE(c->reconcileImportedOrganizationFieldWithAuthoritativeCompany(
        QStringLiteral(" Acme "), true, f.context));
    const auto org = c->preferredFieldOfType(14, false);
    EXPECT_EQ(org->fieldString(), QStringLiteral("Acme"));
    org->setFieldString(QStringLiteral("Acme|&|Sales"));
    EXPECT_FALSE(c->reconcileImportedOrganizationFieldWithAuthoritativeCompany(
        QStringLiteral("Acme  "), true, f.context));
    EXPECT_TRUE(c->reconcileImportedOrganizationFieldWithAuthoritativeCompany(
        QStringLiteral("Beta"), true, f.context));
    EXPECT_EQ(org->fieldString(), QStringLiteral("Beta|&|Sales"));

    // A copy carries values and fields but not access, private values or identity.
    c->setAccessTypeInt(kAccessReadOnly);
    c->setValue(QStringLiteral("firstName"), QStringLiteral("Jane"));
    c->setValue(QStringLiteral("localMark"), true);
    auto copy = f.card(f.book(nullptr, QStringLiteral("B2")), QStringLiteral("COPY"));
    copy->deepCopyFromObject(*c, false, f.context, true);
    EXPECT_EQ(copy->value(QStringLiteral("firstName")), basis::Value(QStringLiteral("Jane")));
    EXPECT_TRUE(copy->value(QStringLiteral("localMark")).isNull());
    EXPECT_EQ(copy->accessTypeInt(), 0u);
    EXPECT_EQ(copy->fields().size(), c->fields().size());
    EXPECT_NE(copy->realSyncableInfo()->uid(), QStringLiteral("COPY"));
    EXPECT_TRUE(stringValue(*copy, QStringLiteral("localSearchText")));

    // Clearing keeps local values when asked, deletes every field, keeps attachments.
    f.attachment(c, 1, QStringLiteral("p.jpg"));
    c->setValue(QStringLiteral("localLinkID"), QStringLiteral("L"));
    c->clearContactAndPreserveLocalAttributes(true, true, f.context);
    f.context->processPendingChanges();
    EXPECT_TRUE(c->fields().isEmpty());
    EXPECT_EQ(c->attachmentExtras().size(), 1);
    EXPECT_TRUE(c->value(QStringLiteral("firstName")).isNull());
    EXPECT_EQ(c->value(QStringLiteral("localLinkID")), basis::Value(QStringLiteral("L")));
    c->clearContactAndPreserveLocalAttributes(false, true, f.context);
    EXPECT_TRUE(c->value(QStringLiteral("localLinkID")).isNull());
    EXPECT_EQ(c->value(QStringLiteral("localShowDatesInCal")), basis::Value(true));

    const auto fake = ContactMO::makeFakeDeletedObject(
        QStringLiteral("SyncableContact"), f.book(nullptr, QStringLiteral("B3")), f.context, true);
    EXPECT_TRUE(fake->uid().startsWith(u'*'));
    EXPECT_FALSE(fake->objectData());
  });
}

TEST(RelatedLinkSnapshotTest, ReloadedNamesRegainTheirLinks) {
  CardFixture f;
  f.run([&] {
    auto book = f.book(nullptr, QStringLiteral("B"));
    auto card = f.card(book, QStringLiteral("CARD"));
    auto anna = f.card(book, QStringLiteral("U1"));
    anna->setTitleStr(QStringLiteral("Anna Smith"));
    f.field(card, 15, 3, QStringLiteral("urn:uuid:U1:Anna Smith"));
    f.field(card, 15, 12, QStringLiteral("urn:uuid:U9:Bob"));
    f.field(card, 15, 12, QStringLiteral("urn:uuid:U8:Bob"));
    const auto reload = [&](RelatedContactImportFormat format,
                            const QList<std::pair<std::uint64_t, QString>>& rows) {
      const RelatedContactLinkSnapshot snapshot(*card, format, f.context);
      card->clearContactAndPreserveLocalAttributes(true, true, f.context);
      f.context->processPendingChanges();
      QList<FieldPtr> fields;
      for (const auto& [label, text] : rows) fields.append(f.field(card, 15, label, text));
      snapshot.restoreOnContact(*card);
      QStringList out;
      for (const auto& field : fields) out.append(*field->fieldString());
      return out;
    };
    // Case and surrounding blanks do not matter; the reloaded text is kept as it is. Two
    // earlier "Bob" links make that key ambiguous; another label gives no match.
    EXPECT_EQ(reload(RelatedContactImportFormat::vCard, {{3, QStringLiteral(" anna smith")},
                                                         {12, QStringLiteral("Bob")},
                                                         {4, QStringLiteral("Anna Smith")}}),
              (QStringList{QStringLiteral("urn:uuid:U1: anna smith"), QStringLiteral("Bob"),
                           QStringLiteral("Anna Smith")}));
    // Two reloaded fields claiming one earlier link both stay plain.
    EXPECT_EQ(reload(RelatedContactImportFormat::vCard,
                     {{3, QStringLiteral("Anna Smith")}, {3, QStringLiteral("anna smith")}}),
              (QStringList{QStringLiteral("Anna Smith"), QStringLiteral("anna smith")}));
    // Exchange restores only manager, assistant, spouse and children: not a friend.
    f.field(card, 15, 3, QStringLiteral("urn:uuid:U1:Anna Smith"));
    f.field(card, 15, 29, QStringLiteral("urn:uuid:U1:Boss"));
    const auto exchanged =
        reload(RelatedContactImportFormat::exchange,
               {{3, QStringLiteral("Anna Smith")}, {29, QStringLiteral("Boss")}});
    EXPECT_EQ(exchanged,
              (QStringList{QStringLiteral("Anna Smith"), QStringLiteral("urn:uuid:U1:Boss")}));
  });
}

namespace {
struct FakeDisplay : CardDisplayDelegate {
  std::optional<QString> displayStringForAddress(const basis::Value::Dictionary& a,
                                                 const QString&) override {
    return a.value(QStringLiteral("street")).toString();
  }
  std::optional<QString> labelForField(const Field& field) override {
    return (field.fieldLabelType & 0x1000) ? QStringLiteral("work") : QStringLiteral("home");
  }
  std::optional<QString> timeZoneNameFromRawPhone(const QString& raw) override {
    return raw.startsWith(QStringLiteral("49")) ? std::optional(QStringLiteral("Europe/Berlin"))
                                                : std::nullopt;
  }
};
} // namespace

TEST(DisplayListsTest, EmailsChatsPhonesAndLabels) {
  modeltest::LogRecorder log;
  CardFixture f;
  f.run([&] {
    auto c = f.card(f.book());
    f.field(c, 4, 0x1000, QStringLiteral("Jane@Example.com"));
    f.field(c, 4, 0x2000, QStringLiteral("jane@example.com "));
    f.field(c, 4, 0, QStringLiteral("no-at-sign"));
    EXPECT_EQ(c->emailAddressesForContactMerged(false, false),
              QStringList{QStringLiteral("jane@example.com")});
    EXPECT_EQ(log.count(QStringLiteral("Following emails were invalid for contact: ")), 1);
    installCardServices(
        {std::make_shared<cardtest::FakeNames>(), nullptr, std::make_shared<FakeDisplay>()});
    // With labels the repeat test meets labelled entries: both addresses stay.
    EXPECT_EQ(c->emailAddressesForContactMerged(false, true),
              (QStringList{QStringLiteral("work: jane@example.com"),
                           QStringLiteral("home: jane@example.com")}));

    auto address = f.field(c, 0, 0, std::nullopt);
    address->setFieldDictAsDictionary(
        basis::Value::Dictionary{{QStringLiteral("street"), QStringLiteral("Hauptstr. 1")},
                                 {QStringLiteral("display"), QStringLiteral("DE")}});
    f.field(c, 18, 0, QStringLiteral("030 1234567"));
    f.field(c, 18, 0, QStringLiteral("030 1234567"));
    EXPECT_EQ(c->addressesOfContactMerged(false, false),
              QStringList{QStringLiteral("Hauptstr. 1")});
    const auto chats = c->chatAddressesForContactMerged(false);
    EXPECT_TRUE(chats.contains(QStringLiteral("491234567")) ||
                chats.contains(QStringLiteral("49301234567")))
        << chats.join(u'|').toStdString();
    EXPECT_EQ(c->phoneNumbersOfContactFormattedForDialing(false, false, false).size(), 2);
    EXPECT_EQ(c->timeZoneNameMerged(false), QStringLiteral("Europe/Berlin"));
    c->setValue(QStringLiteral("nameOrder"), 2);
    EXPECT_EQ(c->nameOrderMerged(false), NameOrderType::lastFirst);
  });
}
