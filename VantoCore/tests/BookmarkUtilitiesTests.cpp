#include "VantoCore/Files/BookmarkUtilities.h"

#include "basis/defaults/UserDefaults.h"
#include "basis/testing/TestSupport.h"

#include <QDir>
#include <QFile>

#include <cstdio>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

// Stands in for the interface half: counts what the bookmarks ask of it.
struct CountingInterface : BookmarkUtilities::Interface {
  std::optional<basis::Url> askUserForSecureFileURLToPath(const QString&) override {
    ++asked;
    return std::nullopt;
  }
  void restorableStateChanged() override { ++stateChanges; }
  int asked = 0;
  int stateChanges = 0;
};

basis::Value::Dictionary stored(const QString& key) {
  return basis::UserDefaults::standard()->dictionaryForKey(key).value_or(
      basis::Value::Dictionary{});
}

basis::Url fileUrl(const QString& path) {
  return basis::Url::fromFilePath(path);
}

class Bookmarks : public ::testing::Test {
protected:
  void SetUp() override {
    BookmarkUtilities::setInterface(interface);
    // The documents folder is read under the test's own configuration folder.
    qputenv("XDG_CONFIG_HOME", basis::testing::testHome().toUtf8());
    for (const auto& key :
         {BookmarkUtilities::kSecureBookmarksKey, BookmarkUtilities::kNormalBookmarksKey})
      basis::UserDefaults::standard()->removeObject(key);
    folder = basis::testing::makeTempDir(u"bookmarks"_qs);
    file = folder + u"/a.txt"_qs;
    write(file, "a");
    ASSERT_TRUE(QDir(folder).mkdir(u"notes"_qs));
  }

  static void write(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }

  void TearDown() override { BookmarkUtilities::setInterface(nullptr); }

  QString folder, file;
  std::shared_ptr<CountingInterface> interface = std::make_shared<CountingInterface>();
};

TEST_F(Bookmarks, StoredBookmarkResolvesUnderItsKeys) {
  ASSERT_TRUE(BookmarkUtilities::addSecureBookmark(fileUrl(file), u"~/a.txt"_qs, nullptr));
  EXPECT_TRUE(stored(BookmarkUtilities::kSecureBookmarksKey).contains(file));
  EXPECT_EQ(BookmarkUtilities::getSecureBookmark(u"~/a.txt"_qs), fileUrl(file))
      << "the alternate key";
  EXPECT_TRUE(BookmarkUtilities::isURLExpandedFromSecureBookmark(fileUrl(file)));

  // A folder stored only with a trailing slash is found under its plain path; a plain
  // bookmark does not enter the expanded set.
  const QString notes = folder + u"/notes"_qs;
  ASSERT_TRUE(BookmarkUtilities::addBookmarkForFileURL(
      fileUrl(notes), notes + u'/', BookmarkUtilities::kCreationMinimalBookmark,
      BookmarkUtilities::kNormalBookmarksKey, nullptr));
  BookmarkUtilities::removeBookmarkWithPath(notes, BookmarkUtilities::kNormalBookmarksKey);
  EXPECT_EQ(BookmarkUtilities::getNormalBookmark(notes), basis::Url::fromFilePath(notes, true));
  EXPECT_FALSE(BookmarkUtilities::isURLExpandedFromSecureBookmark(fileUrl(notes)));

  // Access: started at once for what no security-scoped bookmark gave, checked for the rest.
  EXPECT_TRUE(
      BookmarkUtilities::startAccessingSecureFileURL(fileUrl(folder + u"/never-bookmarked"_qs)));
  EXPECT_TRUE(BookmarkUtilities::startAccessingSecureFileURL(fileUrl(file)));
  BookmarkUtilities::stopAccessingSecureFileURL(fileUrl(file));
  QFile::remove(file);
  EXPECT_FALSE(BookmarkUtilities::startAccessingSecureFileURL(fileUrl(file))) << "its file is gone";
}

TEST_F(Bookmarks, StaleBookmarkIsDroppedWithoutAPanel) {
  ASSERT_TRUE(BookmarkUtilities::addSecureBookmark(fileUrl(file), u"~/a.txt"_qs, nullptr));
  const auto transport = BookmarkUtilities::transportDataForSecureFileURL(fileUrl(file));
  ASSERT_TRUE(transport);
  EXPECT_EQ(BookmarkUtilities::secureFileURLFromTransportData(transport), fileUrl(file));

  // Another file takes the path: the bookmark is stale.
  const QString other = folder + u"/b.txt"_qs;
  write(other, "new");
  ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
  EXPECT_EQ(BookmarkUtilities::getSecureBookmark(file), std::nullopt);
  EXPECT_EQ(BookmarkUtilities::getSecureBookmark(u"~/a.txt"_qs), std::nullopt);
  EXPECT_TRUE(stored(BookmarkUtilities::kSecureBookmarksKey).isEmpty())
      << "both stale entries removed";
  EXPECT_EQ(interface->asked, 0);

  struct Row {
    const char* proves;
    std::optional<QByteArray> data;
  };
  QFile::remove(file);
  for (const Row& row : {Row{"no data", std::nullopt}, Row{"stale, then removed", transport},
                         Row{"no bookmark data", QByteArray("garbage")}}) {
    SCOPED_TRACE(row.proves);
    EXPECT_EQ(BookmarkUtilities::secureFileURLFromTransportData(row.data), std::nullopt);
  }
}

