#include "ModelTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zentact;
using modeltest::ControllerFixture;
using modeltest::LogRecorder;

namespace {

void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RecordingPresenter : public MigrationProgressPresenter {
public:
  void showStatus(const QString&) override {}
  void showProgress(double, const QString&, const std::optional<QString>&) override {}
  void close() override {}
};

} // namespace

TEST(LegacyLocation, CopiesWhatExistsAndMergesAttachments) {
  LogRecorder log;
  ControllerFixture f;
  const QString legacy = f.databasePath(DBStorageMode::legacy);
  const QString shared = f.databasePath(DBStorageMode::appGroup);
  EXPECT_FALSE(DBController::needsLegacyDBMigration(f.appName)) << "no legacy database";
  write(legacy, "legacy database");
  const QString legacyAttachments = QFileInfo(legacy).path() + QStringLiteral("/Attachments");
  write(legacyAttachments + QStringLiteral("/both.jpg"), "legacy copy");
  const QString sharedAttachments = QFileInfo(shared).path() + QStringLiteral("/Attachments");
  write(sharedAttachments + QStringLiteral("/both.jpg"), "shared copy");
  write(sharedAttachments + QStringLiteral("/shared-only.jpg"), "stays");
  EXPECT_TRUE(DBController::needsLegacyDBMigration(f.appName));

  auto progress = std::make_shared<MigrationProgress>(std::make_shared<RecordingPresenter>());
  bool done = false;
  auto run = [&]() -> basis::Task<void> {
    auto copy = f.controller->migrateFromLegacyLocation(f.appName, shared, progress);
    co_await std::move(copy);
    done = true;
  };
  basis::detach(run(), basis::DispatchQueue::main());
  f.loop.runUntil([&] { return done; }, 10);
  ASSERT_TRUE(done);
  EXPECT_EQ(read(shared), QByteArray("legacy database"));
  EXPECT_EQ(read(sharedAttachments + QStringLiteral("/both.jpg")), QByteArray("legacy copy"));
  EXPECT_EQ(read(sharedAttachments + QStringLiteral("/shared-only.jpg")), QByteArray("stays"));
  EXPECT_EQ(read(legacy), QByteArray("legacy database")) << "copied, never moved";
  EXPECT_EQ(log.count(QStringLiteral("DBController: Source does not exist, skipping: ")), 2);
  EXPECT_EQ(log.count(QStringLiteral("DBController: Replacing existing file: ")), 1);
  EXPECT_EQ(log.count(QStringLiteral("DBController: Legacy migration completed. Copied 1 items.")),
            1);
  EXPECT_EQ(progress->processedItems, 4);
  EXPECT_FALSE(DBController::needsLegacyDBMigration(f.appName)) << "the shared file exists now";
}
