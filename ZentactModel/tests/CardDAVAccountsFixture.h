#pragma once
// A scripted-server fixture with the account services installed, for the checks that
// look at every account of the store (duplicates, shared credentials).

#include "AccountTestSupport.h"
#include "CardDAVScriptedServer.h"

namespace carddavtest {

class CardDAVAccountsFixture : public ScriptedCardDAVFixture {
protected:
  void SetUp() override {
    installRecordServices({recordTasks, peers, queries, accountInfo});
    installAccountServices({accountTasks, cardDAVInfo, accountQueries});
  }
  void TearDown() override { installAccountServices({}); }

  std::shared_ptr<accounttest::FakeAccountTasks> accountTasks =
      std::make_shared<accounttest::FakeAccountTasks>();
  std::shared_ptr<accounttest::FakeCardDAVInfo> cardDAVInfo =
      std::make_shared<accounttest::FakeCardDAVInfo>();
  std::shared_ptr<accounttest::FakeAccountInfo> accountInfo =
      std::make_shared<accounttest::FakeAccountInfo>();
  std::shared_ptr<accounttest::FakeAccountQueries> accountQueries =
      std::make_shared<accounttest::FakeAccountQueries>();
};

} // namespace carddavtest
