#include "VantoCoreUI/Files/BookmarkPanels.h"

#include "VantoCore/Utilities/ApplicationInformation.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/testing/TestSupport.h"
#include "ui/application/Application.h"
#include "ui/restoration/RestorationCoder.h"
#include "ui/testing/FileDialogScript.h"
#include "ui/testing/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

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

basis::Url fileUrl(const QString& path) {
  return basis::Url::fromFilePath(path);
}

class Bookmarks : public ::testing::Test {
protected:
  void SetUp() override {
    ui::testing::ensureApplication();
    BookmarkPanels::install();
    // The file dialog keeps Qt's settings under the test's own configuration folder.
    qputenv("XDG_CONFIG_HOME", basis::testing::testHome().toUtf8());
    for (const auto& key :
         {BookmarkUtilities::kSecureBookmarksKey, BookmarkUtilities::kNormalBookmarksKey})
      basis::UserDefaults::standard()->removeObject(key);
    folder = basis::testing::makeTempDir(u"bookmarks"_qs);
    file = folder + u"/a.txt"_qs;
    write(file, "a");
    ASSERT_TRUE(QDir(folder).mkdir(u"notes"_qs));
  }
  void TearDown() override { BookmarkUtilities::setInterface(nullptr); }

  static void write(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }

  QString folder, file;
};

TEST_F(Bookmarks, PlainBookmarksMarkTheRestorableState) {
  ASSERT_TRUE(BookmarkUtilities::addNormalBookmark(fileUrl(file), nullptr));
  EXPECT_TRUE(ui::isRestorableStateInvalidated());
}

TEST_F(Bookmarks, RestorableStateCarriesResolvablePlainBookmarks) {
  {
    ui::RestorationEncoder empty;
    BookmarkPanels::willEncodeRestorableState(empty);
    EXPECT_FALSE(ui::RestorationDecoder(empty.encodedData())
                     .containsValue(BookmarkUtilities::kNormalBookmarksKey));
  }
  const QString gone = folder + u"/gone.txt"_qs;
  write(gone, "x");
  ASSERT_TRUE(BookmarkUtilities::addNormalBookmark(fileUrl(file), nullptr));
  ASSERT_TRUE(BookmarkUtilities::addNormalBookmark(fileUrl(gone), nullptr));
  QFile::remove(gone);

  ui::RestorationEncoder encoder;
  BookmarkPanels::willEncodeRestorableState(encoder);
  ui::RestorationDecoder decoder(encoder.encodedData());
  EXPECT_EQ(decoder.decodeUrls(BookmarkUtilities::kNormalBookmarksKey),
            QList<basis::Url>{fileUrl(file)});
  ui::RestorationDecoder again(encoder.encodedData());
  BookmarkPanels::didDecodeRestorableState(again);
}

TEST(BookmarkPanelDelegate, EnablesOnlyItsPathIgnoringCase) {
  BookmarkPanelDelegate delegate;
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
using Panels = Bookmarks;

TEST_F(Panels, ExistingItemsAreAskedForWithAnOpenPanel) {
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

TEST_F(Panels, EachMissingFolderIsCreatedThroughItsOwnSavePanelOutermostFirst) {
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

TEST_F(Panels, SavePanelAnswersWhatTheUserChose) {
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

TEST_F(Panels, NoPanelWhereNoneCanBeShown) {
  std::optional<basis::Url> url = fileUrl(file);
  std::thread([&] { url = BookmarkUtilities::askUserForSecureFileURLToPath(file); }).join();
  EXPECT_EQ(url, std::nullopt);
  EXPECT_EQ(BookmarkUtilities::askUserForSecureFileURLToPath(u"relative"_qs), std::nullopt)
      << "no folder to show";
}

} // namespace
