// Discovery by the port scan, against Radicale on its own default port. It runs under the
// ZentactModel_carddav_port_scan entry, which holds the port's resource lock.

#include "CardDAVTestSupport.h"

namespace {

using namespace carddavtest;

class CardDAVPortScan : public CardDAVFixture {};

TEST_F(CardDAVPortScan, FindsRadicaleOnItsDefaultPort) {
  if (qEnvironmentVariable("ZENTACT_CARDDAV_PORT_SCAN") != u"1")
    GTEST_SKIP() << "runs under the ZentactModel_carddav_port_scan entry";
  if (portAnswers(5232))
    GTEST_SKIP()
        << "port 5232 is taken, probably by Debian's radicale.service; stop it to run this test";
  DavServer server(Peer::radicale, 5232);
  ASSERT_TRUE(server.started()) << "Radicale did not start on port 5232";
  ASSERT_TRUE(server.makeDefaultBook());
  ASSERT_EQ(server.put(server.bookPath() + QStringLiteral("one.vcf"),
                       cardText(QStringLiteral("one"), QStringLiteral("One"))),
            "201");
  // Only a host: no scheme, no port, no path.
  makeTask(QStringLiteral("127.0.0.1"));
  ASSERT_EQ(runOnce(), RemoteServiceState::idle);
  main()->refreshAllObjects();
  EXPECT_EQ(service->url(), QStringLiteral("http://127.0.0.1:5232"));
  EXPECT_TRUE(cards().contains(QStringLiteral("one")));
}

} // namespace
