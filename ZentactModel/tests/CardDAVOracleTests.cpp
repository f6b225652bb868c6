// An Oracle server may name one card more than once in a sync-collection answer, once as
// gone and once as changed: the changed entry wins. Against a scripted server on loopback.

#include "CardDAVScriptedServer.h"

namespace {

using namespace carddavtest;
using S = RemoteServiceState;

QString addressData(const QString& name) {
  return QStringLiteral("<c:address-data>%1</c:address-data>")
      .arg(QString::fromUtf8(cardText(QStringLiteral("a"), name)).toHtmlEscaped());
}

class CardDAVOracle : public ScriptedCardDAVFixture {
protected:
  void SetUp() override {
    // The collection's tag follows the card's version.
    server.on("PROPFIND", QStringLiteral("/oracle/home/"), [this](const net::LoopbackRequest&) {
      return xmlAnswer(
          207, multistatus({{QStringLiteral("/home/"),
                             QStringLiteral("<d:resourcetype><d:collection/></d:resourcetype>")},
                            {QStringLiteral("/home/own/"),
                             QStringLiteral(
                                 "<d:displayname>Own</d:displayname><d:resourcetype><d:collection/>"
                                 "<c:addressbook/></d:resourcetype><cs:getctag>%1</cs:getctag>"
                                 "<d:sync-token>t%1</d:sync-token><d:supported-report-set>"
                                 "<d:supported-report><d:report><d:sync-collection/></d:report>"
                                 "</d:supported-report></d:supported-report-set>")
                                 .arg(version)}}));
    });
    server.on("PROPFIND", QStringLiteral("/oracle/home/own/"), 207,
              multistatus({{QStringLiteral("/home/own/"), {}},
                           {QStringLiteral("/home/own/a.vcf"),
                            QStringLiteral("<d:getetag>\"1\"</d:getetag>")}}));
    server.on(
        "REPORT", QStringLiteral("/oracle/home/own/"), [this](const net::LoopbackRequest& request) {
          if (request.body.contains("sync-collection"))
            return xmlAnswer(207, multistatus({{QStringLiteral("/home/own/a.vcf"),
                                                QStringLiteral("<d:getetag>\"2\"</d:getetag>")},
                                               {QStringLiteral("/home/own/a.vcf"),
                                                {},
                                                {},
                                                QStringLiteral("HTTP/1.1 404 Not Found")}},
                                              QStringLiteral("<d:sync-token>t2</d:sync-token>")));
          return xmlAnswer(207, multistatus({{QStringLiteral("/home/own/a.vcf"),
                                              QStringLiteral("<d:getetag>\"%1\"</d:getetag>%2")
                                                  .arg(version)
                                                  .arg(addressData(name))}}));
        });
    // The account's address names the Oracle server; the server's paths lie below it.
    makeTask(server.url(QStringLiteral("/oracle")), server.url(QStringLiteral("/oracle")));
    basis::Error error;
    task->testOnlyNetworkBoundary =
        DAVLiveSyncNetworkBoundary::makeLocal(*basis::Url::fromString(server.url()), &error);
    server.on("PROPFIND", QStringLiteral("/oracle/"), 207,
              multistatus({{QStringLiteral("/oracle/"), server.principal}}));
    ASSERT_TRUE(service->isOracleCardDAV());
  }
  int version = 1;
  QString name = QStringLiteral("Ann");
};

TEST_F(CardDAVOracle, ACardNamedAsGoneAndChangedInOneDeltaIsKept) {
  ASSERT_EQ(runOnce(), S::idle);
  ASSERT_TRUE(cards().contains(QStringLiteral("a")));
  version = 2;
  name = QStringLiteral("Ann Two");
  ASSERT_EQ(runOnce(), S::idle);
  bool readByToken = false;
  for (const auto& request : server.requests("REPORT", QStringLiteral("/oracle/home/own/")))
    readByToken = readByToken || request.body.contains("<d:sync-token>t1</d:sync-token>");
  ASSERT_TRUE(readByToken) << "the second run was no delta read";
  const auto found = cards();
  ASSERT_TRUE(found.contains(QStringLiteral("a"))) << "the card was deleted";
  EXPECT_EQ(found.value(QStringLiteral("a"))->titleStr(), QStringLiteral("Ann Two"));
}

} // namespace
