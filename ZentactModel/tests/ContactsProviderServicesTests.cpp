// The contacts provider's data source over the windows' data source: its reports reach
// the provider as rows of uid and card, and tearing it down unregisters it.

#include "DataSourceTestSupport.h"

#include "ZentactModel/Sync/ServiceTasks/ContactsProviderServices.h"

using namespace zentact;
using namespace datasourcetest;

TEST_F(DataSourceFixture, ProviderDataSourceReportsRowsAndUnregistersWhenDestroyed) {
  auto book = makeBook(QStringLiteral("B1"));
  makeCard(book, QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("Adams"));
  makeCard(book, QStringLiteral("C2"), QStringLiteral("Bob"), QStringLiteral("Brown"));
  save();
  auto source = makeProviderDataSource(QStringLiteral("ContactsProviderTask"), nullptr);
  QStringList reports;
  QStringList uids;
  source->setListener([&](const QList<ProviderDataSourceItem>& added,
                          const QList<ProviderDataSourceItem>& deleted, bool delta) {
    reports.append(QStringLiteral("%1 added, %2 deleted, delta %3")
                       .arg(added.size())
                       .arg(deleted.size())
                       .arg(int(delta)));
    for (const auto& item : added) {
      EXPECT_TRUE(item.contact) << item.uid.toStdString();
      uids.append(item.uid);
    }
  });
  source->performRefresh();
  loop.drain();
  ASSERT_FALSE(reports.isEmpty());
  EXPECT_EQ(reports.first(), QStringLiteral("2 added, 0 deleted, delta 0"));
  uids.sort();
  EXPECT_EQ(uids, (QStringList{"C1", "C2"}));
  EXPECT_EQ(DataSource::dataSourcesWithNames({QStringLiteral("ContactsProviderTask")}).size(), 1);

  source->destroy();
  EXPECT_TRUE(DataSource::dataSourcesWithNames({QStringLiteral("ContactsProviderTask")}).isEmpty());
  source->performRefresh(); // a destroyed source does nothing
  EXPECT_EQ(reports.size(), 1);
}
