// Tags that an older group-name rule left on cards: renamed to the group's present name,
// unless another group answers to the old name and a member card could mean either.

#include "TaskTestSupport.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"

namespace {

using namespace zentact;

class CardDAVGroupRepair : public tasktest::TaskFixture {
protected:
  void SetUp() override {
    service = account(QStringLiteral("carddav-groups"));
    book = CommonDataMO::makeContainerOnService(service, main(), false, false);
  }
  std::shared_ptr<ContactMO> card(const QStringList& tags) {
    auto made = CommonDataMO::makeContactInBook(book, main(), false, false);
    made->setTagListValue(tags, QStringLiteral("tags"));
    return made;
  }
  std::shared_ptr<ContactMO> group(const QString& title, const QString& last,
                                   const QList<std::shared_ptr<ContactMO>>& members) {
    auto made = CommonDataMO::makeContactInBook(book, main(), false, false);
    made->setContactTypeInt(2);
    made->setTitleStr(title);
    made->setValue(ContactAttribute::lastName(), last);
    for (const auto& member : members)
      made->addFieldOfType(10, 0, QStringLiteral("urn:uuid:") + member->realSyncableInfo()->uid(),
                           false, main());
    return made;
  }

  // Saves what the test made and runs the repair on the task's own context, where the
  // sync runs it; the tags of the cards afterwards, in the order given.
  QList<std::optional<QStringList>> reconcile(const QList<std::shared_ptr<ContactMO>>& groups,
                                              const QList<std::shared_ptr<ContactMO>>& cards,
                                              QStringList* ambiguous) {
    EXPECT_TRUE(main()->save());
    auto context = task.taskContext();
    QList<std::optional<QStringList>> tags;
    if (!context) {
      ADD_FAILURE() << "the task has no context";
      return tags;
    }
    context->performAndWait([&] {
      auto there = [&](const QList<std::shared_ptr<ContactMO>>& list) {
        QList<std::shared_ptr<ContactMO>> found;
        for (const auto& card : list)
          found.append(
              std::dynamic_pointer_cast<ContactMO>(context->existingObject(card->objectID())));
        return found;
      };
      const auto local = there(cards);
      *ambiguous = task.reconcileStoredCommaGroupTags(there(groups), local);
      for (const auto& card : local) tags.append(card->tagsUnarchived());
    });
    return tags;
  }

  std::shared_ptr<RemoteServiceMO> service;
  std::shared_ptr<BookMO> book;
  CardDAVSyncTask task;
};

const QString kLegacy = QStringLiteral("Smith, Jones: Smith|&|Jones");

TEST_F(CardDAVGroupRepair, OldCommaGroupTagsTakeTheGroupsName) {
  auto a = card({kLegacy, QStringLiteral("Other")});
  auto b = card({QStringLiteral("Smith, Jones"), kLegacy});
  auto g = group(QStringLiteral("Smith, Jones"), QStringLiteral("Smith|&|Jones"), {a, b});
  // A single last name is no comma group: nothing to rename.
  auto c = card({QStringLiteral("Smith: Smith")});
  auto single = group(QStringLiteral("Smith"), QStringLiteral("Smith"), {c});
  QStringList ambiguous;
  const auto tags = reconcile({g, single}, {a, b, c}, &ambiguous);
  EXPECT_TRUE(ambiguous.isEmpty());
  ASSERT_EQ(tags.size(), 3);
  EXPECT_EQ(tags[0], (QStringList{QStringLiteral("Other"), QStringLiteral("Smith, Jones")}));
  EXPECT_EQ(tags[1], QStringList{QStringLiteral("Smith, Jones")}) << "no repeats";
  EXPECT_EQ(tags[2], QStringList{QStringLiteral("Smith: Smith")});
}

TEST_F(CardDAVGroupRepair, AnOldNameAnotherGroupAnswersToIsAmbiguous) {
  auto member = card({kLegacy});
  auto comma = group(QStringLiteral("Smith, Jones"), QStringLiteral("Smith|&|Jones"), {member});
  auto other = group(kLegacy, QString(), {});
  QStringList names;
  const auto tags = reconcile({comma, other}, {member}, &names);
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Smith, Jones"), kLegacy}));
  ASSERT_EQ(tags.size(), 1);
  EXPECT_EQ(tags[0], QStringList{kLegacy}) << "an uncertain tag stays as it is";
}

} // namespace
