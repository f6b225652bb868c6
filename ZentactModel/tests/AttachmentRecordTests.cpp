// Card attachments: where their files live, whether they are on disk, and attaching
// local, temporary, resource and global files.

#include "RecordTestSupport.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/bundle/Bundle.h"
#include "basis/time/Clock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace recordtest;

namespace {

using AttachmentPtr = std::shared_ptr<ContactAttachmentExtraMO>;

AttachmentPtr makeAttachment(RecordFixture& f, const std::shared_ptr<ContactMO>& card,
                             const std::optional<QString>& fileName,
                             const std::optional<QString>& link,
                             const std::optional<QString>& uid = QStringLiteral("U")) {
  auto a = f.insert<ContactAttachmentExtraMO>(QStringLiteral("ContactAttachmentExtra"));
  if (fileName) a->setValue(QStringLiteral("fileName"), *fileName);
  if (link) a->setExternalURL(*link);
  a->setUid(uid);
  a->setParentObject(card);
  return a;
}

void writeFile(const QString& path, const QByteArray& data = "data") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}

QString storeFolder() {
  return *FileAttachmentExtraMO::attachmentStoreFolder(true);
}

// The test's folders all lie in the machine's temporary directory: for the length of a
// test the system's temporary directory and the store's temporary support folder are
// fresh folders of their own, so that other paths count as ordinary files.
class TemporaryFolders {
public:
  TemporaryFolders()
      : previousTMPDIR_(qgetenv("TMPDIR")),
        previousSupport_(DBController::shared()->temporarySupportFolder) {
    system = basis::testing::makeTempDir(QStringLiteral("system"));
    own = basis::testing::makeTempDir(QStringLiteral("support"));
    qputenv("TMPDIR", system.toUtf8());
    DBController::shared()->temporarySupportFolder = own;
  }
  ~TemporaryFolders() {
    if (previousTMPDIR_.isEmpty())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", previousTMPDIR_);
    DBController::shared()->temporarySupportFolder = previousSupport_;
  }
  QString system, own;

private:
  QByteArray previousTMPDIR_;
  QString previousSupport_;
};

} // namespace

TEST(AttachmentPaths, NamesAndRefusals) {
  RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book());
    const QString folder = storeFolder();
    const QString resources = QDir::cleanPath(basis::Bundle::main().resourcePath());
    const QString longName(250, u'a');
    struct Row {
      std::optional<QString> fileName, link, uid;
      bool expand, opening;
      std::optional<QString> expected;
      const char* proves;
    };
    const Row rows[] = {
        {{},
         QStringLiteral("https://x.org/a/b.png"),
         {},
         false,
         false,
         folder + QStringLiteral("/x.org-a-b.png"),
         "a web link names a global file"},
        {{},
         QStringLiteral("http://x.org/a/b.png"),
         {},
         false,
         false,
         folder + QStringLiteral("/x.org-a-b.png"),
         "http and https share the file"},
        {{},
         QStringLiteral("https://x.org/a/\rb.png"),
         {},
         false,
         false,
         folder + QStringLiteral("/x.org-a-b.png"),
         "carriage returns are dropped"},
        {{},
         QStringLiteral("https://") + longName.left(100) + QStringLiteral("bb") +
             longName.left(148),
         {},
         false,
         false,
         folder + u'/' + longName.left(200),
         "long names keep 100 + 100"},
        {QStringLiteral("report.final.pdf"),
         {},
         {},
         false,
         false,
         folder + QStringLiteral("/report.final-(null).pdf"),
         "own file without uid"},
        {QStringLiteral("photo.jpg"),
         {},
         QStringLiteral("U1"),
         false,
         false,
         folder + QStringLiteral("/photo-U1.jpg"),
         "own file"},
        {QStringLiteral("photo.jpg"),
         {},
         QStringLiteral("../x"),
         false,
         false,
         {},
         "a uid that leaves the folder"},
        {QStringLiteral("photo.jpg"),
         {},
         QStringLiteral("a/b"),
         false,
         false,
         {},
         "a uid with a separator"},
        {QStringLiteral("a/b"),
         {},
         QStringLiteral("U"),
         false,
         false,
         folder + QStringLiteral("/a-b-U"),
         "a file name stays one name"},
        {{},
         QStringLiteral("zentact://images/man.png"),
         {},
         true,
         false,
         resources + QStringLiteral("/images/man.png"),
         "a resource link expands"},
        {{},
         QStringLiteral("zentact://images/man.png"),
         {},
         false,
         false,
         {},
         "a resource link without expanding"},
        {{}, QStringLiteral("zentact://../secret"), {}, true, false, {}, "resource link with .."},
        {{},
         QStringLiteral("zentact://a/../../secret"),
         {},
         true,
         false,
         {},
         "resource link that climbs out"},
        {{},
         QStringLiteral("zentact:///etc/passwd"),
         {},
         true,
         false,
         {},
         "absolute resource link"},
        {{},
         QStringLiteral("https://docs.google.com/d/1"),
         {},
         true,
         true,
         QStringLiteral("https://docs.google.com/d/1"),
         "a cloud document opens as itself"},
        {{},
         QStringLiteral("https://drive.google.com/d/1"),
         {},
         true,
         false,
         {},
         "a cloud document is never a file"},
        {{}, {}, {}, true, false, {}, "nothing to name"},
    };
    for (const auto& row : rows) {
      auto a = makeAttachment(f, card, row.fileName, row.link, row.uid);
      EXPECT_EQ(a->pathForAttachmentByExpandingResourceURLs(row.expand, row.opening), row.expected)
          << row.proves;
    }
  });
}

