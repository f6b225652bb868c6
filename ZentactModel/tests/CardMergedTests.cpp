// Card behaviour: checksums, access rules, linked cards and merged values, unique fields
// and attachments.

#include "CardTestSupport.h"

#include "VantoCore/Utilities/CRC.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Shared/Utilities/LinkedContactMap.h"
#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

using namespace zentact;
using cardtest::CardFixture;

namespace {

struct FakeExchangeFolders : RecordExchangeFolders {
  int kind = 0;
  int typeOfContainer(BookMO&, RemoteServiceMO&, bool) override { return kind; }
};

// Tags in the given order (the setter of the records sorts them).
void storeTags(ContactMO& card, const QStringList& tags,
               const QString& key = QStringLiteral("tags")) {
  basis::Value::Array array;
  for (const QString& tag : tags) array.append(tag);
  setArchivedValue(card, basis::Value(array), key);
}

void clearLinkTable() {
  withLinkedContactMap([](LinkedContactMap& map) { map.clear(); });
}

} // namespace

TEST(CardChecksumTest, AttributeKeysFollowTheirValues) {
  CardFixture f;
  f.run([&] {
    auto c = f.card(f.book());
    EXPECT_TRUE(c->checksumDict().isEmpty());
    c->setTitleStr(QStringLiteral("abc"));
    EXPECT_EQ(c->checksumDict().value(QStringLiteral("title")), QStringLiteral("40406"));
    c->setValue(QStringLiteral("firstName"), QStringLiteral(""));
    EXPECT_EQ(c->checksumDict().value(QStringLiteral("firstName")), QStringLiteral("0"));
    // Numbers of 0 give no key at all, not the checksum of "0".
    c->setValue(QStringLiteral("status"), 0);
    c->setGenderInt(0);
    auto dict = c->checksumDict();
    EXPECT_FALSE(dict.contains(QStringLiteral("status")));
    EXPECT_FALSE(dict.contains(QStringLiteral("gender")));
    c->setValue(QStringLiteral("status"), 2);
    EXPECT_TRUE(c->checksumDict().contains(QStringLiteral("status")));

    // Tags keep their stored order: a,b and b,a differ; "a,b" as one tag equals a and b.
    const auto tagsSum = [&](const QStringList& tags) {
      storeTags(*c, tags);
      return c->checksumDict().value(QStringLiteral("tags"));
    };
    EXPECT_NE(tagsSum({QStringLiteral("a"), QStringLiteral("b")}),
              tagsSum({QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(tagsSum({QStringLiteral("a,b")}),
              tagsSum({QStringLiteral("a"), QStringLiteral("b")}));

    // Local attributes and nameOrder are not covered.
    const auto before = c->checksumDict();
    c->setValue(QStringLiteral("nameOrder"), 2);
    c->setValue(QStringLiteral("localMark"), true);
    EXPECT_EQ(c->checksumDict(), before);
  });
}

TEST(CardChecksumTest, FieldGroupsIgnoreOrderSortAndOtherFields) {
  CardFixture f;
  f.run([&] {
    auto c = f.card(f.book());
    auto a = f.field(c, 15, 9, QStringLiteral("Ann"), 1);
    f.field(c, 15, 9, QStringLiteral("Bob"));
    const auto dict = c->checksumDict();
    ASSERT_TRUE(dict.contains(QStringLiteral("983049")));
    // The same entries in the other order give the same checksum.
    const QString joined = QStringLiteral("(null).(null).Bob.(null),1.(null).Ann.(null)");
    QStringList sorted = joined.split(u',');
    sorted.sort();
    EXPECT_EQ(dict.value(QStringLiteral("983049")),
              QString::number(CRC::checksumForString(sorted.join(u','))));
    a->setFieldSortInt(7);
    f.field(c, 300, 0, QStringLiteral("ignored"));
    EXPECT_EQ(c->checksumDict(), dict);
    // A modifier bit makes another group.
    f.field(c, 15, 9 | 0x1000, QStringLiteral("Cid"));
    EXPECT_TRUE(c->checksumDict().contains(QString::number((15 << 16) | 0x1009)));
    a->setFieldString(QStringLiteral("Anne"));
    EXPECT_NE(c->checksumDict().value(QStringLiteral("983049")),
              dict.value(QStringLiteral("983049")));
  });
}

TEST(CardChecksumTest, PictureFollowsLinkThenFileNameAndLogoOfCompanies) {
  CardFixture f;
  f.run([&] {
    auto c = f.card(f.book());
    auto photo = f.attachment(c, 1, QStringLiteral("p.jpg"), QStringLiteral("https://x/p"));
    const auto sum = c->checksumDict().value(QStringLiteral("photo"));
    photo->setValue(QStringLiteral("fileName"), QStringLiteral("q.jpg"));
    EXPECT_EQ(c->checksumDict().value(QStringLiteral("photo")), sum);
    photo->setValue(QStringLiteral("fileURL"), basis::Value());
    EXPECT_NE(c->checksumDict().value(QStringLiteral("photo")), sum);
    f.attachment(c, 2, QStringLiteral("logo.png"));
    c->setContactTypeInt(1);
    EXPECT_EQ(c->checksumDict().value(QStringLiteral("photo")),
              QString::number(CRC::checksumForString(QStringLiteral("logo.png"))));
  });
}

TEST(CardAccessTest, KeysBooksExchangeFoldersAndPrivateCards) {
  CardFixture f;
  auto folders = std::make_shared<FakeExchangeFolders>();
  f.run([&] {
    // A CardDAV book granting its cards read-write, a card of its own read only.
    auto dav = f.book(f.account(kServiceCardDAV, QStringLiteral("DAV")), QStringLiteral("DB"));
    f.remote(dav->objectInfo(), kAccessReadWrite);
    auto c = f.card(dav, QStringLiteral("C"));
    c->setAccessTypeInt(kAccessReadOnly);
    EXPECT_EQ(c->effectiveAccessForDelete(true, false), kAccessReadWrite);
    EXPECT_EQ(c->effectiveAccessForDelete(false, false), kAccessReadOnly);
    EXPECT_EQ(c->effectiveAccessForKey(QStringLiteral("lastName"), false), kAccessReadOnly);
    EXPECT_EQ(c->effectiveAccessForKey(QStringLiteral("localTags"), false), kAccessReadWrite);
    EXPECT_EQ(c->effectiveAccessForKey(QStringLiteral("containerSort"), false), kAccessReadOnly);
    // CardDAV cannot hold private cards: classification is read only even when writable.
    c->setAccessTypeInt(kAccessOwner);
    c->clearCustomCache();
    EXPECT_EQ(c->effectiveAccessForKey(QStringLiteral("classification"), false), kAccessReadOnly);
    EXPECT_EQ(c->effectiveAccessForKey(QStringLiteral("firstName"), false), kAccessReadWrite);

    // Exchange: without the folder kinds the answer is refused, not guessed.
    auto ews = f.book(f.account(kServiceExchange, QStringLiteral("EWS")), QStringLiteral("EB"));
    f.remote(ews->objectInfo(), kAccessReadWrite);
    auto e = f.card(ews, QStringLiteral("E"));
    e->setAccessTypeInt(kAccessReadOnly);
    EXPECT_THROW(e->effectiveAccessForDelete(true, false), RecordServiceMissing);
    installRecordServices({f.taskManager, f.peers, f.queries, nullptr, folders});
    struct Row {
      int kind;
      std::uint64_t classification;
      AccessType expected;
    };
    for (const Row& row : {Row{2, 0, kAccessReadOnly}, Row{3, 1, kAccessReadOnly},
                           Row{3, 0, kAccessReadWrite}, Row{1, 1, kAccessReadWrite}}) {
      folders->kind = row.kind;
      e->setClassificationInt(row.classification);
      EXPECT_EQ(e->effectiveAccessForDelete(true, false), row.expected)
          << row.kind << "/" << row.classification;
    }
    EXPECT_EQ(e->effectiveAccessForKey(QStringLiteral("classification"), false), kAccessReadOnly);

    // No mirror: the card's own access.
    auto loose = f.insert<ContactMO>(QStringLiteral("Contact"));
    loose->setAccessTypeInt(kAccessReadOnly);
    EXPECT_EQ(loose->effectiveAccessForDelete(true, false), kAccessReadOnly);
  });
}

TEST(LinkedCardsTest, TableServesLinkedCardsAndPrunesStaleEntries) {
  clearLinkTable();
  CardFixture f;
  f.run([&] {
    auto [a, b] = f.linkedPair();
    const auto linked = a->linkedContacts();
    ASSERT_EQ(linked.size(), 2);
    EXPECT_EQ(linked[0]->uid(), QStringLiteral("C1"));
    EXPECT_EQ(a->linkedContactsCount(), 2);

    // A card of an account being added is not listed.
    auto pending = f.account(kServiceCardDAV, QStringLiteral("NEW"));
    pending->setServiceEnabledBool(true);
    pending->setPendingAdditionBool(true);
    as<SyncableBookMO>(as<SyncableContactMO>(b->objectInfo())->parentContainer()->objectInfo())
        ->setOwnedBy(pending);
    EXPECT_EQ(a->linkedContacts().size(), 1);

    // Loading the table leaves that card out too.
    ASSERT_TRUE(f.context->save());
    ContactMO::loadLinkedContactsUsingContext(f.context);
    EXPECT_EQ(ContactMO::contactsWithLinkID(QStringLiteral("LINK"), f.context)->size(), 1);

    // Every card gone: first an empty list (stored empty), then none.
    f.context->deleteObject(a);
    ASSERT_TRUE(f.context->save());
    EXPECT_EQ(ContactMO::contactsWithLinkID(QStringLiteral("LINK"), f.context),
              std::optional<QList<ContactPtr>>(QList<ContactPtr>{}));
    EXPECT_FALSE(ContactMO::contactsWithLinkID(QStringLiteral("LINK"), f.context));

    // A card without a link ID stands alone.
    auto single = f.card(f.book(nullptr, QStringLiteral("B3")), QStringLiteral("S"));
    EXPECT_EQ(single->linkedContactsCount(), 1);
    EXPECT_EQ(single->linkedContacts().size(), 1);
    // A link with no entry: the card alone, no merged attributes.
    single->setValue(QStringLiteral("localLinkID"), QStringLiteral("NOWHERE"));
    EXPECT_EQ(single->linkedContacts().size(), 1);
    EXPECT_FALSE(single->mergedAttributes().tags);
    EXPECT_TRUE(single->mergedAttributes().values.isEmpty());
  });
  clearLinkTable();
}

TEST(LinkedCardsTest, TableIsSafeFromTwoQueues) {
  clearLinkTable();
  CardFixture f;
  f.run([&] {
    auto [a, b] = f.linkedPair();
    ASSERT_TRUE(f.context->save());
  });
  const auto ids = withLinkedContactMap([](LinkedContactMap& m) { return m.value("LINK"); });
  auto second = store::ManagedObjectContext::make(
      store::ManagedObjectContext::ConcurrencyType::PrivateQueue, f.store);
  std::atomic<int> found{0};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      ContactMO::setLinkedContacts(ids, QStringLiteral("OTHER%1").arg(i % 7));
      ContactMO::setLinkedContacts(std::nullopt, QStringLiteral("OTHER%1").arg((i + 3) % 7));
    }
  });
  second->performAndWait([&] {
    for (int i = 0; i < 2000; ++i)
      found += ContactMO::contactsWithLinkID(QStringLiteral("LINK"), second)->size() == 2;
  });
  writer.join();
  EXPECT_EQ(found.load(), 2000);
  clearLinkTable();
}