TEST_F(Bookmarks, ReachableItemGainsASecureBookmarkSilently) {
  EXPECT_EQ(BookmarkUtilities::secureFileURLFromPath(file, true), fileUrl(file));
  EXPECT_TRUE(stored(BookmarkUtilities::kSecureBookmarksKey).contains(file));
  EXPECT_TRUE(BookmarkUtilities::isURLExpandedFromSecureBookmark(fileUrl(file)));

  // Asked as a plain bookmark: the secure one is made, the plain file URL answered.
  const QString notes = folder + u"/notes"_qs;
  EXPECT_EQ(BookmarkUtilities::getNormalBookmark(notes), fileUrl(notes));
  EXPECT_TRUE(stored(BookmarkUtilities::kSecureBookmarksKey).contains(notes));
  EXPECT_FALSE(stored(BookmarkUtilities::kNormalBookmarksKey).contains(notes));

  // Nothing there: no bookmark, no panel, the failure handed back.
  const QString missing = folder + u"/missing/x.txt"_qs;
  EXPECT_EQ(BookmarkUtilities::secureFileURLFromPath(missing, true), std::nullopt);
  EXPECT_EQ(BookmarkUtilities::getSecureBookmark(QString()), std::nullopt);
  basis::Error error;
  EXPECT_FALSE(BookmarkUtilities::addSecureBookmark(fileUrl(missing), {}, &error));
  EXPECT_EQ(error.domain(), u"NSCocoaErrorDomain"_qs);
  EXPECT_EQ(error.code(), 260);
  EXPECT_FALSE(BookmarkUtilities::addSecureBookmark(std::nullopt, {}, &error));
  EXPECT_FALSE(BookmarkUtilities::addNormalBookmark(
      *basis::Url::fromString(u"https://example.com/a"_qs), &error));
  EXPECT_EQ(error.code(), 262) << "not a file URL";
  EXPECT_EQ(interface->asked, 0);
}

TEST_F(Bookmarks, DocumentsFolderNeedsNoBookmark) {
  const QString documents = folder + u"/My Documents"_qs;
  ASSERT_TRUE(QDir().mkpath(documents));
  write(basis::testing::testHome() + u"/user-dirs.dirs"_qs,
        "XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");

  const QString inside = documents + u"/later.txt"_qs;
  basis::Error error;
  EXPECT_TRUE(BookmarkUtilities::addSecureBookmark(fileUrl(inside), {}, &error));
  EXPECT_TRUE(stored(BookmarkUtilities::kSecureBookmarksKey).isEmpty())
      << "nothing could be stored";
  EXPECT_EQ(BookmarkUtilities::getSecureBookmark(inside), fileUrl(inside)) << "the plain file URL";
  EXPECT_FALSE(
      BookmarkUtilities::addSecureBookmark(fileUrl(folder + u"/later.txt"_qs), {}, &error));
}

TEST_F(Bookmarks, AskingGoesToTheBoundInterface) {
  EXPECT_EQ(BookmarkUtilities::askUserForSecureFileURLToPath(file), std::nullopt);
  EXPECT_EQ(interface->asked, 1);
  BookmarkUtilities::setInterface(nullptr);
  EXPECT_EQ(BookmarkUtilities::askUserForSecureFileURLToPath(file), std::nullopt)
      << "without a display nothing can be asked";
  EXPECT_TRUE(BookmarkUtilities::addNormalBookmark(fileUrl(file), nullptr));
  EXPECT_EQ(interface->stateChanges, 0);
}

TEST_F(Bookmarks, SaveRemoveAndClean) {
  const QString notes = folder + u"/notes"_qs;
  EXPECT_TRUE(BookmarkUtilities::saveSecureFileURL(fileUrl(file), true));
  EXPECT_TRUE(stored(BookmarkUtilities::kSecureBookmarksKey).contains(file));
  EXPECT_FALSE(stored(BookmarkUtilities::kNormalBookmarksKey).contains(file));
  EXPECT_TRUE(BookmarkUtilities::saveSecureFileURL(basis::Url::fromFilePath(notes, true), false));
  EXPECT_TRUE(stored(BookmarkUtilities::kNormalBookmarksKey).contains(notes))
      << "kept under the path without \"/\"";
  EXPECT_EQ(interface->stateChanges, 1) << "plain bookmarks travel with the restorable state";
  EXPECT_FALSE(BookmarkUtilities::saveSecureFileURL(fileUrl(folder + u"/missing"_qs), true));

  ASSERT_TRUE(BookmarkUtilities::addNormalBookmark(fileUrl(file), nullptr));
  BookmarkUtilities::removeSecureFileURLWithPath(file);
  EXPECT_FALSE(stored(BookmarkUtilities::kSecureBookmarksKey).contains(file));
  EXPECT_FALSE(stored(BookmarkUtilities::kNormalBookmarksKey).contains(file));

  // Cleaning keeps the keys that name existing files, as written.
  ASSERT_TRUE(
      BookmarkUtilities::addSecureBookmark(fileUrl(file), u"~/no-such-file-here"_qs, nullptr));
  ASSERT_TRUE(BookmarkUtilities::getSecureBookmark(file));
  QFile::remove(file);
  ASSERT_TRUE(BookmarkUtilities::addSecureBookmark(fileUrl(notes), {}, nullptr));
  BookmarkUtilities::cleanSecureFileURLs();
  EXPECT_EQ(stored(BookmarkUtilities::kSecureBookmarksKey).keys(), QStringList{notes});
  EXPECT_EQ(stored(BookmarkUtilities::kNormalBookmarksKey).keys(), QStringList{notes});
  EXPECT_FALSE(BookmarkUtilities::isURLExpandedFromSecureBookmark(fileUrl(file)));
}

} // namespace
