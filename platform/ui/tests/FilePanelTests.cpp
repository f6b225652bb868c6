#include "ui/panels/OpenPanel.h"
#include "ui/panels/SavePanel.h"
#include "ui/testing/FileDialogScript.h"
#include "ui/testing/TestApplication.h"

#include "basis/core/Error.h"
#include "basis/testing/TestSupport.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <thread>

using ui::testing::FileDialogScript;

namespace {

// What a panel showed the user.
struct Shown {
  QString title, message, prompt, directory, nameField;
  bool messageVisible = false, hiddenFiles = false, dirsOnly = false;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
  QStringList nameFilters;
};

Shown record(const QFileDialog& dialog) {
  Shown shown;
  shown.title = dialog.windowTitle();
  const auto* message = dialog.findChild<QLabel*>(u"message"_qs);
  shown.message = message ? message->text() : QString();
  shown.messageVisible = message && message->isVisible();
  shown.prompt = dialog.labelText(QFileDialog::Accept);
  shown.directory = dialog.directory().absolutePath();
  const auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_qs);
  shown.nameField = name ? name->text() : QString();
  shown.hiddenFiles = dialog.filter().testFlag(QDir::Hidden);
  shown.dirsOnly = dialog.testOption(QFileDialog::ShowDirsOnly);
  shown.mode = dialog.fileMode();
  shown.acceptMode = dialog.acceptMode();
  shown.nameFilters = dialog.nameFilters();
  return shown;
}

// Enables the entries whose file name is listed.
struct NamedEntries : ui::FilePanelDelegate {
  QStringList names;
  bool panelShouldEnableUrl(const basis::Url& url) const override {
    return names.contains(url.lastPathComponent());
  }
};

class FilePanels : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ui::testing::ensureApplication(); }

  void SetUp() override {
    folder = basis::testing::makeTempDir(u"panels"_qs);
    for (const char* name : {"a.txt", "b.txt", "c.md", ".hidden.txt"}) {
      QFile file(folder + u'/' + QLatin1String(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(folder).mkdir(u"sub"_qs));
  }

  QString path(const QString& name) const { return folder + u'/' + name; }

  QString folder;
};

TEST_F(FilePanels, OpenPanelShowsItsSettingsAndAnswersTheChoice) {
  ui::OpenPanel panel;
  panel.setTitle(u"Zentact: File Access Required"_qs);
  panel.setMessage(u"Please select the file below."_qs);
  panel.setPrompt(u"Allow"_qs);
  panel.setDirectoryUrl(basis::Url::fromFilePath(folder));
  panel.setAllowedFileExtensions({u"txt"_qs, QString()});
  Shown shown;
  FileDialogScript script({[&](QFileDialog& dialog) {
    shown = record(dialog);
    FileDialogScript::choose(dialog, path(u"a.txt"_qs));
  }});

  ASSERT_EQ(panel.runModal(), ui::kModalResponseOK);
  EXPECT_EQ(script.dialogsSeen(), 1);
  EXPECT_EQ(panel.url(), basis::Url::fromFilePath(path(u"a.txt"_qs)));
  EXPECT_EQ(panel.urls(), QList<basis::Url>{basis::Url::fromFilePath(path(u"a.txt"_qs))});

  EXPECT_EQ(shown.title, u"Zentact: File Access Required"_qs);
  EXPECT_EQ(shown.message, u"Please select the file below."_qs);
  EXPECT_TRUE(shown.messageVisible);
  EXPECT_EQ(shown.prompt, u"Allow"_qs);
  EXPECT_EQ(shown.directory, folder);
  EXPECT_FALSE(shown.hiddenFiles) << "hidden files are not listed unless asked for";
  EXPECT_EQ(shown.mode, QFileDialog::ExistingFile) << "one file at a time";
  EXPECT_EQ(shown.acceptMode, QFileDialog::AcceptOpen);
  EXPECT_EQ(shown.nameFilters, QStringList{u"*.txt"_qs}) << "an empty extension adds no pattern";
}

TEST_F(FilePanels, CancelledRunAnswersNothing) {
  ui::OpenPanel panel;
  panel.setDirectoryUrl(basis::Url::fromFilePath(folder));
  panel.setAllowsMultipleSelection(true);
  panel.setShowsHiddenFiles(true);
  Shown shown;
  FileDialogScript script({[&](QFileDialog& dialog) {
    shown = record(dialog);
    dialog.selectFile(path(u"a.txt"_qs));
    FileDialogScript::cancel(dialog);
  }});
  EXPECT_EQ(panel.runModal(), ui::kModalResponseCancel);
  EXPECT_EQ(panel.url(), std::nullopt);
  EXPECT_TRUE(panel.urls().isEmpty());
  EXPECT_EQ(shown.mode, QFileDialog::ExistingFiles);
  EXPECT_TRUE(shown.hiddenFiles);
  EXPECT_FALSE(shown.messageVisible) << "no message, no label";
}

TEST_F(FilePanels, DelegateDisablesEntriesAndTheirChoice) {
  NamedEntries delegate;
  delegate.names = {u"a.txt"_qs};
  ui::OpenPanel panel;
  panel.setDirectoryUrl(basis::Url::fromFilePath(folder));
  panel.setDelegate(&delegate);
  QMap<QString, bool> enabled;
  bool stayedOpen = false;
  FileDialogScript script({[&](QFileDialog& dialog) {
    auto* entries = dialog.proxyModel();
    const auto* files = qobject_cast<QFileSystemModel*>(entries->sourceModel());
    for (const QString& name : {u"a.txt"_qs, u"b.txt"_qs, u"sub"_qs}) {
      const auto flags = entries->flags(entries->mapFromSource(files->index(path(name))));
      enabled[name] = flags.testFlag(Qt::ItemIsEnabled) && flags.testFlag(Qt::ItemIsSelectable);
    }
    FileDialogScript::choose(dialog, path(u"b.txt"_qs));
    stayedOpen = dialog.isVisible();
    FileDialogScript::choose(dialog, path(u"a.txt"_qs));
  }});

  ASSERT_EQ(panel.runModal(), ui::kModalResponseOK);
  EXPECT_EQ(panel.url(), basis::Url::fromFilePath(path(u"a.txt"_qs)));
  EXPECT_TRUE(stayedOpen) << "a disabled file typed in is not taken";
  const QMap<QString, bool> expected{{u"a.txt"_qs, true}, {u"b.txt"_qs, false}, {u"sub"_qs, false}};
  EXPECT_EQ(enabled, expected);
}

TEST_F(FilePanels, FoldersAreChosenNotOpened) {
  struct Row {
    const char* proves;
    bool files;
    QString start, choice; // an empty choice confirms the folder shown
    QFileDialog::FileMode mode;
  };
  const QList<Row> rows = {
      {"folders alone: the folder shown is the choice",
       false,
       path(u"sub"_qs),
       {},
       QFileDialog::Directory},
      {"files and folders: a selected folder is the choice", true, folder, path(u"sub"_qs),
       QFileDialog::ExistingFile},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.proves);
    ui::OpenPanel panel;
    panel.setCanChooseFiles(row.files);
    panel.setCanChooseDirectories(true);
    panel.setDirectoryUrl(basis::Url::fromFilePath(row.start));
    Shown shown;
    FileDialogScript script({[&](QFileDialog& dialog) {
      shown = record(dialog);
      if (row.choice.isEmpty())
        FileDialogScript::confirm(dialog);
      else
        FileDialogScript::choose(dialog, row.choice);
      if (dialog.isVisible()) FileDialogScript::cancel(dialog);
    }});
    ASSERT_EQ(panel.runModal(), ui::kModalResponseOK);
    EXPECT_EQ(panel.url(), basis::Url::fromFilePath(path(u"sub"_qs)));
    EXPECT_TRUE(panel.url()->hasDirectoryPath());
    EXPECT_EQ(shown.mode, row.mode);
    EXPECT_EQ(shown.dirsOnly, !row.files);
  }
}

