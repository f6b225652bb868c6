// Attachments over CardDAV against Radicale on loopback: files that cards refer to by URL
// are downloaded after a good run, one pass at a time, and photos of pushed cards are
// inlined reduced to the image budget.

#include "CardDAVTestSupport.h"

#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVImages.h"
#include "net/testing/LoopbackServer.h"

#include <QBuffer>
#include <QImageReader>

#include <atomic>

namespace {

using namespace carddavtest;
using S = RemoteServiceState;

QByteArray jpeg(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, 90));
  return *DXJPEGDataFromCGImage(image, 0.9);
}

class CardDAVAttachments : public CardDAVFixture {
protected:
  // Ports of their own, beside those of the other peer tests.
  int port() const {
    static const QStringList cases = {QStringLiteral("LinkedFilesAreFetchedAfterAGoodRun"),
                                      QStringLiteral("PushedPhotosAreReducedToTheBudget"),
                                      QStringLiteral("OversizedCardsLoseTheirFilesButNotThePhoto")};
    const auto index = cases.indexOf(
        QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    EXPECT_GE(index, 0) << "give the test a port";
    return testPortBase() + 70 + int(index);
  }
  void SetUp() override {
    server = std::make_unique<DavServer>(Peer::radicale, port());
    ASSERT_TRUE(server->started()) << "Radicale did not start on port " << port();
    ASSERT_TRUE(server->makeDefaultBook());
    makeTask(server->base() + QStringLiteral("/user/"));
  }

  std::shared_ptr<ContactAttachmentExtraMO> linked(const std::shared_ptr<ContactMO>& card,
                                                   const QString& url, std::uint64_t type) {
    auto attachment = ExtraDataMO::externalResourceAttachmentFromURL(url, card, false, false,
                                                                     main(), false, true);
    EXPECT_TRUE(attachment) << url.toStdString();
    attachment->setAttachmentTypeInt(type);
    attachment->setObject(FileAttachmentExtraAttribute::needsToBeFetched(), service);
    return attachment;
  }
  // The attachment of the link in the main context.
  std::shared_ptr<ContactAttachmentExtraMO> attachmentOf(const QString& url) {
    main()->refreshAllObjects();
    for (const auto& object : main()->fetch(ContactAttachmentExtraMO::fetchRequest()))
      if (auto a = std::dynamic_pointer_cast<ContactAttachmentExtraMO>(object);
          a && !a->isDeleted() && a->externalURL() == url)
        return a;
    return nullptr;
  }
  bool queued(const QString& url) {
    auto a = attachmentOf(url);
    return a && a->object(FileAttachmentExtraAttribute::needsToBeFetched()) != nullptr;
  }

  std::unique_ptr<DavServer> server;
};

TEST_F(CardDAVAttachments, LinkedFilesAreFetchedAfterAGoodRun) {
  std::atomic<bool> pageIsAPicture = false;
  const QByteArray picture = jpeg(64, 48);
  net::LoopbackServer web([&](const net::LoopbackRequest& request) {
    const QByteArray path = request.target;
    if (path == "/photo.jpg" || (path == "/page.jpg" && pageIsAPicture))
      return net::LoopbackResponse::text(200, picture);
    if (path == "/page.jpg") return net::LoopbackResponse::text(200, "<html>Not here</html>");
    if (path == "/file.bin") return net::LoopbackResponse::text(200, "any bytes at all");
    if (path == "/empty.png") return net::LoopbackResponse::text(200, QByteArray());
    return net::LoopbackResponse::text(404, "no");
  });
  auto link = [&](const char* path) { return web.url(QString::fromLatin1(path)); };
  auto requestsFor = [&](const QByteArray& path) {
    int n = 0;
    for (const auto& r : web.requests()) n += r.target == path;
    return n;
  };

  // Nothing queued: the run ends without a pass.
  ASSERT_EQ(runOnce(), S::idle);
  EXPECT_FALSE(task->stepTrace().contains(QStringLiteral("fileSync")));
  auto book = onlyBook();
  ASSERT_TRUE(book);
  book->setLocalFetchAttachmentsBool(true);
  ASSERT_TRUE(main()->save());

  // Cards of the server name their pictures by URL; the pull queues them.
  ASSERT_EQ(server->put(server->bookPath() + QStringLiteral("p1.vcf"),
                        cardText(QStringLiteral("p1"), QStringLiteral("Photo"),
                                 QStringLiteral("PHOTO;VALUE=uri:%1\r\n").arg(link("/photo.jpg")))),
            "201");
  ASSERT_EQ(server->put(server->bookPath() + QStringLiteral("p2.vcf"),
                        cardText(QStringLiteral("p2"), QStringLiteral("Logo"),
                                 QStringLiteral("LOGO;VALUE=uri:%1\r\n").arg(link("/page.jpg")))),
            "201");
  // A local card with one attachment of every other kind.
  auto card = CommonDataMO::makeContactInBook(book, main(), false, false);
  card->setTitleStr(QStringLiteral("Files"));
  linked(card, link("/file.bin"), 0);
  linked(card, link("/empty.png"), 2);
  linked(card, link("/missing.jpg"), 1);
  linked(card, QStringLiteral("ftp://127.0.0.1/elsewhere.jpg"), 1);
  auto stored = linked(card, link("/stored.jpg"), 1);
  stored->setObject(FileAttachmentExtraAttribute::needsToBeFetched(), nullptr);
  stored->addObject(FileAttachmentExtraAttribute::needsToBeStored(), service);
  ASSERT_TRUE(main()->save());

  ASSERT_EQ(runOnce(), S::idle);
  EXPECT_TRUE(task->stepTrace().contains(QStringLiteral("fileSync")));
  auto fileOf = [&](const char* path) {
    return FileAttachmentExtraMO::pathForGlobalFileURL(link(path)).value_or(QString());
  };
  // Fetched and saved: the photo (a picture) and the file (taken without a check).
  ASSERT_TRUE(attachmentOf(link("/photo.jpg")));
  EXPECT_FALSE(queued(link("/photo.jpg")));
  EXPECT_TRUE(isValidImageFileAtPath(fileOf("/photo.jpg")));
  EXPECT_TRUE(attachmentOf(link("/photo.jpg"))->haveAttachmentOnDisk());
  EXPECT_FALSE(queued(link("/file.bin")));
  QFile file(fileOf("/file.bin"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "any bytes at all");
  // A page where a logo should be, an empty logo and a missing photo stay queued and
  // leave no file; each was asked for once in the pass.
  for (const char* path : {"/page.jpg", "/empty.png", "/missing.jpg"}) {
    EXPECT_TRUE(queued(link(path))) << path;
    EXPECT_FALSE(QFileInfo::exists(fileOf(path))) << path;
    EXPECT_EQ(requestsFor(path), 1) << path;
  }
  // Not a web address, and a store request: out of their queues without a request.
  EXPECT_FALSE(queued(QStringLiteral("ftp://127.0.0.1/elsewhere.jpg")));
  EXPECT_TRUE(attachmentOf(link("/stored.jpg"))
                  ->objects(FileAttachmentExtraAttribute::needsToBeStored())
                  .isEmpty());
  EXPECT_EQ(requestsFor("/stored.jpg"), 0);
  EXPECT_EQ(requestsFor("/photo.jpg"), 1);

  // The next good run tries the queued ones again.
  pageIsAPicture = true;
  ASSERT_EQ(runOnce(), S::idle);
  EXPECT_FALSE(queued(link("/page.jpg")));
  EXPECT_TRUE(isValidImageFileAtPath(fileOf("/page.jpg")));
  EXPECT_TRUE(queued(link("/missing.jpg")));
  EXPECT_EQ(requestsFor("/page.jpg"), 2);
  EXPECT_EQ(requestsFor("/photo.jpg"), 1);
}

TEST_F(CardDAVAttachments, PushedPhotosAreReducedToTheBudget) {
  ASSERT_EQ(runOnce(), S::idle);
  auto book = onlyBook();
  ASSERT_TRUE(book);
  const QString folder = basis::testing::makeTempDir(QStringLiteral("carddav-photo"));
  QFile photo(folder + QStringLiteral("/photo.jpg"));
  ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
  photo.write(jpeg(300, 300));
  photo.close();
  advance(5);
  auto card = CommonDataMO::makeContactInBook(book, main(), false, false);
  card->setTitleStr(QStringLiteral("Pictured"));
  auto attachment = ExtraDataMO::findOrCreateLocalAttachmentAtPath(photo.fileName(), card, false,
                                                                   false, main(), false);
  ASSERT_TRUE(attachment);
  attachment->setAttachmentTypeInt(1);
  ASSERT_TRUE(main()->save());
  QDir(folder).removeRecursively();

  ASSERT_EQ(runOnce(), S::idle);
  QByteArray sent;
  for (const auto& href : server->members(server->bookPath()))
    if (const auto body = server->get(href); body.contains("Pictured")) sent = body;
  sent.replace("\r\n ", "");
  static const QRegularExpression property(QStringLiteral("PHOTO[^:\\r\\n]*:([A-Za-z0-9+/=]+)"));
  const auto match = property.match(QString::fromLatin1(sent));
  ASSERT_TRUE(match.hasMatch()) << sent.toStdString();
  QBuffer buffer;
  buffer.setData(QByteArray::fromBase64(match.captured(1).toLatin1()));
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  QImageReader reader(&buffer);
  EXPECT_EQ(reader.format(), "jpeg");
  EXPECT_EQ(reader.size(), QSize(250, 250)) << "a 300 x 300 photo goes as 250 x 250";
}

TEST_F(CardDAVAttachments, OversizedCardsLoseTheirFilesButNotThePhoto) {
  ASSERT_EQ(runOnce(), S::idle);
  auto book = onlyBook();
  ASSERT_TRUE(book);
  const QString folder = basis::testing::makeTempDir(QStringLiteral("carddav-heavy"));
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(folder + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  // Inlined as Base64 the file alone is above the default largest card of 204800 bytes.
  const QString big = write(QStringLiteral("big.bin"), QByteArray(160000, 'z'));
  const QString face = write(QStringLiteral("face.jpg"), jpeg(40, 40));
  advance(5);
  auto card = CommonDataMO::makeContactInBook(book, main(), false, false);
  card->setTitleStr(QStringLiteral("Heavy"));
  auto file =
      ExtraDataMO::findOrCreateLocalAttachmentAtPath(big, card, false, false, main(), false);
  auto photo =
      ExtraDataMO::findOrCreateLocalAttachmentAtPath(face, card, false, false, main(), false);
  ASSERT_TRUE(file && photo);
  file->setAttachmentTypeInt(0);
  photo->setAttachmentTypeInt(1);
  const QString uid = card->realSyncableInfo()->uid();
  ASSERT_TRUE(main()->save());
  QDir(folder).removeRecursively();

  ASSERT_EQ(runOnce(), S::idle);
  QByteArray sent;
  for (const auto& href : server->members(server->bookPath()))
    if (const auto body = server->get(href); body.contains("Heavy")) sent = body;
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_FALSE(sent.contains("X-OSTREL-ATTACH"));
  EXPECT_TRUE(sent.contains("PHOTO"));
  EXPECT_LT(sent.size(), 204800);
  main()->refreshAllObjects();
  QList<std::uint64_t> kinds;
  for (const auto& attachment : cards()[uid]->attachmentExtras())
    if (!attachment->isDeleted()) kinds.append(attachment->attachmentTypeInt());
  EXPECT_EQ(kinds, QList<std::uint64_t>{1}) << "the photo stays, the file goes";
  EXPECT_EQ(log.count(QStringLiteral("RemoteServiceTask: adding conflict for: %1 (reason: "
                                     "attachment_stripped")
                          .arg(uid)),
            1);
}

} // namespace