TEST(LinkedCardsTest, MergedValuesNotesTagsAndModifications) {
  clearLinkTable();
  CardFixture f;
  f.run([&] {
    auto [a, b] = f.linkedPair();
    // Equal-length notes: the earlier card's, a separator, the other.
    a->setContentStr(QStringLiteral("one"));
    b->setContentStr(QStringLiteral("two"));
    EXPECT_EQ(a->compositeAttributedStringValueForKey(QStringLiteral("content"), true)->string(),
              QStringLiteral("one\n---\ntwo"));
    // A contained note appears once.
    b->setContentStr(QStringLiteral("one more"));
    EXPECT_EQ(a->compositeAttributedStringValueForKey(QStringLiteral("content"), true)->string(),
              QStringLiteral("one more"));
    // Tags differing in case all stay, equal-comparing ones in first-seen order.
    storeTags(*a, {QStringLiteral("work"), QStringLiteral("Family")});
    storeTags(*b, {QStringLiteral("Work"), QStringLiteral("family")});
    EXPECT_EQ(*a->compositeTagListValueForKey(QStringLiteral("tags"), true),
              (QStringList{QStringLiteral("Family"), QStringLiteral("family"),
                           QStringLiteral("work"), QStringLiteral("Work")}));
    // Integers fall through a stored 0 to the linked card.
    a->setValue(QStringLiteral("nameOrder"), 0);
    b->setValue(QStringLiteral("nameOrder"), 2);
    EXPECT_EQ(a->anyIntegerValueForKey(QStringLiteral("nameOrder"), true), 2);
    EXPECT_EQ(a->anyIntegerValueForKey(QStringLiteral("nameOrder"), false), 0);
    EXPECT_EQ(a->sourceContactForMergedValueForKey(QStringLiteral("nameOrder")), b);
    // The author of the latest modification.
    a->realSyncableInfo()->setValue(QStringLiteral("lastModTime"), basis::Date(100));
    a->realSyncableInfo()->setValue(QStringLiteral("lastModBy"), QStringLiteral("Ann"));
    b->realSyncableInfo()->setValue(QStringLiteral("lastModTime"), basis::Date(200));
    std::optional<QString> by;
    basis::Date when;
    a->getLastModBy(&by, &when, true);
    EXPECT_EQ(when, basis::Date(200));
    EXPECT_FALSE(by);
    a->getLastModBy(&by, &when, false);
    EXPECT_EQ(by, QStringLiteral("Ann"));
    const auto merged = a->mergedAttributes();
    EXPECT_EQ(merged.lastModTime, basis::Date(200));
    EXPECT_EQ(merged.values.value(QStringLiteral("nameOrder")), basis::Value(0));
  });
  clearLinkTable();
}

