#include "VantoCore/Files/BookmarkUtilities.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <gtest/gtest.h>

using namespace zentact;

TEST(Bookmarks, StoreResolveAndDropStale) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(u"notes"_qs);
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString file = dir.filePath(u"a.txt"_qs);
  { QFile f(file); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }

  EXPECT_FALSE(BookmarkUtilities::addBookmark(dir.filePath(u"missing"_qs), {}, BookmarkUtilities::kNormalBookmarksKey));
  ASSERT_TRUE(BookmarkUtilities::addBookmark(file, u"~/a.txt"_qs, BookmarkUtilities::kSecureBookmarksKey));
  EXPECT_EQ(BookmarkUtilities::getBookmark(u"~/a.txt"_qs, BookmarkUtilities::kSecureBookmarksKey), file);
  EXPECT_TRUE(BookmarkUtilities::isExpandedFromSecureBookmark(file));
  EXPECT_TRUE(BookmarkUtilities::startAccessing(u"/not/from/a/bookmark"_qs));

  // A directory stored with a trailing slash is found under its plain path.
  ASSERT_TRUE(BookmarkUtilities::addBookmark(folder, folder + u'/', BookmarkUtilities::kNormalBookmarksKey));
  BookmarkUtilities::removeBookmark(folder, BookmarkUtilities::kNormalBookmarksKey);
  EXPECT_EQ(BookmarkUtilities::getBookmark(folder, BookmarkUtilities::kNormalBookmarksKey), folder);

  // A replaced file makes the bookmark stale: the lookup drops it.
  const auto transport = BookmarkUtilities::transportData(file);
  ASSERT_TRUE(transport);
  const QString other = dir.filePath(u"b.txt"_qs);
  { QFile f(other); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write("new"); }
  ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
  EXPECT_EQ(BookmarkUtilities::pathFromTransportData(*transport), std::nullopt) << "a replaced file is stale";
  EXPECT_EQ(BookmarkUtilities::getBookmark(file, BookmarkUtilities::kSecureBookmarksKey), std::nullopt);
  EXPECT_EQ(BookmarkUtilities::getBookmark(u"~/a.txt"_qs, BookmarkUtilities::kSecureBookmarksKey), std::nullopt);
  QFile::remove(file);
  EXPECT_EQ(BookmarkUtilities::pathFromTransportData(*transport), std::nullopt) << "a removed file is stale";
  EXPECT_EQ(BookmarkUtilities::pathFromTransportData("garbage"), std::nullopt);

  ASSERT_TRUE(BookmarkUtilities::addBookmark(folder, {}, BookmarkUtilities::kSecureBookmarksKey));
  QDir(folder).removeRecursively();
  BookmarkUtilities::cleanBookmarks(BookmarkUtilities::kSecureBookmarksKey);
  EXPECT_FALSE(BookmarkUtilities::isExpandedFromSecureBookmark(folder));
  EXPECT_EQ(BookmarkUtilities::getBookmark(folder, BookmarkUtilities::kSecureBookmarksKey), std::nullopt);
}