TEST_F(FilePanels, SavePanelProposesTheNameInTheFolder) {
  ui::SavePanel panel;
  panel.setTitle(u"Folder Access Required"_qs);
  panel.setDirectoryUrl(basis::Url::fromFilePath(folder));
  panel.setNameFieldStringValue(u"new folder"_qs);
  Shown shown;
  FileDialogScript script({[&](QFileDialog& dialog) {
    shown = record(dialog);
    FileDialogScript::confirm(dialog);
  }});
  ASSERT_EQ(panel.runModal(), ui::kModalResponseOK);
  EXPECT_EQ(panel.url(), basis::Url::fromFilePath(path(u"new folder"_qs)));
  EXPECT_EQ(shown.acceptMode, QFileDialog::AcceptSave);
  EXPECT_EQ(shown.nameField, u"new folder"_qs);
  EXPECT_EQ(shown.directory, folder);
  EXPECT_EQ(shown.title, u"Folder Access Required"_qs);
}

TEST_F(FilePanels, RefusedWhereNoUserCanBeAsked) {
  bool threw = false;
  std::thread([&] {
    try {
      ui::OpenPanel panel;
    } catch (const basis::Exception&) {
      threw = true;
    }
  }).join();
  EXPECT_TRUE(threw) << "a panel off the main thread";

  struct Row {
    const char* proves;
    bool files, directories, multiple;
  };
  for (const Row& row : {Row{"nothing choosable", false, false, false},
                         Row{"several folders alone", false, true, true}}) {
    SCOPED_TRACE(row.proves);
    ui::OpenPanel panel;
    panel.setCanChooseFiles(row.files);
    panel.setCanChooseDirectories(row.directories);
    panel.setAllowsMultipleSelection(row.multiple);
    EXPECT_THROW(panel.runModal(), basis::Exception);
  }
}

} // namespace
