// The shared attachment fetcher against a loopback server.

#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/SharedAttachmentFetcher.h"
#include "basis/defaults/UserDefaults.h"
#include "net/testing/LoopbackServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class FetcherTest : public ::testing::Test {
protected:
  FetcherTest()
      : server([this](const net::LoopbackRequest& request) {
          const QByteArray path = request.target;
          if (path == "/missing") return net::LoopbackResponse::text(404, "no");
          if (path == "/moved") return net::LoopbackResponse::redirect(302, "/photo.jpg");
          if (path == "/big") return net::LoopbackResponse::text(200, QByteArray(4096, 'x'));
          return net::LoopbackResponse::text(200, "picture:" + path);
        }) {}
  ~FetcherTest() override {
    basis::UserDefaults::standard()->removeObject(SharedAttachmentFetcher::kMaximumFileSizeKey);
  }
  QString link(const char* path) const { return server.url(QString::fromLatin1(path)); }
  static QString target(const QString& link) {
    return *FileAttachmentExtraMO::pathForGlobalFileURL(link);
  }
  // Waits until nothing is queued or running (every download ends, with or without a
  // file, within the session's own time-outs).
  void settle() {
    for (int i = 0; i < 1000; ++i) {
      if (fetcher->pendingFetch().isEmpty() && fetcher->fetchingPaths().isEmpty()) return;
      QThread::msleep(10);
    }
    FAIL() << "the fetcher never became idle";
  }
  static QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  int requestsFor(const QByteArray& path) const {
    int n = 0;
    for (const auto& r : server.requests()) n += r.target == path;
    return n;
  }

  net::LoopbackServer server;
  std::shared_ptr<SharedAttachmentFetcher> fetcher = SharedAttachmentFetcher::make();
};

} // namespace

TEST_F(FetcherTest, DownloadsEachLinkOnceIntoItsGlobalFile) {
  const QString photo = link("/photo.jpg");
  QFile::remove(target(photo));
  fetcher->fetchLink(photo);
  fetcher->fetchLink(photo);
  settle();
  EXPECT_EQ(contents(target(photo)), QByteArray("picture:/photo.jpg"));
  EXPECT_EQ(requestsFor("/photo.jpg"), 1) << "a link already queued is not queued again";
  fetcher->fetchLink(photo);
  settle();
  EXPECT_EQ(requestsFor("/photo.jpg"), 1) << "an existing file is not fetched again";
  // Leftover temporary files would pile up in the store folder.
  const QStringList left =
      QDir(QFileInfo(target(photo)).absolutePath())
          .entryList({QStringLiteral(".download-*")}, QDir::Hidden | QDir::Files);
  EXPECT_TRUE(left.isEmpty()) << left.join(u',').toStdString();
}

TEST_F(FetcherTest, RefusedAnswersAndLinksLeaveNoFile) {
  basis::UserDefaults::standard()->set(SharedAttachmentFetcher::kMaximumFileSizeKey,
                                       std::int64_t{1000});
  struct Row {
    QString link;
    const char* proves;
  } rows[] = {
      {link("/missing"), "a 404"},
      {link("/moved"), "a redirect is not followed"},
      {link("/big"), "a body over the size cap"},
      {QStringLiteral("ftp://127.0.0.1:%1/file.jpg").arg(server.port()), "not a web link"},
      {QStringLiteral("zentact://images/man.png"), "a resource link"},
      {QStringLiteral("https://docs.google.com/document/d/1"), "a cloud document"},
  };
  for (const auto& row : rows) {
    const auto path = FileAttachmentExtraMO::pathForGlobalFileURL(row.link);
    if (path) QFile::remove(*path);
    fetcher->fetchLink(row.link);
    settle();
    if (path) EXPECT_FALSE(QFileInfo::exists(*path)) << row.proves;
  }
  EXPECT_EQ(requestsFor("/photo.jpg"), 0) << "the redirect's target was never asked for";
  EXPECT_EQ(server.requests().size(), 3) << "only the web links reached the server";

  // A failed link may be asked for again, and the next one still runs.
  basis::UserDefaults::standard()->removeObject(SharedAttachmentFetcher::kMaximumFileSizeKey);
  fetcher->fetchLink(link("/big"));
  settle();
  EXPECT_EQ(contents(target(link("/big"))).size(), 4096);
}