TEST(AttachmentPaths, FileNamesToShowAndUniqueness) {
  RecordFixture f;
  f.run([&] {
    auto account = f.account(kServiceCardDAV);
    account->setValue(QStringLiteral("url"), QStringLiteral("https://p01-contacts.icloud.com/"));
    auto card = f.card(f.book(account));
    auto doc = makeAttachment(f, card, {}, QStringLiteral("https://docs.google.com/d/1"), {});
    EXPECT_EQ(doc->attachmentFileName(), QStringLiteral("https://docs.google.com/d/1"));
    doc->setValue(QStringLiteral("fileName"), QStringLiteral("Plan"));
    EXPECT_EQ(doc->attachmentFileName(), QStringLiteral("Plan"));
    auto web = makeAttachment(f, card, {}, QStringLiteral("https://x.org/a/b.png"), {});
    EXPECT_EQ(web->attachmentFileName(), QStringLiteral("b.png"));
    EXPECT_FALSE(web->isUniqueAttachment());

    auto own = makeAttachment(f, card, {}, QStringLiteral("https://P02-Contacts.iCloud.com/p"));
    EXPECT_TRUE(own->isUniqueAttachment()) << "the account's own server";
    EXPECT_TRUE(own->isAttachment());
    auto elsewhere = f.card(f.book(nullptr, QStringLiteral("LOCAL")), QStringLiteral("C2"));
    own->setParentObject(elsewhere);
    EXPECT_FALSE(own->isUniqueAttachment()) << "a book without account";
    web->setDynAttachmentID(QStringLiteral("server-id"));
    EXPECT_TRUE(web->isUniqueAttachment());
  });
}

TEST(AttachmentDisk, PresenceAndRemoval) {
  RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book());
    const basis::Date t1(100.0), t2(200.0);

    auto own = makeAttachment(f, card, QStringLiteral("a.txt"), {});
    writeFile(*own->pathForAttachmentByExpandingResourceURLs(false));
    EXPECT_FALSE(own->haveAttachmentOnDisk()) << "a file never saved here is not current";
    own->setValue(QStringLiteral("fileModTime"), t1);
    own->setValue(QStringLiteral("localFileModTime"), t1);
    EXPECT_TRUE(own->haveAttachmentOnDisk());
    own->setValue(QStringLiteral("fileModTime"), t2);
    EXPECT_FALSE(own->haveAttachmentOnDisk()) << "a newer version on the server";

    auto web = makeAttachment(f, card, {}, QStringLiteral("https://x.org/shared.png"));
    web->setValue(QStringLiteral("fileModTime"), t1);
    EXPECT_FALSE(web->haveAttachmentOnDisk());
    writeFile(*web->pathForAttachmentByExpandingResourceURLs(false));
    EXPECT_TRUE(web->haveAttachmentOnDisk());
    EXPECT_EQ(dateValue(*web, QStringLiteral("localFileModTime")), t1);
    EXPECT_TRUE(
        makeAttachment(f, card, {}, QStringLiteral("zentact://x.png"))->haveAttachmentOnDisk());

    web->deleteAttachmentOnDisk();
    EXPECT_TRUE(QFile::exists(*web->pathForAttachmentByExpandingResourceURLs(false)));
    const QString ownPath = *own->pathForAttachmentByExpandingResourceURLs(false);
    own->deleteAttachmentOnDisk();
    EXPECT_FALSE(QFile::exists(ownPath));
  });
}

