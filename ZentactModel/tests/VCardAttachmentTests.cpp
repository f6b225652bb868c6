// Photos, logos, sounds, keys and attached files read from vCards and written back.

#include "CardTestSupport.h"

#include "Vcardine/VCard.h"
#include "Vcardine/VCardDateFormatter.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Utilities/ContactsVCardExportScope.h"
#include "ZentactModel/Utilities/VCardReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ZentactModel/Entities/SharedAttachmentFetcher.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

// The address of a closed port on loopback: a download asked for fails at once.
const QString kPhotoURL = QStringLiteral("http://127.0.0.1:9/photo.jpg");

class VCardAttachmentTest : public cardtest::CardFixture, public ::testing::Test {
protected:
  // Photos kept at a link start downloads (refused here); the test ends once the shared
  // fetcher is idle, so no download reports back into a process that is going away.
  void TearDown() override {
    auto& fetcher = SharedAttachmentFetcher::shared();
    for (int i = 0; i < 3000; ++i) {
      if (fetcher.pendingFetch().isEmpty() && fetcher.fetchingPaths().isEmpty()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the attachment fetcher did not become idle";
  }

  std::shared_ptr<ContactMO> read(const QStringList& lines, std::shared_ptr<ContactMO> into = {}) {
    const QString text = QStringLiteral("BEGIN:VCARD\r\n") + lines.join(QStringLiteral("\r\n")) +
                         QStringLiteral("\r\nEND:VCARD\r\n");
    auto vcard = vcard::VCard::firstvCardFromString(text);
    EXPECT_TRUE(vcard) << text.toStdString();
    auto c = into ? into : card(book(), QStringLiteral("C%1").arg(++cards_));
    EXPECT_TRUE(reader.setContact(c, vcard, false, false, context));
    return c;
  }
  QString write(const std::shared_ptr<ContactMO>& c, int version, bool inlineAttachments) {
    auto vcard = reader.vCardFromContact(c, version, false, true, true, 1, inlineAttachments,
                                         std::nullopt, std::nullopt, context);
    if (!vcard) return QString();
    QString out;
    vcard::VCardDateFormatter formatter;
    vcard->generate(out, version, formatter);
    return out.remove(QStringLiteral("\r\n "));
  }
  static QByteArray stored(ContactAttachmentExtraMO& a) {
    QFile file(a.pathForAttachmentByExpandingResourceURLs(false).value_or(QString()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  VCardReader reader;
  int cards_ = 0;
};

const QByteArray kBytes("\xFF\xD8\xFF\xE0 picture bytes", 20);
const QString kBase64 = QString::fromLatin1(kBytes.toBase64());

} // namespace

TEST_F(VCardAttachmentTest, InlineDataBecomesStoredFiles) {
  run([&] {
    struct Row {
      QString line;
      std::uint64_t type;
      QString fileName; // a trailing "." means: any extension
      const char* proves;
    } rows[] = {
        {QStringLiteral("PHOTO;ENCODING=b;TYPE=JPEG:") + kBase64, 1,
         QStringLiteral("Photo-20.jpeg"), "TYPE gives the extension, in lower case"},
        {QStringLiteral("PHOTO:data:image/png;base64,") + kBase64, 1,
         QStringLiteral("Photo-20.png"), "a data URI's media type"},
        {QStringLiteral("LOGO;ENCODING=BASE64:") + kBase64, 2, QStringLiteral("Logo-20.jpg"),
         "no type: jpg"},
        {QStringLiteral("SOUND;ENCODING=b;TYPE=WAVE:") + kBase64, 3,
         QStringLiteral("Sound-20.wave"), "a sound"},
        {QStringLiteral("KEY;ENCODING=b:") + kBase64, 4, QStringLiteral("Key-20.jpg"),
         "inline KEY"},
        {QStringLiteral("X-OSTREL-ATTACH;ENCODING=b;X-FILENAME=report.final.pdf:") + kBase64, 0,
         QStringLiteral("report.final-20.pdf"), "a file keeps its own name"},
        {QStringLiteral("X-MS-CARDPICTURE;ENCODING=b:") + kBase64.left(10) + QStringLiteral(" ") +
             kBase64.mid(10),
         1, QStringLiteral("Photo-20.jpg"), "blanks of folded base64 are dropped"},
    };
    for (const auto& row : rows) {
      auto c = read({QStringLiteral("VERSION:3.0"), QStringLiteral("FN:X"), row.line});
      const auto attachments = c->attachmentExtras();
      ASSERT_EQ(attachments.size(), 1) << row.proves;
      auto& a = *attachments.first();
      EXPECT_EQ(a.attachmentTypeInt(), row.type) << row.proves;
      EXPECT_EQ(a.fileName(), row.fileName) << row.proves;
      EXPECT_EQ(stored(a), kBytes) << row.proves;
      EXPECT_TRUE(a.uid());
      EXPECT_FALSE(stringValue(a, QStringLiteral("localFilePath"))) << row.proves;
      EXPECT_TRUE(a.haveAttachmentOnDisk()) << row.proves;
    }
    auto none = read({"VERSION:3.0", "FN:X", "PHOTO;ENCODING=quoted-printable:abc",
                      "PHOTO:data:image/png;7bit,abc", "KEY:ssh-rsa AAAA"});
    EXPECT_TRUE(none->attachmentExtras().isEmpty()) << "no decodable data, no attachment";
    EXPECT_EQ(none->fieldsOfType(8, false).size(), 1) << "a KEY without inline data is a field";
  });
}

TEST_F(VCardAttachmentTest, TheCardKeepsExactlyTheAttachmentsTheVCardNames) {
  run([&] {
    const QString photo = QStringLiteral("PHOTO;VALUE=URL:") + kPhotoURL;
    auto c = read({"VERSION:3.0", "FN:X", photo, QStringLiteral("LOGO;ENCODING=b:") + kBase64});
    ASSERT_EQ(c->attachmentExtras().size(), 2);
    const auto urlPhoto = c->attachmentsOfType(1, false).first();
    EXPECT_EQ(urlPhoto->externalURL(), kPhotoURL);

    read({"VERSION:3.0", "FN:X", photo}, c);
    EXPECT_EQ(c->attachmentExtras(), QList<AttachmentPtr>{urlPhoto})
        << "the photo named again survives; the logo the vCard dropped goes";
    read({"VERSION:3.0", "FN:X"}, c);
    EXPECT_TRUE(c->attachmentExtras().isEmpty());
    EXPECT_TRUE(urlPhoto->isDeleted());
  });
}

TEST_F(VCardAttachmentTest, ARecroppedPhotoInvalidatesItsCachedFile) {
  run([&] {
    auto c = read({"VERSION:3.0", "FN:X",
                   QStringLiteral("PHOTO;VALUE=URL;X-ABCROP-RECTANGLE=ABClipRect_1&0&0&9&9&AAA:") +
                       kPhotoURL});
    auto a = c->attachmentsOfType(1, false).first();
    EXPECT_EQ(stringValue(*a, QStringLiteral("note")), QStringLiteral("ABClipRect_1&0&0&9&9&AAA"));
    const QString path = *a->pathForAttachmentByExpandingResourceURLs(false);
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto cache = [&] {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      a->setValue(QStringLiteral("fileModTime"), basis::Date(7.0));
      a->setValue(QStringLiteral("localFileModTime"), basis::Date(7.0));
    };
    cache();
    read({"VERSION:3.0", "FN:X",
          QStringLiteral("PHOTO;VALUE=URL;X-ABCROP-RECTANGLE=\"ABClipRect_1&amp;0&0&9&9&AAA\":") +
              kPhotoURL},
         c);
    EXPECT_TRUE(QFile::exists(path)) << "the same crop leaves the file alone";

    reader.preparingImportSnapshot = true;
    read({"VERSION:3.0", "FN:X",
          QStringLiteral("PHOTO;VALUE=URL;X-ABCROP-RECTANGLE=ABClipRect_1&0&0&5&5&BBB:") +
              kPhotoURL},
         c);
    EXPECT_TRUE(QFile::exists(path)) << "an import snapshot never invalidates";
    reader.preparingImportSnapshot = false;
    cache();

    read({"VERSION:3.0", "FN:X",
          QStringLiteral("PHOTO;VALUE=URL;X-ABCROP-RECTANGLE=ABClipRect_1&0&0&5&5&CCC:") +
              kPhotoURL},
         c);
    EXPECT_EQ(c->attachmentsOfType(1, false).first(), a);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(dateValue(*a, QStringLiteral("localFileModTime")));

    read({"VERSION:3.0", "FN:X", QStringLiteral("PHOTO;VALUE=URL:") + kPhotoURL}, c);
    EXPECT_FALSE(stringValue(*a, QStringLiteral("note"))) << "no crop: the note is cleared";
  });
}

TEST_F(VCardAttachmentTest, AnImportSnapshotOnlyReferencesLinks) {
  run([&] {
    reader.preparingImportSnapshot = true;
    auto c = card(book(), QStringLiteral("SNAP"));
    const auto stamped = c->realSyncableInfo()->dateTimeUserModification();
    read({"VERSION:4.0", "FN:X", QStringLiteral("PHOTO:") + kPhotoURL}, c);
    const auto a = c->attachmentsOfType(1, false).first();
    EXPECT_FALSE(dateValue(*a, QStringLiteral("fileModTime")));
    EXPECT_FALSE(a->object(QStringLiteral("needsToBeFetched")));
    EXPECT_EQ(c->realSyncableInfo()->dateTimeUserModification(), stamped);
  });
}

TEST_F(VCardAttachmentTest, SyncingMarksLinksForTheAccountToFetch) {
  run([&] {
    auto account = this->account(QStringLiteral("CardDAV"));
    auto b = book(account);
    b->setValue(QStringLiteral("localFetchAttachments"), true);
    auto c = card(b, QStringLiteral("SYNCED"));
    reader.isSyncing = true;
    read({"VERSION:3.0", "FN:X", QStringLiteral("PHOTO;VALUE=URL:") + kPhotoURL}, c);
    EXPECT_EQ(c->attachmentsOfType(1, false).first()->object(QStringLiteral("needsToBeFetched")),
              account);
    b->setValue(QStringLiteral("localFetchAttachments"), false);
    auto other = card(b, QStringLiteral("SYNCED2"));
    read({"VERSION:3.0", "FN:X", QStringLiteral("PHOTO;VALUE=URL:") + kPhotoURL}, other);
    EXPECT_FALSE(
        other->attachmentsOfType(1, false).first()->object(QStringLiteral("needsToBeFetched")));
  });
}

TEST_F(VCardAttachmentTest, WritingEmbedsOrReferences) {
  run([&] {
    auto c = read({"VERSION:3.0", "FN:X", QStringLiteral("PHOTO;ENCODING=b;TYPE=JPEG:") + kBase64,
                   QStringLiteral("X-OSTREL-ATTACH;ENCODING=b;X-FILENAME=a.pdf:") + kBase64});
    const QString v3 = write(c, 3, true);
    EXPECT_TRUE(v3.contains(QStringLiteral("PHOTO;ENCODING=B;TYPE=JPEG:") + kBase64))
        << v3.toStdString();
    EXPECT_TRUE(v3.contains(QStringLiteral("X-OSTREL-ATTACH;ENCODING=B;X-FILENAME=a-20.pdf:")))
        << v3.toStdString();
    // Version 4 writes data URIs; reading them back gives the same bytes and names.
    const QString v4 = write(c, 4, true);
    EXPECT_TRUE(v4.contains(QStringLiteral("PHOTO:data:image/jpeg;base64"))) << v4.toStdString();
    EXPECT_TRUE(
        v4.contains(QStringLiteral("X-OSTREL-ATTACH;X-FILENAME=a-20.pdf:data:application/pdf")))
        << v4.toStdString();
    auto again = card(book(), QStringLiteral("AGAIN"));
    reader.setContact(again, vcard::VCard::firstvCardFromString(v4), false, false, context);
    ASSERT_EQ(again->attachmentExtras().size(), 2);
    EXPECT_EQ(stored(*again->attachmentsOfType(1, false).first()), kBytes);
    EXPECT_EQ(again->attachmentsOfType(0, false).first()->fileName(),
              QStringLiteral("a-20-20.pdf"));

    auto linked = read(
        {"VERSION:3.0", "FN:X",
         QStringLiteral("PHOTO;VALUE=URL;X-ABCROP-RECTANGLE=ABClipRect_1&0&0&9&9&A:") + kPhotoURL});
    const QString byReference = write(linked, 3, false);
    EXPECT_TRUE(byReference.contains(QStringLiteral("PHOTO;VALUE=URL;X-ABCROP-RECTANGLE")))
        << byReference.toStdString();
    EXPECT_TRUE(byReference.contains(kPhotoURL));
    EXPECT_TRUE(write(linked, 4, false).contains(QStringLiteral("PHOTO;X-ABCROP-RECTANGLE")));
  });
}

TEST_F(VCardAttachmentTest, PhotosOfRealClientsSurviveARoundTrip) {
  // The cards of the vCard library's own tests, as phones, servers and 4.0 clients write them.
  const QString folder =
      basis::testing::testDataDir() + QStringLiteral("/../../Vcardine/tests/fixtures/");
  for (const char* name : {"phone-2.1.vcf", "server-3.0.vcf", "modern-4.0.vcf"}) {
    QFile file(folder + QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const auto cards = vcard::VCard::vCardsFromString(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(cards && !cards->isEmpty()) << name;
    run([&] {
      auto c = card(book(), QString::fromLatin1(name));
      reader.setContact(c, cards->first(), false, false, context);
      const auto photos = c->attachmentsOfType(1, false);
      ASSERT_EQ(photos.size(), 1) << name;
      const QByteArray bytes = stored(*photos.first());
      EXPECT_FALSE(bytes.isEmpty()) << name;
      for (int version : {3, 4}) {
        auto again = card(book(), QString::fromLatin1(name) + QString::number(version));
        reader.setContact(again, vcard::VCard::firstvCardFromString(write(c, version, true)), false,
                          false, context);
        ASSERT_EQ(again->attachmentsOfType(1, false).size(), 1) << name << " " << version;
        EXPECT_EQ(stored(*again->attachmentsOfType(1, false).first()), bytes)
            << name << " " << version;
      }
    });
  }
}
