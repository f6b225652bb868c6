#include "ZentactModel/Shared/Utilities/NamedColor.h"
#include "ZentactModel/Tags/TagManager.h"

#include "basis/dispatch/TestLoop.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/testing/TestSupport.h"
#include "basis/values/PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>

using namespace zentact;
using basis::Value;

namespace {

using Dict = Value::Dictionary;

class TagManagerTest : public ::testing::Test {
protected:
  TagManagerTest() {
    static std::atomic<int> counter{0};
    defaults = basis::UserDefaults::suite(QStringLiteral("tags-test-%1").arg(++counter));
    folder = basis::testing::makeTempDir(QStringLiteral("tags"));
    path = folder + QStringLiteral("/Data/Tags.plist");
  }
  std::shared_ptr<TagManager> make() {
    auto m = TagManager::make(defaults, path);
    m->setAppearanceDarkProvider([this] { return dark; });
    return m;
  }
  TagHistory fileContent() { return tagsfile::read(path).value_or(TagHistory{}); }
  int colorPosts() const { return colorPosts_; }
  int listPosts() const { return listPosts_; }

  basis::TestLoop loop;
  std::shared_ptr<basis::UserDefaults> defaults;
  QString folder, path;
  bool dark = false;
  int colorPosts_ = 0, listPosts_ = 0;
  basis::ObservationToken colorToken = basis::NotificationCenter::defaultCenter().addObserver(
      TagManager::tagColorsChangedNotification(), nullptr,
      [this](const basis::Notification&) { ++colorPosts_; });
  basis::ObservationToken listToken = basis::NotificationCenter::defaultCenter().addObserver(
      TagManager::tagListChangedNotification(), nullptr, [this](const basis::Notification&) {
        ++listPosts_;
        listPostedOnMain_ = basis::DispatchQueue::isMainThread();
      });
  bool listPostedOnMain_ = false;
};

Dict history(std::initializer_list<std::pair<QString, Dict>> records) {
  Dict out;
  for (const auto& [name, record] : records) out.insert(name, record);
  return out;
}

} // namespace

