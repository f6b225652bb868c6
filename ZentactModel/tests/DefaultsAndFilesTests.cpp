#include "ZentactModel/Shared/Utilities/DefaultsAndFiles.h"

#include "Fundex/Font/FontStringForm.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zentact {
namespace {

using predicate::SortDescriptor;

std::shared_ptr<basis::UserDefaults> freshDefaults() {
  auto defaults = basis::UserDefaults::suite(QStringLiteral("zentact-defaults-helpers-test"));
  for (const char* key : {"a", "b", "c", "sort", "font"})
    defaults->removeObject(QString::fromLatin1(key));
  return defaults;
}

TEST(DefaultsHelpers, GroupsOfPreferences) {
  auto defaults = freshDefaults();
  defaults->set(QStringLiteral("a"), QStringLiteral("one"));
  defaults->set(QStringLiteral("b"), std::int64_t{2});
  const QStringList keys{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
  auto values = DefaultsHelpers::defaultsForKeys(*defaults, keys);
  EXPECT_EQ(values.value(QStringLiteral("c")), basis::Value(kNilDefault));
  EXPECT_EQ(values.value(QStringLiteral("a")), basis::Value(QStringLiteral("one")));

  basis::Value::Dictionary update;
  update.insert(QStringLiteral("a"), kNilDefault);
  update.insert(QStringLiteral("c"), QStringLiteral("three"));
  DefaultsHelpers::setDefaultsForKeys(*defaults, update, keys);
  EXPECT_TRUE(defaults->objectForKey(QStringLiteral("a")).isNull());
  EXPECT_EQ(defaults->integerForKey(QStringLiteral("b")), 2); // not in the dictionary
  EXPECT_EQ(defaults->stringForKey(QStringLiteral("c")), QStringLiteral("three"));

  DefaultsHelpers::resetDefaultsForKeys(*defaults, QStringList{QStringLiteral("b")});
  EXPECT_TRUE(defaults->objectForKey(QStringLiteral("b")).isNull());
  defaults->removeObject(QStringLiteral("c"));
}

TEST(DefaultsHelpers, SortOrdersAsText) {
  EXPECT_EQ(
      DefaultsHelpers::arrayRepresentationOfSortDescriptors(
          {SortDescriptor(QStringLiteral("name")), SortDescriptor(QStringLiteral("name"), false),
           SortDescriptor(QStringLiteral("name"), true,
                          QStringLiteral("localizedStandardCompare:"))}),
      (QStringList{QStringLiteral("name"), QStringLiteral("name 0"),
                   QStringLiteral("name 1 localizedStandardCompare:")}));
  EXPECT_FALSE(DefaultsHelpers::arrayRepresentationOfSortDescriptors({}));

  auto defaults = freshDefaults();
  DefaultsHelpers::setSortDescriptorsForKey(
      *defaults, QList<SortDescriptor>{SortDescriptor(QStringLiteral("uid"), false)},
      QStringLiteral("sort"));
  EXPECT_EQ(defaults->stringArrayForKey(QStringLiteral("sort")),
            (QStringList{QStringLiteral("uid 0")}));
  DefaultsHelpers::setSortDescriptorsForKey(*defaults, QList<SortDescriptor>{},
                                            QStringLiteral("sort"));
  EXPECT_TRUE(defaults->objectForKey(QStringLiteral("sort")).isNull());
}

TEST(DefaultsHelpers, FontsAsTextDecodedOnce) {
  modeltest::ensureGuiApplication();
  DefaultsHelpers::setupDefaults(std::nullopt);
  auto defaults = freshDefaults();
  const QString key = QStringLiteral("font");
  const double standard = fonts::defaultFontSize();
  EXPECT_EQ(DefaultsHelpers::fontForKey(*defaults, key), fonts::systemFont(standard));

  const QFont bold = fonts::systemFont(standard + 5, fonts::SystemFontWeight::bold);
  DefaultsHelpers::setFontForKey(*defaults, bold, key);
  EXPECT_EQ(defaults->stringForKey(key), QStringLiteral("b/") + QString::number(standard + 5));
  EXPECT_EQ(DefaultsHelpers::fontForKey(*defaults, key), bold);

  // Written behind the cache's back: the cached font stays until the key is reset.
  defaults->set(key, QStringLiteral("m/0"));
  EXPECT_EQ(DefaultsHelpers::fontForKey(*defaults, key), bold);
  DefaultsHelpers::setDefaultsForKeys(*defaults, {{key, QStringLiteral("m/0")}}, {key});
  EXPECT_EQ(DefaultsHelpers::fontForKey(*defaults, key),
            fonts::systemFont(standard, fonts::SystemFontWeight::medium));

  DefaultsHelpers::setFontForKey(*defaults, std::nullopt, key);
  EXPECT_TRUE(defaults->objectForKey(key).isNull());
  EXPECT_EQ(DefaultsHelpers::fontForKey(*defaults, key), fonts::systemFont(standard));
}

TEST(FileNameHelpers, TypesAndFreeNames) {
  EXPECT_TRUE(FileNameHelpers::isVCFFileType(QStringLiteral("card.vcf")));
  EXPECT_TRUE(FileNameHelpers::isICSFileType(QStringLiteral("event.ics")));
  EXPECT_TRUE(FileNameHelpers::isImageFileType(QStringLiteral("photo.JPG")));
  EXPECT_EQ(FileNameHelpers::mimeTypeForFileName(QStringLiteral("picture.emoji")),
            QStringLiteral("image/emoji"));
  EXPECT_EQ(FileNameHelpers::mimeTypeForFileName(QStringLiteral("noextension")),
            QStringLiteral("text/plain"));

  QTemporaryDir dir;
  QFile(QDir(dir.path()).filePath(QStringLiteral("Photo-1.jpg"))).open(QIODevice::WriteOnly);
  EXPECT_EQ(FileNameHelpers::uniqueFileNameInFolder(QStringLiteral("Photo.jpg"), dir.path(),
                                                    QStringList{QStringLiteral("PHOTO.jpg")}),
            QStringLiteral("Photo-2.jpg"));
  EXPECT_EQ(FileNameHelpers::uniqueFileNameInFolder(QStringLiteral("Notes"), dir.path(),
                                                    QStringList{QStringLiteral("notes")}),
            QStringLiteral("Notes-1"));
  const auto temporary = FileNameHelpers::uniqueTemporaryPath(QStringLiteral("/x/y/file.txt"));
  ASSERT_TRUE(temporary);
  EXPECT_TRUE(temporary->startsWith(QDir::tempPath()));
}

TEST(FileNameHelpers, FoldersOutsideTheSandboxAndYoungestFirst) {
  const auto paths = searchPathForDirectoriesInDomainsOutsideSandbox(
      14, kUserDomainMask | kSystemDomainMask | kNetworkDomainMask);
  ASSERT_TRUE(paths);
  ASSERT_EQ(paths->size(), 2);
  EXPECT_TRUE(paths->at(0).endsWith(QStringLiteral("/Library/Application Support")));
  EXPECT_EQ(paths->at(1), QStringLiteral("/System/Library/Application Support"));
  EXPECT_FALSE(searchPathForDirectoriesInDomainsOutsideSandbox(2, kUserDomainMask));
  EXPECT_EQ(searchPathForDirectoriesInDomainsOutsideSandbox(1000, kLocalDomainMask),
            (QStringList{QStringLiteral("/Library/Calendars")}));

  QTemporaryDir dir;
  for (const char* name : {"old", "new"}) {
    QFile file(QDir(dir.path()).filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QFile old(QDir(dir.path()).filePath(QStringLiteral("old")));
  ASSERT_TRUE(old.open(QIODevice::ReadWrite));
  const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-3);
  ASSERT_TRUE(old.setFileTime(past, QFileDevice::FileModificationTime));
  old.close();
  const QString oldName = QStringLiteral("old");
  const QString newName = QStringLiteral("new");
  // Creation times are equal or newer for "new"; either way it sorts first.
  EXPECT_LT(youngestFirst(newName, oldName, dir.path()), 0);
  EXPECT_GT(youngestFirst(oldName, newName, dir.path()), 0);
  EXPECT_EQ(youngestFirst(QStringLiteral("missing"), QStringLiteral("gone"), dir.path()), 0);
}

} // namespace
} // namespace zentact
