// Legacy group cards of Google CardDAV accounts: how they are recognised, how their
// members resolve to the server's card names, and when they may be cleaned up.

#include "CardDAVTestSupport.h"

#include "ZentactModel/Entities/FieldDataMO.h"

namespace {

using namespace carddavtest;

TEST(GoogleLegacyGroupRules, CardURLs) {
  const struct {
    const char* url;
    bool card;
  } cases[] = {
      {"https://www.googleapis.com/carddav/v1/principals/p/lists/default/c", true},
      {"HTTPS://WWW.GOOGLEAPIS.COM:443/carddav/v1/principals/p/lists/default/c", true},
      {"https://www.googleapis.com/carddav/v1/principals/p/lists/default/c?x=1", false},
      {"https://www.googleapis.com/carddav/v1/principals/p/lists/default/", false},
      {"https://www.googleapis.com/Carddav/v1/principals/p/lists/default/c", false},
      {"https://www.googleapis.com:8443/carddav/v1/principals/p/lists/default/c", false},
      {"http://www.googleapis.com/carddav/v1/principals/p/lists/default/c", false},
      {"https://u@www.googleapis.com/carddav/v1/principals/p/lists/default/c", false},
      {"https://example.org/carddav/v1/principals/p/lists/default/c", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isGoogleCardDAVContactURL(QString::fromUtf8(c.url)), c.card) << c.url;
  EXPECT_FALSE(isGoogleCardDAVContactURL(std::nullopt));
}

TEST(GoogleLegacyGroupRules, StrongEntityTags) {
  const struct {
    const char* tag;
    bool strong;
  } cases[] = {{"\"abc-1\"", true}, {"\"\"", true},       {"W/\"abc\"", false},
               {"abc", false},      {"\"a b\"", false},   {"\"a\"b\"", false},
               {"\"", false},       {"\"a\x7f\"", false}, {"\"\xc3\xa9\"", true}};
  for (const auto& c : cases)
    EXPECT_EQ(isStrongGoogleEntityTag(QString::fromUtf8(c.tag)), c.strong) << c.tag;
  EXPECT_FALSE(isStrongGoogleEntityTag(std::nullopt));
}

class GoogleLegacyGroups : public CardDAVFixture {
protected:
  template <class T>
  std::shared_ptr<T> insert(const QString& entity) {
    return std::dynamic_pointer_cast<T>(main()->insertNewObject(entity));
  }
  std::shared_ptr<RemoteObjectMO> remote(const std::shared_ptr<SyncableObjectMO>& mirror,
                                         const QString& id, const QString& etag = {}) {
    auto r = insert<RemoteObjectMO>(QStringLiteral("RemoteObject"));
    r->setValue(QStringLiteral("remoteID"), id);
    r->setRemoteAccessInt(3);
    if (!etag.isEmpty()) r->setValue(QStringLiteral("editURL"), etag);
    mirror->setRemoteObject(r);
    return r;
  }
  std::shared_ptr<ContactMO> card(const QString& uid, const QString& file,
                                  const QString& etag = {}) {
    auto c = insert<ContactMO>(QStringLiteral("Contact"));
    auto m = insert<SyncableContactMO>(QStringLiteral("SyncableContact"));
    m->setUid(uid);
    m->setParentContainer(book);
    c->setObjectInfo(m);
    c->setParentContainerDirect(book);
    if (!file.isEmpty()) remote(m, file, etag);
    return c;
  }
  std::shared_ptr<ContactMO> group(const QString& uid, const QString& name,
                                   const QStringList& members) {
    auto g = card(uid, uid + QStringLiteral(".vcf"), QStringLiteral("\"e1\""));
    g->setValue(QStringLiteral("contactType"), 2);
    g->setAccessTypeInt(AccessType(4));
    g->setValue(QStringLiteral("lastName"), name);
    for (const auto& member : members)
      g->addFieldOfType(10, 0, std::optional<QString>(member), true, main());
    return g;
  }
  void SetUp() override {
    makeTask(QStringLiteral("https://www.googleapis.com/"),
             QStringLiteral("https://www.googleapis.com"));
    service->setValue(QStringLiteral("serviceType"), 9);
    auto options = service->unarchivedSyncOptionsDict();
    options.insert(QStringLiteral("googleContactLabelsEnabled"), true);
    service->updateSyncOptionsDictWith(options);
    book = insert<BookMO>(QStringLiteral("Book"));
    auto mirror = insert<SyncableBookMO>(QStringLiteral("SyncableBook"));
    mirror->setUid(QStringLiteral("BOOK"));
    mirror->setOwnedBy(service);
    book->setObjectInfo(mirror);
    remote(mirror, QStringLiteral("/carddav/v1/principals/p/lists/default/"));
    service->saveAsSerializeSyncData(basis::Value::Dictionary{
        {QStringLiteral("collections"),
         basis::Value::Array{basis::Value::Dictionary{
             {QStringLiteral("href"), QStringLiteral("/carddav/v1/principals/p/lists/default/")},
             {QStringLiteral("resourcetype"), cardDAVName("addressbook")}}}}});
  }
  // The groups found, and the uids of the cards flagged as legacy group cards.
  QList<GoogleLegacyContactGroup> scan(QSet<QString>* flagged = nullptr) {
    EXPECT_TRUE(main()->save());
    QList<GoogleLegacyContactGroup> groups;
    task->performOnTaskContextAndWait([&] {
      groups = task->googleLegacyContactGroups();
      if (!flagged) return;
      auto request = RemoteObjectMO::fetchRequest();
      for (const auto& object : task->taskContext()->fetch(request))
        if (auto r = std::dynamic_pointer_cast<RemoteObjectMO>(object);
            r && r->googleLegacyGroupCard())
          flagged->insert(r->remoteID().value_or(QString()));
    });
    return groups;
  }
  std::shared_ptr<BookMO> book;
};

TEST_F(GoogleLegacyGroups, MembersResolveToTheServersCardNames) {
  const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
  card(uuid.toUpper(), QStringLiteral("one.VCF"));
  auto old = card(QStringLiteral("two-uid"), QStringLiteral("two.vcf"));
  old->realSyncableInfo()->setXPropsDict(
      {{QStringLiteral("GoogleContactOldUID"), QStringLiteral("shared")}});
  card(QStringLiteral("three-uid"), QStringLiteral("shared.vcf"));
  group(QStringLiteral("g1"), QStringLiteral("Friends"),
        {QStringLiteral("URN:UUID:") + uuid, QStringLiteral("urn:uuid:two-uid")});
  group(QStringLiteral("g2"), QStringLiteral("Family"),
        {QStringLiteral("urn:uuid:shared"), QStringLiteral("urn:uuid:nobody")});
  group(QStringLiteral("g3"), QStringLiteral("Work"), {QStringLiteral("https://x/")});
  group(QStringLiteral("g4"), QStringLiteral("Empty"), {});

  QSet<QString> flagged;
  QMap<QString, GoogleLegacyContactGroup> found;
  for (const auto& g : scan(&flagged)) found.insert(g.name, g);
  ASSERT_EQ(found.size(), 4);
  const auto friends = found.value(QStringLiteral("Friends"));
  EXPECT_EQ(friends.memberUIDs, (QSet<QString>{QStringLiteral("one"), QStringLiteral("two")}));
  EXPECT_EQ(friends.originalMemberUIDs, (QSet<QString>{uuid, QStringLiteral("two-uid")}));
  EXPECT_EQ(
      friends.href,
      QStringLiteral("https://www.googleapis.com/carddav/v1/principals/p/lists/default/g1.vcf"));
  EXPECT_EQ(friends.eTag, QStringLiteral("\"e1\""));
  EXPECT_TRUE(friends.isEligibleForCleanup);
  // "shared" names two cards (an old uid and a file name): it stays unresolved.
  const auto family = found.value(QStringLiteral("Family"));
  EXPECT_EQ(family.memberUIDs, (QSet<QString>{QStringLiteral("shared"), QStringLiteral("nobody")}));
  EXPECT_FALSE(family.isEligibleForCleanup);
  EXPECT_FALSE(found.value(QStringLiteral("Work")).isEligibleForCleanup);
  EXPECT_TRUE(found.value(QStringLiteral("Empty")).isEligibleForCleanup);

  EXPECT_EQ(flagged, (QSet<QString>{QStringLiteral("g1.vcf"), QStringLiteral("g2.vcf"),
                                    QStringLiteral("g3.vcf"), QStringLiteral("g4.vcf")}));
}

TEST_F(GoogleLegacyGroups, NothingWithLabelsOff) {
  group(QStringLiteral("g1"), QStringLiteral("Friends"), {});
  service->updateSyncOptionsDictWith(basis::Value::Dictionary());
  EXPECT_TRUE(scan().isEmpty());
}

} // namespace
