#include "VantoCore/Files/BookmarkUtilities.h"

#include "GuiTestSupport.h"
#include "VantoCore/Utilities/ApplicationInformation.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/testing/TestSupport.h"
#include "ui/application/Application.h"
#include "ui/restoration/RestorationCoder.h"
#include "ui/testing/FileDialogScript.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

using namespace zentact;
using ui::testing::FileDialogScript;

namespace {

// What a panel showed the user.
struct Shown {
  QString title, message, prompt, directory, nameField;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
  QStringList nameFilters;
  bool hiddenFiles = true;
};

Shown record(const QFileDialog& dialog) {
  Shown shown;
  shown.title = dialog.windowTitle();
  if (const auto* label = dialog.findChild<QLabel*>(u"message"_qs)) shown.message = label->text();
  shown.prompt = dialog.labelText(QFileDialog::Accept);
  shown.directory = dialog.directory().absolutePath();
  if (const auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_qs))
    shown.nameField = name->text();
  shown.mode = dialog.fileMode();
  shown.acceptMode = dialog.acceptMode();
  shown.nameFilters = dialog.nameFilters();
  shown.hiddenFiles = dialog.filter().testFlag(QDir::Hidden);
  return shown;
}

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
    ensureGuiApplication();
    // The file dialog keeps Qt's settings, and the documents folder is read, under the
    // test's own configuration folder.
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

  QString folder, file;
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
  FileDialogScript script({});
  EXPECT_EQ(BookmarkUtilities::getSecureBookmark(file), std::nullopt);
  EXPECT_EQ(BookmarkUtilities::getSecureBookmark(u"~/a.txt"_qs), std::nullopt);
  EXPECT_TRUE(stored(BookmarkUtilities::kSecureBookmarksKey).isEmpty())
      << "both stale entries removed";
  EXPECT_EQ(script.dialogsSeen(), 0);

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
  FileDialogScript script({});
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
  EXPECT_EQ(script.dialogsSeen(), 0);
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