TEST(AttachmentDisk, SavedWhileSyncingWithoutUidOnlyRecordsTheTime) {
  RecordFixture f;
  f.run([&] {
    auto card = f.card(f.book());
    const auto stamped = card->realSyncableInfo()->dateTimeUserModification();
    auto a = makeAttachment(f, card, QStringLiteral("a.txt"), {}, std::nullopt);
    a->setValue(QStringLiteral("fileModTime"), basis::Date(5.0));
    a->noteAttachmentWasSavedToDiskAndTouchParentObject(false, f.context, true);
    EXPECT_EQ(dateValue(*a, QStringLiteral("localFileModTime")), basis::Date(5.0));
    EXPECT_EQ(card->realSyncableInfo()->dateTimeUserModification(), stamped);
    EXPECT_TRUE(f.taskManager->events.isEmpty());

    a->noteAttachmentWasSavedToDiskAndTouchParentObject(true, f.context, false);
    EXPECT_NE(card->realSyncableInfo()->dateTimeUserModification(), stamped);
    EXPECT_TRUE(f.taskManager->events.isEmpty())
        << "a private context's change reaches the main context when it saves";
  });
}

TEST(AttachingFiles, LocalTemporaryAndResourceFiles) {
  RecordFixture f;
  TemporaryFolders folders;
  f.run([&] {
    auto card = f.card(f.book());
    const QString resources = QDir::cleanPath(basis::Bundle::main().resourcePath());
    auto resource = ExtraDataMO::findOrCreateLocalAttachmentAtPath(
        resources + QStringLiteral("/images/man.png"), card, false, false, f.context, false);
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->externalURL(), QStringLiteral("zentact://images/man.png"));
    EXPECT_TRUE(dateValue(*resource, QStringLiteral("fileModTime")));
    EXPECT_EQ(
        ExtraDataMO::findOrCreateLocalAttachmentAtPath(
            resources + QStringLiteral("/images/man.png"), card, false, false, f.context, false),
        resource);

    const QString ordinary =
        basis::testing::makeTempDir(QStringLiteral("docs")) + QStringLiteral("/user-file.txt");
    writeFile(ordinary, "hello");
    auto copied = ExtraDataMO::findOrCreateLocalAttachmentAtPath(ordinary, card, false, false,
                                                                 f.context, false);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->fileName(), QStringLiteral("user-file.txt"));
    EXPECT_EQ(stringValue(*copied, QStringLiteral("localFilePath")), ordinary);
    QFile stored(*copied->pathForAttachmentByExpandingResourceURLs(false));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("hello"));
    EXPECT_TRUE(copied->haveAttachmentOnDisk());

    const QString missing = QFileInfo(ordinary).absolutePath() + QStringLiteral("/missing.txt");
    const auto before = card->attachmentExtras().size();
    EXPECT_FALSE(ExtraDataMO::findOrCreateLocalAttachmentAtPath(missing, card, false, false,
                                                                f.context, false));
    EXPECT_EQ(card->attachmentExtras().size(), before) << "the failed record is deleted";

    const QString temporary = folders.system + QStringLiteral("/scan.pdf");
    writeFile(temporary);
    auto scan = ExtraDataMO::findOrCreateLocalAttachmentAtPath(temporary, card, false, false,
                                                               f.context, false);
    ASSERT_TRUE(scan);
    EXPECT_FALSE(stringValue(*scan, QStringLiteral("localFilePath")));
    EXPECT_TRUE(QFile::exists(*scan->pathForAttachmentByExpandingResourceURLs(false)));
  });
}