TEST_F(TagManagerTest, LegacyHistoryMigratesIntoTheFileWithIdentities) {
  defaults->set(TagManager::userDefaultsKey(), history({{"Work", Dict{{"color", 255}}},
                                                        {"Home", Dict{{"uuid", ""}}},
                                                        {"Kept", Dict{{"uuid", "ABC"}}}}));
  auto m = make();
  EXPECT_TRUE(defaults->boolForKey(TagManager::tagsPlistMigrationFlagKey()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("bplist00"));
  const TagHistory onDisk = fileContent();
  ASSERT_EQ(onDisk.size(), 3);
  EXPECT_EQ(onDisk.value("Work").value("uuid").stringIf()->size(), 36);
  EXPECT_EQ(onDisk.value("Home").value("uuid").stringIf()->size(), 36);
  EXPECT_EQ(onDisk.value("Kept").value("uuid"), Value("ABC"));
  m->performLocked([&] { EXPECT_FALSE(m->isDirty()); });
}

TEST_F(TagManagerTest, NothingToLoadWritesNothing) {
  auto m = make();
  EXPECT_EQ(m->tagHistoryCountIncludingDeleted(true), 0);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(defaults->boolForKey(TagManager::tagsPlistMigrationFlagKey()));
  m->addTagSetToHistory({"First"}, true);
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_TRUE(defaults->boolForKey(TagManager::tagsPlistMigrationFlagKey()));
}

TEST(TagManagerValues, ReadingRulesAndValueEquality) {
  EXPECT_TRUE(TagManager::boolValue(Value(1)));
  EXPECT_TRUE(TagManager::boolValue(Value(true)));
  EXPECT_FALSE(TagManager::boolValue(Value("yes")));
  EXPECT_EQ(TagManager::rgbValue(Value(0xFF0000)), 0xFF0000u);
  EXPECT_EQ(TagManager::rgbValue(Value("red")), std::nullopt);
  EXPECT_EQ(TagManager::rgbValue(Value(-5)), std::nullopt);
  EXPECT_EQ(TagManager::lastModifiedValue(Dict{}), TagManager::kNeverModified);
  EXPECT_EQ(TagManager::lastModifiedValue(Dict{{"lastMod", 7}}), 7.0);

  const struct {
    Value a, b;
    bool equal;
  } rows[] = {
      {Value(1), Value(1.0), true},
      {Value(true), Value(1), true},
      {Value("Work"), Value("work"), false},
      {Value(), Value(), true},
      {Value(), Value(0), false},
      {Value(QByteArray("a")), Value("a"), false},
      {Value("Cafe\u0301"), Value("Caf\u00e9"), true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(TagManager::valuesEqual(row.a, row.b), row.equal)
        << row.a.debugDescription().toStdString() << " / "
        << row.b.debugDescription().toStdString();
}

TEST_F(TagManagerTest, CachesLeaveOutTombstonesAndUnreadableColours) {
  tagsfile::write({{"Gone", Dict{{"isMarkedDeleted", 1}, {"color", 1}, {"uuid", "G"}}},
                   {"Red", Dict{{"color", 0xFF0000}, {"uuid", "R"}}},
                   {"Text", Dict{{"color", "blue"}, {"uuid", "T"}}}},
                  path);
  auto m = make();
  EXPECT_EQ(m->tagHistoryCountIncludingDeleted(true), 3);
  EXPECT_EQ(m->tagHistoryCountIncludingDeleted(false), 2);
  const auto colors = m->tagColorDict();
  ASSERT_EQ(colors.size(), 1);
  EXPECT_EQ(colors.value("Red"), QColor(255, 0, 0));
}

TEST(TagsFileMerge, ThreeWay) {
  const TagHistory base{{"A", {{"color", 1}}}, {"C", {{"color", 3}}}, {"E", {{"color", 5}}}};
  const TagHistory local{{"A", {{"color", 10}, {"lastMod", 5.0}}},
                         {"D", {{"color", 40}, {"lastMod", 2.0}}},
                         {"E", {{"color", 5}}},
                         {"F", {{"color", 60}, {"lastMod", 3.0}}}};
  const TagHistory disk{{"A", {{"color", 1}}},
                        {"B", {{"color", 2}}},                     // added elsewhere
                        {"C", {{"color", 30}}},                    // recoloured elsewhere
                        {"D", {{"color", 41}, {"lastMod", 2.0}}},  // both added: a tie
                        {"F", {{"color", 61}, {"lastMod", 9.0}}}}; // theirs is later
  const TagHistory result = tagsfile::merged(base, local, disk);
  EXPECT_EQ(result.value("A").value("color"), Value(10));
  EXPECT_TRUE(result.contains("B"));
  EXPECT_FALSE(result.contains("C")); // deleted here, whatever happened there
  EXPECT_EQ(result.value("D").value("color"), Value(40));
  EXPECT_FALSE(result.contains("E")); // removed elsewhere, unchanged here
  EXPECT_EQ(result.value("F").value("color"), Value(61));
}

TEST_F(TagManagerTest, SavingMergesWhatAnotherWriterAddedAndSurvivesADamagedFile) {
  tagsfile::write({{"A", Dict{{"uuid", "1"}}}, {"Z", Dict{{"uuid", "26"}}}}, path);
  auto m = make();
  tagsfile::write(
      {{"A", Dict{{"uuid", "1"}}}, {"Z", Dict{{"uuid", "26"}}}, {"B", Dict{{"uuid", "2"}}}}, path);
  m->addTagSetToHistory({"C"}, true);
  EXPECT_EQ(fileContent().keys(), (QStringList{"A", "B", "C", "Z"}));

  // An unreadable file merges as the history last written: no tag is dropped.
  QFile damaged(path);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write("bplist00 broken");
  damaged.close();
  m->addTagSetToHistory({"D"}, true);
  EXPECT_EQ(fileContent().keys(), (QStringList{"A", "C", "D", "Z"}));
}

TEST_F(TagManagerTest, BatchesDeferSavingAndFailedWritesStayDirty) {
  auto m = make();
  m->performLocked([&] { m->setBatchDepth(1); });
  m->addTagSetToHistory({"Later"}, true);
  EXPECT_FALSE(QFile::exists(path));
  m->performLocked([&] {
    EXPECT_TRUE(m->isDirty());
    m->setBatchDepth(0);
  });
  m->saveTagHistory();
  EXPECT_TRUE(fileContent().contains("Later"));

  // The parent folder cannot be made: a plain file stands where it should be.
  QFile blocker(folder + QStringLiteral("/Blocked"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  auto blocked = TagManager::make(defaults, folder + QStringLiteral("/Blocked/Data/Tags.plist"));
  blocked->addTagSetToHistory({"X"}, true);
  blocked->performLocked([&] { EXPECT_TRUE(blocked->isDirty()); });
}

TEST_F(TagManagerTest, ColourNotificationsCoalesceAndListNotificationsGoToTheMainThread) {
  auto m = make();
  for (int i = 0; i < 3; ++i) {
    m->postTagColorsChangedNotifyingObservers(true, false);
    loop.advance(0.2);
  }
  loop.advance(0.7);
  EXPECT_EQ(colorPosts(), 0);
  loop.advance(0.2);
  EXPECT_EQ(colorPosts(), 1);
  loop.advance(5);
  EXPECT_EQ(colorPosts(), 1);

  // An immediate request on the main thread posts before it returns and cancels a
  // delayed one still waiting.
  m->postTagColorsChangedNotifyingObservers(true, false);
  m->postTagColorsChangedNotifyingObservers(true, true);
  EXPECT_EQ(colorPosts(), 2);
  loop.advance(2);
  EXPECT_EQ(colorPosts(), 2);

  // The delegate hears of each post, on the main thread.
  struct Delegate : TagManagerDelegate {
    int told = 0;
    void tagManagerDidPostTagColorsChangedNotification(TagManager&) override {
      told += basis::DispatchQueue::isMainThread() ? 1 : 100;
    }
  };
  const auto delegate = std::make_shared<Delegate>();
  m->setDelegate(delegate);
  basis::DispatchQueue background(QStringLiteral("tags.background"));
  background.async([&] { m->postTagColorsChangedNotifyingObservers(true, true); });
  loop.drain();
  EXPECT_EQ(colorPosts(), 3);
  EXPECT_EQ(delegate->told, 1);

  std::atomic<bool> returned{false};
  background.async([&] {
    m->notifyTagListDidChange();
    returned = true;
  });
  loop.drain();
  EXPECT_TRUE(returned);
  EXPECT_EQ(listPosts(), 1);
  EXPECT_TRUE(listPostedOnMain_);
}

TEST_F(TagManagerTest, MenuAndAutocompletionHonourShowAllTags) {
  tagsfile::write({{"Work", Dict{{"menu", true}, {"uuid", "W"}}},
                   {"Home", Dict{{"uuid", "H"}}},
                   {"Old", Dict{{"menu", true}, {"isMarkedDeleted", true}, {"uuid", "O"}}}},
                  path);
  auto m = make();
  m->setShowAllTags(false);
  const auto titles = [](const TagMenu& menu) {
    QStringList out;
    for (const auto& item : menu.items)
      out.append(item.isSeparator ? QStringLiteral("|") : item.title);
    return out;
  };
  EXPECT_EQ(
      titles(m->tagMenuWithTagAction("tag:", std::nullopt, std::nullopt, QSet<QString>{"Home"})),
      (QStringList{"Home", "Work"}));
  EXPECT_EQ(m->tagsForAutoCompleteMustIncludeTags(QSet<QString>{"Home", "New"}),
            (QSet<QString>{"Work", "Home", "New"}));
  EXPECT_EQ(
      titles(m->tagMenuWithTagAction("tag:", std::nullopt, std::nullopt, QSet<QString>{"New"})),
      (QStringList{"New", "Work"}));
  m->setShowAllTags(true);
  EXPECT_EQ(m->tagsForAutoCompleteMustIncludeTags(std::nullopt), (QSet<QString>{"Work", "Home"}));

  // Layouts of the edit and remove items.
  const struct {
    bool tags, edit, remove;
    QStringList layout;
  } rows[] = {
      {true, true, true, {"Home", "Work", "|", "Edit Tags…", "Remove Tags"}},
      {false, true, true, {"Edit Tags…", "|", "Remove Tags"}},
      {true, false, true, {"Home", "Work", "|", "Remove Tags"}},
      {false, false, true, {"Remove Tags"}},
      {false, true, false, {"Edit Tags…"}},
  };
  const auto empty = TagManager::make(defaults, folder + QStringLiteral("/Empty/Tags.plist"));
  for (const auto& row : rows) {
    const auto menu =
        (row.tags ? m : empty)
            ->tagMenuWithTagAction(
                "tag:", row.edit ? std::optional<QString>("edit:") : std::nullopt,
                row.remove ? std::optional<QString>("remove:") : std::nullopt, std::nullopt);
    EXPECT_EQ(titles(menu), row.layout);
    if (row.remove) EXPECT_FALSE(menu.items.last().enabled); // no must-include tags
  }
}

TEST_F(TagManagerTest, MenuOrderAndDarkColours) {
  tagsfile::write({{"#urgent", Dict{{"uuid", "1"}}},
                   {"beta", Dict{{"uuid", "2"}, {"color", 0}}},
                   {"Alpha", Dict{{"uuid", "3"}}},
                   {QStringLiteral("Élan"), Dict{{"uuid", "4"}}}},
                  path);
  auto m = make();
  auto menu = m->tagMenuWithTagAction(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  QStringList order;
  for (const auto& item : menu.items) order.append(item.title);
  EXPECT_EQ(order, (QStringList{"Alpha", "beta", QStringLiteral("Élan"), "#urgent"}));
  EXPECT_EQ(menu.items[1].color, QColor(0, 0, 0));
  dark = true;
  menu = m->tagMenuWithTagAction(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(menu.items[1].color);
  EXPECT_GT(menu.items[1].color->lightnessF(), 0.3);
}

// --- User edits

TEST_F(TagManagerTest, AddingNamesTrimsAndLeavesTombstonesDeleted) {
  tagsfile::write({{"Gone", Dict{{"isMarkedDeleted", true}, {"uuid", "G"}}}}, path);
  auto m = make();
  m->setShowAllTags(false);
  m->addTagSetToHistory({"  Work", "Work", "Gone"}, false);
  auto all = m->localTagHistoryIncludingDeleted(true);
  EXPECT_EQ(all.keys(), (QStringList{"Gone", "Work"}));
  EXPECT_TRUE(TagManager::boolValue(all.value("Gone").value("isMarkedDeleted")));
  EXPECT_EQ(all.value("Gone").value("menu"), Value(true));
  EXPECT_TRUE(all.value("Work").contains("lastMod"));
  loop.advance(2);
  EXPECT_EQ(colorPosts(), 1);
  EXPECT_EQ(listPosts(), 1);

  // With every tag shown, adding a known name changes and posts nothing.
  m->setShowAllTags(true);
  m->addTagSetToHistory({"Work"}, false);
  loop.advance(2);
  EXPECT_EQ(colorPosts(), 1);
}

TEST_F(TagManagerTest, ColourNamesAndHexBecomeColouredRecords) {
  auto m = make();
  m->addTagSetToHistory({"#FF0000", "#000000", "ok"}, true);
  const auto all = m->localTagHistoryIncludingDeleted(true);
  EXPECT_EQ(all.value("#FF0000").value("color"), Value(16711680u));
  EXPECT_FALSE(all.value("#FF0000").contains("lastMod"));
  EXPECT_FALSE(all.value("#000000").contains("color")); // black: a plain record
  EXPECT_TRUE(all.value("#000000").contains("lastMod"));
  EXPECT_FALSE(all.value("ok").contains("color"));
  // A palette colour's name, in another letter case and with blanks around it.
  const auto named = NamedColor::globalNamedColors().first();
  const QString name = named->name().toUpper();
  EXPECT_TRUE(m->addAsColoredTagIfNeeded(QStringLiteral("  ") + name + QStringLiteral(" ")));
  EXPECT_EQ(
      TagManager::rgbValue(m->localTagHistoryIncludingDeleted(true).value(name).value("color")),
      named->rgbInt());
  EXPECT_FALSE(m->addAsColoredTagIfNeeded(name));
  EXPECT_FALSE(m->addAsColoredTagIfNeeded(QStringLiteral("Re"))); // too short to look up
}

TEST_F(TagManagerTest, RecolouringRevivesTombstonesAndClearsRecords) {
  tagsfile::write({{"Gone", Dict{{"isMarkedDeleted", true}, {"uuid", "OLD"}}},
                   {"Only", Dict{{"color", 5}}},
                   {"Same", Dict{{"color", 0xFF0000}, {"uuid", "S"}}}},
                  path);
  auto m = make();
  m->changeColorOfTag("Gone", std::nullopt);
  EXPECT_FALSE(m->localTagHistoryIncludingDeleted(false).contains("Gone"));
  m->changeColorOfTag("Gone", QColor(0, 0, 255));
  auto live = m->localTagHistoryIncludingDeleted(false);
  EXPECT_EQ(live.value("Gone").value("uuid"), Value("OLD"));
  EXPECT_EQ(live.value("Gone").value("dirty"), Value(true));
  m->applySyncedTagColors({{"Bare", 5}}, true); // a record of its colour alone
  m->changeColorOfTag("Bare", std::nullopt);
  EXPECT_FALSE(m->localTagHistoryIncludingDeleted(true).contains("Bare"));
  m->changeColorOfTag("Only", std::nullopt);
  EXPECT_EQ(m->localTagHistoryIncludingDeleted(true).value("Only").value("dirty"), Value(true));
  loop.advance(2);
  const int posts = colorPosts();
  m->changeColorOfTag("Same", QColor(255, 0, 0));
  loop.advance(2);
  EXPECT_EQ(colorPosts(), posts);
}

TEST_F(TagManagerTest, DeletingPrefersTheExactKeyAndLeavesSavingToTheCaller) {
  tagsfile::write({{" Foo ", Dict{{"uuid", "1"}}},
                   {"Foo", Dict{{"uuid", "2"}}},
                   {"Plain", Dict{{"uuid", "3"}}},
                   {"Painted", Dict{{"uuid", "4"}, {"color", 9}}}},
                  path);
  auto m = make();
  m->deleteTag(" Foo ");
  EXPECT_EQ(m->localTagHistoryIncludingDeleted(true).keys(),
            (QStringList{"Foo", "Painted", "Plain"}));
  m->deleteTag("Plain");
  EXPECT_TRUE(fileContent().contains("Plain")); // not saved yet
  m->saveTagHistory();
  EXPECT_FALSE(fileContent().contains("Plain"));
  m->deleteTag("Painted");
  EXPECT_FALSE(fileContent().contains("Painted")); // the colour post saved
  loop.advance(2);
  EXPECT_EQ(colorPosts(), 1);
}

TEST_F(TagManagerTest, MergingFoldsVariantsWithTheExactDestinationLast) {
  tagsfile::write({{"Old", Dict{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}},
                   {"NEW ", Dict{{"b", 2}, {"c", 2}, {"d", 2}}},
                   {"new", Dict{{"c", 3}, {"d", 3}}},
                   {"New", Dict{{"d", 4}}}},
                  path);
  auto m = make();
  m->performLocked([&] {
    EXPECT_EQ(m->storedTagHistoryKeysLockedMatching("New", std::nullopt),
              (QStringList{"NEW ", "new", "New"}));
  });
  m->mergeTag("Old", "New");
  const auto all = m->localTagHistoryIncludingDeleted(true);
  EXPECT_EQ(all.keys(), QStringList{"New"});
  const auto withoutIdentity = [](Dict record) {
    record.remove("uuid");
    return record;
  };
  EXPECT_EQ(withoutIdentity(all.value("New")), (Dict{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}));

  // Onto itself: the name keeps its values and gains only the fields it lacked.
  tagsfile::write(
      {{"Foo", Dict{{"a", 1}}}, {"foo", Dict{{"a", 2}, {"b", 2}}}, {"FOO", Dict{{"c", 3}}}}, path);
  m->reloadFromUserDefaultsWithForce(true);
  m->mergeTag("Foo", "Foo");
  EXPECT_EQ(m->localTagHistoryIncludingDeleted(true).value("Foo").value("a"), Value(1));
  EXPECT_EQ(m->localTagHistoryIncludingDeleted(true).keys().size(), 1);

  // Not visible: the source moves whole onto the destination.
  tagsfile::write({{"Src", Dict{{"a", 1}}}, {"Dst", Dict{{"b", 2}}}}, path);
  m->reloadFromUserDefaultsWithForce(true);
  m->mergeTag("Src", "Dst", false);
  EXPECT_EQ(withoutIdentity(m->localTagHistoryIncludingDeleted(true).value("Dst")),
            (Dict{{"a", 1}}));
}

TEST_F(TagManagerTest, NameResolution) {
  tagsfile::write({{" x", Dict{{"uuid", "1"}}},
                   {"x ", Dict{{"uuid", "2"}}},
                   {QStringLiteral("café"), Dict{{"uuid", "3"}}},
                   {QStringLiteral(" CAFÉ"), Dict{{"uuid", "4"}}},
                   {"Cafe", Dict{{"uuid", "5"}}}},
                  path);
  auto m = make();
  m->performLocked([&] {
    EXPECT_EQ(m->storedTagHistoryKeyLockedFor("x"), std::nullopt); // trimmed match not unique
    EXPECT_EQ(m->storedTagHistoryKeysLockedMatching(QStringLiteral("Café"), std::nullopt),
              (QStringList{QStringLiteral(" CAFÉ"), QStringLiteral("café")}));
    EXPECT_EQ(m->storedTagHistoryKeyLockedFor(QStringLiteral("Cafe\u0301")), std::nullopt);
    EXPECT_EQ(m->storedTagHistoryKeyLockedFor(QStringLiteral("cafe\u0301")),
              QStringLiteral("café"));
  });
}

// --- Synced records

TEST_F(TagManagerTest, IncomingRecordsSetTheSynchronisedFields) {
  tagsfile::write({{"Work", Dict{{"color", 1}, {"uuid", "U"}, {"lastMod", 3.0}, {"dirty", true}}}},
                  path);
  auto m = make();
  m->setShowAllTags(false);
  m->addTagsToHistory({{"Work", Dict{{"color", 255}}}}, false);
  EXPECT_EQ(m->localTagHistoryIncludingDeleted(true).value("Work"),
            (Dict{{"color", 255}, {"menu", true}}));
  loop.advance(2);
  EXPECT_EQ(colorPosts(), 1);

  m->addTagsToHistory({{"Work", Dict{{"color", 255.0}}}}, false); // equal by value
  m->addTagsToHistory({{"Work", Dict{{"color", 255}, {"lastMod", 9.0}}}}, false);
  loop.advance(2);
  EXPECT_EQ(colorPosts(), 1); // a new time alone is no colour change
  EXPECT_EQ(fileContent().value("Work").value("lastMod"), Value(9.0));

  m->addTagsToHistory({{"Fresh", Dict{{"custom", "kept"}}}}, true);
  EXPECT_EQ(m->localTagHistoryIncludingDeleted(true).value("Fresh").value("custom"), Value("kept"));
}

TEST_F(TagManagerTest, SyncedColoursTouchOnlyTheColour) {
  tagsfile::write({{"Work", Dict{{"color", 5}, {"uuid", "U"}, {"lastMod", 1.0}}},
                   {" Pad ", Dict{{"uuid", "P"}}}},
                  path);
  auto m = make();
  m->setShowAllTags(false);
  m->applySyncedTagColors({{"Work", 0}, {"New", 0}, {"Pad", 7}}, false);
  const auto all = m->localTagHistoryIncludingDeleted(true);
  EXPECT_EQ(all.value("Work"), (Dict{{"uuid", "U"}, {"lastMod", 1.0}}));
  EXPECT_EQ(all.value("New"), (Dict{{"menu", true}}));
  EXPECT_TRUE(all.contains("Pad")); // a name without blanks does not find " Pad "
  EXPECT_FALSE(all.value(" Pad ").contains("color"));
}

TEST_F(TagManagerTest, UpdatesByIdentity) {
  tagsfile::write({{"Local", Dict{{"uuid", "L"}, {"color", 1}, {"dirty", true}, {"lastMod", 50.0}}},
                   {"Old", Dict{{"uuid", "O"}, {"color", 2}}},
                   {"Plain", Dict{{"color", 3}, {"extra", 1}}}},
                  path);
  auto m = make();
  // A dirty local record that is newer keeps its fields; it takes the opaque data and id.
  m->updateTagFromSyncWithUID(
      "L", "Local", Dict{{"color", 9}, {"lastMod", 10.0}, {"cloudKitData", QByteArray("ck")}},
      true);
  auto all = m->localTagHistoryIncludingDeleted(true);
  EXPECT_EQ(all.value("Local").value("color"), Value(1));
  EXPECT_EQ(all.value("Local").value("cloudKitData"), Value(QByteArray("ck")));
  EXPECT_EQ(all.value("Local").value("lastMod"), Value(50.0));
  // Equal times: the incoming values win.
  m->updateTagFromSyncWithUID("L", "Local", Dict{{"color", 9}, {"lastMod", 50.0}}, true);
  EXPECT_EQ(m->localTagHistoryIncludingDeleted(true).value("Local").value("color"), Value(9));

  // A rename: the identity's old key goes.
  m->updateTagWithUID("O", "New", Dict{{"uuid", "O"}, {"color", 4}}, true);
  all = m->localTagHistoryIncludingDeleted(true);
  EXPECT_FALSE(all.contains("Old"));
  EXPECT_EQ(all.value("New").value("dirty"), Value(true));

  // No identity, a live record that is not dirty: replaced whole.
  m->updateTagFromSyncWithUID("", "Plain", Dict{{"color", 6}}, true);
  EXPECT_EQ(m->localTagHistoryIncludingDeleted(true).value("Plain"),
            (Dict{{"color", 6}, {"dirty", false}}));
}

TEST_F(TagManagerTest, TombstonesCleanupAndReplacement) {
  tagsfile::write(
      {{"Work", Dict{{"uuid", "W"}}}, {"Tomb", Dict{{"color", 1}, {"isMarkedDeleted", true}}}},
      path);
  auto m = make();
  m->markTagDeleted(" Work", true);
  EXPECT_EQ(m->tagHistoryCountIncludingDeleted(false), 0);
  m->markTagDeleted("Work", true); // no live record: nothing changes, still posts
  loop.advance(2);
  EXPECT_EQ(colorPosts(), 1);

  // Replacing with the same content posts nothing; dropping a coloured tombstone posts.
  m->replaceTagHistory(tagsfile::serialize(m->localTagHistoryIncludingDeleted(true)));
  loop.advance(2);
  EXPECT_EQ(colorPosts(), 1);
  m->replaceTagHistory({{"Work", Dict{{"uuid", "W"}}}, {"bad", Value(3)}});
  loop.advance(2);
  EXPECT_EQ(colorPosts(), 2);
  EXPECT_EQ(m->localTagHistoryIncludingDeleted(true).keys(), QStringList{"Work"});

  m->markTagDeleted("Work", false);
  loop.advance(2);
  m->cleanupDeletedTagsAfterSync();
  EXPECT_EQ(m->tagHistoryCountIncludingDeleted(true), 0);
  EXPECT_TRUE(fileContent().isEmpty());
}

TEST_F(TagManagerTest, ProcessesEditingAtOnceLoseNothing) {
  auto m = make();
  m->addTagSetToHistory({"Mine-start"}, true);
  QList<QProcess*> peers;
  for (const char* prefix : {"P-", "Q-"}) {
    auto* peer = new QProcess;
    peer->start(QStringLiteral(ZENTACT_TAGS_PEER),
                {path, QString::fromUtf8(prefix), QStringLiteral("25")});
    ASSERT_TRUE(peer->waitForStarted(10000)) << "cannot start " ZENTACT_TAGS_PEER;
    peers.append(peer);
  }
  for (int i = 0; i < 25; ++i) m->addTagSetToHistory({QStringLiteral("Mine-%1").arg(i)}, true);
  for (auto* peer : peers) {
    ASSERT_TRUE(peer->waitForFinished(60000));
    EXPECT_EQ(peer->exitCode(), 0) << peer->readAllStandardError().toStdString();
    delete peer;
  }
  m->addTagSetToHistory({"Mine-end"}, true);
  const TagHistory onDisk = fileContent();
  EXPECT_EQ(onDisk.size(), 2 + 25 * 3);
  for (int i = 0; i < 25; ++i)
    for (const char* prefix : {"P-", "Q-", "Mine-"})
      EXPECT_TRUE(onDisk.contains(QString::fromUtf8(prefix) + QString::number(i))) << prefix << i;
}