TEST_F(Bookmarks, SaveRemoveAndClean) {
  const QString notes = folder + u"/notes"_qs;
  EXPECT_TRUE(BookmarkUtilities::saveSecureFileURL(fileUrl(file), true));
  EXPECT_TRUE(stored(BookmarkUtilities::kSecureBookmarksKey).contains(file));
  EXPECT_FALSE(stored(BookmarkUtilities::kNormalBookmarksKey).contains(file));
  EXPECT_TRUE(BookmarkUtilities::saveSecureFileURL(basis::Url::fromFilePath(notes, true), false));
  EXPECT_TRUE(stored(BookmarkUtilities::kNormalBookmarksKey).contains(notes))
      << "kept under the path without \"/\"";
  EXPECT_TRUE(ui::isRestorableStateInvalidated())
      << "plain bookmarks travel with the restorable state";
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

TEST_F(Bookmarks, RestorableStateCarriesResolvablePlainBookmarks) {
  {
    ui::RestorationEncoder empty;
    BookmarkUtilities::willEncodeRestorableState(empty);
    EXPECT_FALSE(ui::RestorationDecoder(empty.encodedData())
                     .containsValue(BookmarkUtilities::kNormalBookmarksKey));
  }
  const QString gone = folder + u"/gone.txt"_qs;
  write(gone, "x");
  ASSERT_TRUE(BookmarkUtilities::addNormalBookmark(fileUrl(file), nullptr));
  ASSERT_TRUE(BookmarkUtilities::addNormalBookmark(fileUrl(gone), nullptr));
  QFile::remove(gone);

  ui::RestorationEncoder encoder;
  BookmarkUtilities::willEncodeRestorableState(encoder);
  ui::RestorationDecoder decoder(encoder.encodedData());
  EXPECT_EQ(decoder.decodeUrls(BookmarkUtilities::kNormalBookmarksKey),
            QList<basis::Url>{fileUrl(file)});
  ui::RestorationDecoder again(encoder.encodedData());
  BookmarkUtilities::didDecodeRestorableState(again);
}

TEST(BookmarkPanelDelegate, EnablesOnlyItsPathIgnoringCase) {
  BookmarkUtilities delegate;
  delegate.path = u"/tmp/Notes/a.txt"_qs;
  struct Row {
    const char* proves;
    basis::Url url;
    bool enabled;
  };
  const QList<Row> rows = {
      {"its path", basis::Url::fromFilePath(u"/tmp/Notes/a.txt"_qs, false), true},
      {"in another case", basis::Url::fromFilePath(u"/TMP/notes/A.TXT"_qs, false), true},
      {"a neighbour", basis::Url::fromFilePath(u"/tmp/Notes/b.txt"_qs, false), false},
      {"its folder", basis::Url::fromFilePath(u"/tmp/Notes"_qs, true), false},
      {"not a file URL", *basis::Url::fromString(u"https://host/tmp/Notes/a.txt"_qs), false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(delegate.panelShouldEnableUrl(row.url), row.enabled) << row.proves;
}

// The panels are answered for real: each script step reads what the user would see and
// settles the dialog.
class BookmarkPanels : public Bookmarks {};

TEST_F(BookmarkPanels, ExistingItemsAreAskedForWithAnOpenPanel) {
  const QString notes = folder + u"/notes"_qs;
  const QString app = appName();
  struct Row {
    const char* proves;
    QString path;
    bool confirm;
    QString title, message, directory;
    QFileDialog::FileMode mode;
    QStringList nameFilters;
  };
  const QList<Row> rows = {
      {"a folder: chosen as the folder shown",
       notes,
       true,
       app + u": Folder Access Required"_qs,
       app +
           u" cannot access this information without your permission.\n\"Read-only\" access is "
           u"required to the "
           u"folder \"notes\" where this information resides.\n\nPlease click the Allow button to proceed."_qs,
       notes,
       QFileDialog::Directory,
       {}},
      {"a file: its folder shown, only its extension listed",
       file,
       true,
       app + u": File Access Required"_qs,
       app +
           u" requires permission to access \"a.txt\".\nPlease select the file below and click the Allow button."_qs,
       folder,
       QFileDialog::ExistingFile,
       {u"*.txt"_qs}},
      {"cancelled: nothing",
       file,
       false,
       app + u": File Access Required"_qs,
       {},
       folder,
       QFileDialog::ExistingFile,
       {u"*.txt"_qs}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    Shown shown;
    FileDialogScript script({[&](QFileDialog& dialog) {
      shown = record(dialog);
      if (!row.confirm)
        FileDialogScript::cancel(dialog);
      else if (row.mode == QFileDialog::Directory)
        FileDialogScript::confirm(dialog);
      else
        FileDialogScript::choose(dialog, row.path);
    }});
    const auto url = BookmarkUtilities::askUserForSecureFileURLToPath(row.path + u"/./"_qs);
    EXPECT_EQ(script.dialogsSeen(), 1);
    EXPECT_EQ(url, row.confirm ? std::optional(basis::Url::fromFilePath(row.path)) : std::nullopt);
    EXPECT_EQ(shown.title, row.title);
    if (!row.message.isEmpty()) {
      EXPECT_EQ(shown.message, row.message);
    }
    EXPECT_EQ(shown.prompt, u"Allow"_qs);
    EXPECT_EQ(shown.directory, row.directory);
    EXPECT_EQ(shown.mode, row.mode);
    EXPECT_EQ(shown.nameFilters.filter(u"*."_qs), row.nameFilters);
    EXPECT_FALSE(shown.hiddenFiles);
  }
}

TEST_F(BookmarkPanels, EachMissingFolderIsCreatedThroughItsOwnSavePanelOutermostFirst) {
  const QString outer = folder + u"/outer"_qs, inner = outer + u"/inner"_qs;
  QList<Shown> shown;
  FileDialogScript script({[&](QFileDialog& dialog) {
                             shown << record(dialog);
                             FileDialogScript::confirm(dialog);
                           },
                           [&](QFileDialog& dialog) {
                             shown << record(dialog);
                             FileDialogScript::confirm(dialog);
                           }});
  const auto url = BookmarkUtilities::askUserForSecureFileURLToPath(inner);
  EXPECT_EQ(script.dialogsSeen(), 2);
  EXPECT_EQ(url, basis::Url::fromFilePath(inner, false));
  EXPECT_TRUE(QFileInfo(inner).isDir());
  ASSERT_EQ(shown.size(), 2);
  const QString app = appName();
  struct Expected {
    QString directory, name, message;
  };
  const QList<Expected> expected = {
      {folder, u"outer"_qs,
       app + u" requires permission to create \"outer\" in the folder \""_qs +
           QFileInfo(folder).fileName() + u"\".\nPlease click the Allow button."_qs},
      {outer, u"inner"_qs,
       app +
           u" requires permission to create \"inner\" in the folder \"outer\".\nPlease click the Allow button."_qs},
  };
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].acceptMode, QFileDialog::AcceptSave);
    EXPECT_EQ(shown[i].title, app + u": Folder Access Required"_qs);
    EXPECT_EQ(shown[i].directory, expected[i].directory);
    EXPECT_EQ(shown[i].nameField, expected[i].name);
    EXPECT_EQ(shown[i].message, expected[i].message);
  }
}

TEST_F(BookmarkPanels, SavePanelAnswersWhatTheUserChose) {
  const QString wanted = folder + u"/wanted"_qs, elsewhere = folder + u"/elsewhere"_qs;
  struct Row {
    const char* proves;
    QString path;
    bool confirm;
    QString choice;
    std::optional<basis::Url> url;
  };
  const QList<Row> rows = {
      {"another place: answered, nothing created", wanted, true, elsewhere,
       basis::Url::fromFilePath(elsewhere, false)},
      {"cancelled: nothing", wanted, false, {}, std::nullopt},
      {"an outer folder refused: no inner question",
       wanted + u"/deeper"_qs,
       false,
       {},
       std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    FileDialogScript script({[&](QFileDialog& dialog) {
      if (row.confirm)
        FileDialogScript::choose(dialog, row.choice);
      else
        FileDialogScript::cancel(dialog);
    }});
    EXPECT_EQ(BookmarkUtilities::askUserForSecureFileURLToPath(row.path), row.url);
    EXPECT_EQ(script.dialogsSeen(), 1);
    EXPECT_FALSE(QFileInfo::exists(wanted));
    EXPECT_FALSE(QFileInfo::exists(elsewhere))
        << "the panel only chooses; creating is the caller's";
  }
}

TEST_F(BookmarkPanels, NoPanelWhereNoneCanBeShown) {
  std::optional<basis::Url> url = fileUrl(file);
  std::thread([&] { url = BookmarkUtilities::askUserForSecureFileURLToPath(file); }).join();
  EXPECT_EQ(url, std::nullopt);
  EXPECT_EQ(BookmarkUtilities::askUserForSecureFileURLToPath(u"relative"_qs), std::nullopt)
      << "no folder to show";
}

} // namespace