TEST(LinkedCardsTest, EmptyCards) {
  CardFixture f;
  f.run([&] {
    auto c = f.card(f.book());
    c->setValue(QStringLiteral("firstName"), QStringLiteral(""));
    EXPECT_TRUE(c->isEmpty());
    c->setContactTypeInt(1);
    EXPECT_FALSE(c->isEmpty());
    c->setContactTypeInt(0);
    f.field(c, 4, 0, QStringLiteral("a@b.c"));
    EXPECT_FALSE(c->isEmpty());
  });
}

TEST(MergedFieldsTest, PreferredFieldFavoursOwnFieldsAndSingletonsIgnoreLabels) {
  clearLinkTable();
  CardFixture f;
  f.run([&] {
    auto [a, b] = f.linkedPair();
    auto own = f.field(a, 18, 0x1000, QStringLiteral("111"));
    auto linked = f.field(b, 18, 0x1000, QStringLiteral("222"), 1);
    EXPECT_EQ(a->preferredFieldOfType(18, true), own);
    EXPECT_EQ(b->preferredFieldOfType(18, true), linked);
    EXPECT_EQ(a->preferredFieldOfType(18, 4095, 0x2000, std::nullopt, true), nullptr);
    auto job = f.field(a, 19, 77, QStringLiteral("Boss"));
    EXPECT_EQ(a->preferredFieldOfType(19, 3, 0, std::nullopt, false), job);
    EXPECT_TRUE(a->fieldsOfType(19, 3, 0, std::nullopt, false).isEmpty());
    auto custom = f.field(a, 4, 0, QStringLiteral("x@y.z"));
    custom->setFieldLabel(QStringLiteral("Club"));
    EXPECT_EQ(a->preferredFieldOfType(4, 4095, 0, QStringLiteral("Club"), false), custom);
    EXPECT_EQ(a->preferredFieldOfType(4, 4095, 0, QStringLiteral("Other"), false), nullptr);

    // Merged lists are freed of duplicates (the same number on both cards).
    f.field(b, 18, 0x1000, QStringLiteral("111"));
    EXPECT_EQ(a->fieldsOfType(18, true).size(), 2);
    EXPECT_EQ(a->sortOrderForNewFieldOfType(18, false), 1);
    own->setFieldSortInt(4);
    EXPECT_EQ(a->sortOrderForNewFieldOfType(18, false), 5);
    EXPECT_EQ(a->sortOrderForNewFieldOfType(21, false), 0);

    // A link ID without a table entry: the merged list is empty.
    auto lone = f.card(f.book(nullptr, QStringLiteral("B9")), QStringLiteral("L"));
    f.field(lone, 18, 0, QStringLiteral("333"));
    lone->setValue(QStringLiteral("localLinkID"), QStringLiteral("NOWHERE"));
    EXPECT_TRUE(lone->fieldsOfType(18, true).isEmpty());
    EXPECT_EQ(lone->fieldsOfType(18, false).size(), 1);
  });
  clearLinkTable();
}