TEST(AttachingFiles, GlobalFilesAndReferences) {
  RecordFixture f;
  basis::ScopedTestClock clock(basis::Date::now());
  std::shared_ptr<ContactMO> card;
  AttachmentPtr waiting;
  f.run([&] {
    card = f.card(f.book());
    const auto stamped = card->realSyncableInfo()->dateTimeUserModification();
    auto reference = ExtraDataMO::externalResourceAttachmentFromURL(
        QStringLiteral("https://x.org/ref.png"), card, true, false, f.context, false, true);
    EXPECT_EQ(reference->externalURL(), QStringLiteral("https://x.org/ref.png"));
    EXPECT_FALSE(dateValue(*reference, QStringLiteral("fileModTime")));
    EXPECT_EQ(card->realSyncableInfo()->dateTimeUserModification(), stamped)
        << "a reference does not stamp the card";

    writeFile(
        *FileAttachmentExtraMO::pathForGlobalFileURL(QStringLiteral("https://x.org/here.png")));
    auto present = ExtraDataMO::findOrCreateExternalResourceAttachmentFromURL(
        QStringLiteral("https://x.org/here.png"), card, true, false, f.context, false);
    EXPECT_TRUE(present->haveAttachmentOnDisk());
    EXPECT_EQ(ExtraDataMO::findOrCreateExternalResourceAttachmentFromURL(
                  QStringLiteral("https://x.org/here.png"), card, true, false, f.context, false),
              present);

    waiting = ExtraDataMO::findOrCreateExternalResourceAttachmentFromURL(
        QStringLiteral("https://x.org/later.png"), card, true, false, f.context, false);
  });
  // The file shows up after a few looks and is adopted.
  clock.advance(1.0);
  f.run([] {});
  writeFile(
      *FileAttachmentExtraMO::pathForGlobalFileURL(QStringLiteral("https://x.org/later.png")));
  clock.advance(1.0);
  f.run([&] {
    EXPECT_TRUE(dateValue(*waiting, QStringLiteral("fileModTime")));
    EXPECT_TRUE(waiting->haveAttachmentOnDisk());
    // A file that never shows up leaves the record in place.
    waiting = ExtraDataMO::findOrCreateExternalResourceAttachmentFromURL(
        QStringLiteral("https://x.org/never.png"), card, true, false, f.context, false);
  });
  for (int i = 0; i < 32; ++i) {
    clock.advance(1.0);
    f.run([] {});
  }
  f.run([&] { EXPECT_FALSE(waiting->isDeleted()); });
}

TEST(AttachingFiles, WatchedTemporaryFiles) {
  RecordFixture f;
  basis::ScopedTestClock clock(basis::Date::now());
  TemporaryFolders folders;
  const QString own = folders.own;
  std::shared_ptr<ContactMO> card;
  AttachmentPtr never, settled, shared, fromShorter;
  const QString sharedPath = folders.system + QStringLiteral("/note.txt");
  f.run([&] {
    card = f.card(f.book());
    never = ExtraDataMO::findOrCreateLocalAttachmentAtPath(own + QStringLiteral("/never.pdf"), card,
                                                           true, false, f.context, false);
    ASSERT_TRUE(never) << "a temporary file may still come";
    writeFile(own + QStringLiteral("/settled.pdf"), "v1");
    settled = ExtraDataMO::findOrCreateLocalAttachmentAtPath(own + QStringLiteral("/settled.pdf"),
                                                             card, true, false, f.context, false);
    writeFile(sharedPath);
    shared = ExtraDataMO::findOrCreateLocalAttachmentAtPath(sharedPath, card, true, false,
                                                            f.context, false);
    writeFile(own + QStringLiteral("/download"), "whole");
    fromShorter = ExtraDataMO::findOrCreateLocalAttachmentAtPath(
        own + QStringLiteral("/download.part"), card, true, false, f.context, false);
    EXPECT_EQ(stringValue(*fromShorter, QStringLiteral("localFilePath")),
              own + QStringLiteral("/download"));
  });
  clock.advance(1.0);
  f.run([] {});
  // A change is copied into the store at the next look.
  writeFile(own + QStringLiteral("/settled.pdf"), "version two");
  {
    QFile changed(own + QStringLiteral("/settled.pdf"));
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    changed.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
  }
  for (int i = 0; i < 130; ++i) {
    clock.advance(1.0);
    f.run([] {});
  }
  f.run([&] {
    EXPECT_TRUE(never->isDeleted()) << "the file never appeared";
    QFile stored(*settled->pathForAttachmentByExpandingResourceURLs(false));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("version two"));
    EXPECT_FALSE(stringValue(*settled, QStringLiteral("localFilePath")));
    EXPECT_FALSE(QFile::exists(own + QStringLiteral("/settled.pdf")))
        << "cleaned up in the store's own temporary folder";
    EXPECT_FALSE(stringValue(*shared, QStringLiteral("localFilePath")));
    EXPECT_TRUE(QFile::exists(sharedPath)) << "the shared temporary directory is left alone";
    EXPECT_FALSE(fromShorter->isDeleted());
  });
}
