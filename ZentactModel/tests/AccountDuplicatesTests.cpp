#include "AccountTestSupport.h"
#include "ModelTestSupport.h"

#include "ZentactModel/Accounts/RemoteServiceDuplicates.h"

#include <gtest/gtest.h>

using namespace accounttest;

namespace {

const RemoteServiceDuplicateDetector::HashProvider kLogin = [](const RemoteServiceMO& s) {
  return s.maskedLogin();
};

struct Pair {
  const char* what;
  QString kind;
  std::optional<QString> loginA, loginB;
  std::optional<QString> urlA, urlB;
  std::optional<QString> extraA, extraB; // provider, principal or Microsoft identifier
  bool duplicate;
};

} // namespace

TEST(AccountDuplicates, RulesByServiceName) {
  const QString card = kCardDAVServiceName, ews = kExchangeServiceName,
                lan = kBonjourSubscribeServiceName, graph = kMSGraphServiceName;
  const auto s = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
  const std::optional<QString> no;
  const std::vector<Pair> pairs = {
      {"known provider, login case", card, s("Me@x"), s("me@X"), s("https://a"), s("https://b"),
       s("provider:Google"), s("provider:google"), true},
      {"same server and no principals", card, s("me"), s("me"), s("HTTPS://A"), s("https://a"), no,
       no, true},
      {"principals differ", card, s("me"), s("me"), s("https://a"), s("https://a"),
       s("principal:/p/1"), s("principal:/p/2"), false},
      {"provider against none", card, s("me"), s("me"), s("https://a"), s("https://a"),
       s("provider:Google"), no, false},
      {"missing login", card, no, no, s("https://a"), s("https://a"), no, no, false},
      {"exchange without urls", ews, s("me"), s("me"), no, no, no, no, true},
      {"exchange different urls", ews, s("me"), s("me"), s("https://a"), s("https://b"), no, no,
       false},
      {"lan without one url", lan, s("me"), s("me"), s("https://a"), no, no, no, true},
      {"lan different urls", lan, s("me"), s("me"), s("https://a"), s("https://b"), no, no, false},
      {"graph different ids", graph, s("me"), s("me"), no, no, s("id:1"), s("id:2"), false},
      {"graph same id no login", graph, no, s("me"), no, no, s("id:1"), s("id:1"), true},
      {"graph one id, logins decide", graph, s("me"), s("ME"), no, no, s("id:1"), no, true},
  };
  for (const Pair& p : pairs) {
    AccountFixture f;
    f.run([&] {
      const auto make = [&](const QString& uid, const std::optional<QString>& login,
                            const std::optional<QString>& url,
                            const std::optional<QString>& extra) {
        auto a = f.login(p.kind, uid, login);
        if (url) a->setValue(QStringLiteral("url"), *url);
        const QString e = extra.value_or(QString());
        if (e.startsWith(QStringLiteral("provider:"))) f.accountInfo->serverTypes[uid] = e.mid(9);
        if (e.startsWith(QStringLiteral("principal:"))) f.cardDAV->principals[uid] = e.mid(10);
        if (e.startsWith(QStringLiteral("id:"))) a->setMsalAccountIdentifier(e.mid(3));
        return a;
      };
      auto existing = make(QStringLiteral("A"), p.loginA, p.urlA, p.extraA);
      auto added = make(QStringLiteral("B"), p.loginB, p.urlB, p.extraB);
      const auto found = RemoteServiceDuplicateDetector::match(
          added, RemoteServiceDuplicateFamily::cardDAV, kLogin);
      EXPECT_EQ(found.has_value(), p.duplicate) << p.what;
      if (found) {
        EXPECT_EQ(found->existingService(), existing) << p.what;
        EXPECT_EQ(found->newService(), added);
      }
    });
  }
}

TEST(AccountDuplicates, SkipsItselfAndDeletedAndTakesTheFirstInFetchOrder) {
  AccountFixture f;
  modeltest::LogRecorder log;
  f.run([&] {
    auto deleted = f.login(kExchangeServiceName, QStringLiteral("A"), QStringLiteral("me"));
    auto first = f.login(kExchangeServiceName, QStringLiteral("B"), QStringLiteral("me"));
    f.login(kExchangeServiceName, QStringLiteral("C"), QStringLiteral("me"));
    auto added = f.login(kExchangeServiceName, QStringLiteral("D"), QStringLiteral("ME"));
    f.context->deleteObject(deleted);
    f.tasks->deleting.insert(QStringLiteral("B"));
    const auto found = RemoteServiceDuplicateDetector::match(
        added, RemoteServiceDuplicateFamily::exchange, kLogin);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->existingService(), first) << "a task being deleted is not skipped here";
    EXPECT_EQ(found->family(), RemoteServiceDuplicateFamily::exchange);
    EXPECT_EQ(log.lines().last(), QStringLiteral("Duplicate remote service found [me] ==> [ME]"));
    EXPECT_FALSE(RemoteServiceDuplicateDetector::match(nullptr, {}, kLogin));
  });
}

TEST(AccountDuplicates, EvidenceJson) {
  EXPECT_EQ(RemoteServiceAccountEvidence::empty().toJson(), QByteArray("{}"));
  EXPECT_EQ(RemoteServiceAccountEvidence::fromJson("{}"), RemoteServiceAccountEvidence::empty());
  const RemoteServiceAccountEvidence full{QStringLiteral("id"), std::nullopt,
                                          QStringLiteral("https://a"), QStringLiteral("/p")};
  EXPECT_EQ(RemoteServiceAccountEvidence::fromJson(full.toJson()), full);
  EXPECT_FALSE(full.toJson().contains("null"));
  EXPECT_EQ(RemoteServiceAccountEvidence::fromJson(R"({"serverURL":null,"x":1})"),
            RemoteServiceAccountEvidence::empty());
  EXPECT_THROW(RemoteServiceAccountEvidence::fromJson(R"({"serverURL":3})"),
               AccountEvidenceDecodingError);
  EXPECT_FALSE(remoteServiceDuplicateFamilyFromInt(4));
  EXPECT_EQ(remoteServiceDuplicateFamilyFromInt(3), RemoteServiceDuplicateFamily::msGraph);
}