TEST(MergedFieldsTest, PhotoOfCompaniesAndPeople) {
  CardFixture f;
  f.run([&] {
    auto c = f.card(f.book());
    auto logo = f.attachment(c, 2, QStringLiteral("logo.png"));
    EXPECT_EQ(c->photoAttachmentMerged(false), nullptr);
    c->setContactTypeInt(1);
    EXPECT_EQ(c->photoAttachmentMerged(false), logo);
    f.context->deleteObject(logo);
    f.context->processPendingChanges();
    auto photo = f.attachment(c, 1, QStringLiteral("p.jpg"));
    EXPECT_EQ(c->photoAttachmentMerged(false), photo);
  });
}

TEST(UniqueFieldsTest, IdentitiesByType) {
  CardFixture f;
  f.run([&] {
    auto a = f.card(f.book(nullptr, QStringLiteral("B1")), QStringLiteral("C1"));
    auto b = f.card(f.book(nullptr, QStringLiteral("B2")), QStringLiteral("C2"));
    const auto address = [&](const std::shared_ptr<ContactMO>& owner, const QString& street,
                             const QString& city) {
      auto fd = f.field(owner, 0, 0, std::nullopt);
      basis::Value::Dictionary d;
      if (!street.isEmpty()) d.insert(QStringLiteral("street"), street);
      d.insert(QStringLiteral("city"), city);
      fd->setFieldDictAsDictionary(d);
      return fd;
    };
    struct Row {
      const char* what;
      QList<FieldPtr> fields;
      bool skip;
      qsizetype expected;
    };
    const QList<Row> rows = {
        {"same e-mail twice on one card stays apart",
         {f.field(a, 4, 0, QStringLiteral("x@y.z")), f.field(a, 4, 0, QStringLiteral("x@y.z"))},
         false,
         2},
        {"skipping folds letter case",
         {f.field(a, 4, 0, QStringLiteral("x@y.z")), f.field(a, 4, 0, QStringLiteral("X@Y.Z"))},
         true,
         1},
        {"same street, other city",
         {address(a, QStringLiteral("Main 1"), QStringLiteral("A")),
          address(b, QStringLiteral("Main 1"), QStringLiteral("B"))},
         false,
         1},
        {"birthdays of two cards",
         {f.field(a, 3, 1, std::nullopt), f.field(b, 3, 1, std::nullopt)},
         false,
         1},
        {"social links differing in scheme",
         {f.field(a, 29, 0, QStringLiteral("https://s/x")),
          f.field(b, 29, 0, QStringLiteral("http://s/x"))},
         false,
         1},
        {"nicknames of two cards",
         {f.field(a, 12, 0, QStringLiteral("Al")), f.field(b, 12, 0, QStringLiteral("Bo"))},
         false,
         1},
        {"phones written two ways",
         {f.field(a, 18, 0, QStringLiteral("+1 (555) 123-4567")),
          f.field(b, 18, 0, QStringLiteral("+15551234567"))},
         false,
         1},
    };
    for (const Row& row : rows)
      EXPECT_EQ(ExtraDataMO::uniqueFields(row.fields, nullptr, row.skip).size(), row.expected)
          << row.what;

    // The favoured card's field survives; otherwise the longer structured value.
    auto mine = f.field(a, 4, 0, QStringLiteral("m@n.o"));
    auto theirs = f.field(b, 4, 0, QStringLiteral("m@n.o"), 1);
    EXPECT_EQ(ExtraDataMO::uniqueFields({theirs, mine}, a, false), QList<FieldPtr>{mine});
    auto plain = address(a, QStringLiteral("Elm"), QStringLiteral("X"));
    auto richer = address(b, QStringLiteral("Elm"), QStringLiteral("Longer city"));
    EXPECT_EQ(ExtraDataMO::uniqueFields({plain, richer}, nullptr, false).size(), 1);
    const auto c = f.card(f.book(nullptr, QStringLiteral("B3")), QStringLiteral("C3"));
    EXPECT_EQ(ExtraDataMO::uniqueFields({plain, richer}, c, false), QList<FieldPtr>{richer});
  });
}

TEST(UniqueFieldsTest, AttachmentsKeepOnePictureAndDropMissingFiles) {
  CardFixture f;
  f.run([&] {
    auto a = f.card(f.book(nullptr, QStringLiteral("B1")), QStringLiteral("C1"));
    auto b = f.card(f.book(nullptr, QStringLiteral("B2")), QStringLiteral("C2"));
    auto photoA = f.attachment(a, 1, QStringLiteral("a.jpg"));
    auto photoB = f.attachment(b, 1, QStringLiteral("b.jpg"));
    auto fileA = f.attachment(a, 0, QStringLiteral("doc.pdf"));
    auto fileB = f.attachment(b, 0, QStringLiteral("doc.pdf"));
    // Photo files are missing on disk: dropped; the files collapse to the favoured one.
    EXPECT_EQ(ExtraDataMO::uniqueAttachments({photoA, photoB, fileA, fileB}, a, false),
              (QList<AttachmentPtr>{fileA}));
    // With the photo's file present, one photo survives: the favoured card's.
    for (const auto& p : {photoA, photoB}) {
      const QString path = *p->pathForAttachmentByExpandingResourceURLs(false);
      QDir().mkpath(QFileInfo(path).path());
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(ExtraDataMO::uniqueAttachments({photoA, photoB}, a, false),
              (QList<AttachmentPtr>{photoA}));
    EXPECT_EQ(ExtraDataMO::uniqueAttachments({photoA, photoB}, nullptr, false),
              (QList<AttachmentPtr>{photoB}));
    EXPECT_EQ(attachmentIdentityKey(0, std::nullopt), QStringLiteral("0.(null)"));
    EXPECT_EQ(attachmentIdentityKey(2, QStringLiteral("x")), QStringLiteral("2"));
  });
}
