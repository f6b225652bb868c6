#include "basis/dispatch/TestLoop.h"
#include "basis/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

using basis::Notification;
using basis::NotificationCenter;
using basis::ObservationToken;
using basis::Value;

TEST(NotificationCenter, ObserversGetTheNamesAndSendersTheyAskFor) {
  NotificationCenter center;
  const int senderA = 0, senderB = 0;
  std::vector<QString> seen;
  auto record = [&](const char* who) {
    return [&, who](const Notification& n) {
      seen.push_back(QString::fromLatin1(who) + QLatin1Char(':') + n.name);
    };
  };
  // {name, sender} filters: what each row proves is in its label.
  auto anyFromAny = center.addObserver(QString(), nullptr, record("every-name"));
  auto changedFromAny =
      center.addObserver(QStringLiteral("changed"), nullptr, record("changed-any-sender"));
  auto changedFromA =
      center.addObserver(QStringLiteral("changed"), &senderA, record("changed-from-A"));

  center.post(QStringLiteral("changed"), &senderA);
  center.post(QStringLiteral("changed"), &senderB);
  center.post(QStringLiteral("other"), nullptr);
  EXPECT_EQ(seen, (std::vector<QString>{
                      QStringLiteral("every-name:changed"),
                      QStringLiteral("changed-any-sender:changed"),
                      QStringLiteral("changed-from-A:changed"),
                      QStringLiteral("every-name:changed"),
                      QStringLiteral("changed-any-sender:changed"),
                      QStringLiteral("every-name:other"),
                  }));
}

TEST(NotificationCenter, CarriesTheSenderAndUserInfoAndKeepsCentresApart) {
  NotificationCenter own;
  const int sender = 0;
  std::optional<Notification> got;
  int onDefault = 0;
  auto token = own.addObserver(QStringLiteral("userDefaultChanged"), nullptr,
                               [&](const Notification& n) { got = n; });
  auto other = NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("userDefaultChanged"), nullptr, [&](const Notification&) { ++onDefault; });
  Value info;
  info.insert(QStringLiteral("key"), QStringLiteral("sortOrder"));
  own.post(QStringLiteral("userDefaultChanged"), &sender, info);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->object, &sender);
  EXPECT_EQ(got->userInfo[QStringLiteral("key")], Value(QStringLiteral("sortOrder")));
  EXPECT_EQ(onDefault, 0);
  EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

TEST(NotificationCenter, ObserversAddedOrEndedDuringAPostAndTokensOutlivingTheCentre) {
  std::vector<int> late;
  ObservationToken lateToken;
  ObservationToken second;
  int secondCalls = 0;
  {
    NotificationCenter center;
    auto first = center.addObserver(QStringLiteral("n"), nullptr, [&](const Notification&) {
      second.cancel(); // ends an observer that comes later in this very post
      if (!lateToken.isActive())
        lateToken = center.addObserver(QStringLiteral("n"), nullptr,
                                       [&](const Notification&) { late.push_back(1); });
    });
    second = center.addObserver(QStringLiteral("n"), nullptr,
                                [&](const Notification&) { ++secondCalls; });
    center.post(QStringLiteral("n"));
    EXPECT_TRUE(late.empty()); // added during the post: not given it
    EXPECT_EQ(secondCalls, 0);
    center.post(QStringLiteral("n"));
    EXPECT_EQ(late.size(), 1u);
  }
  lateToken.cancel(); // the centre is gone; ending the observation is still safe
}

TEST(NotificationCenter, PostsFromManyThreadsReachEveryObserverOnce) {
  NotificationCenter center;
  std::atomic<int> count{0};
  auto token = center.addObserver(QStringLiteral("tick"), nullptr, [&](const Notification& n) {
    count += static_cast<int>(*n.userInfo[QStringLiteral("n")].toInt64());
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      Value info;
      info.insert(QStringLiteral("n"), 1);
      for (int i = 0; i < 250; ++i) {
        auto transient =
            center.addObserver(QStringLiteral("tick"), nullptr, [](const Notification&) {});
        center.post(QStringLiteral("tick"), nullptr, info);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(count.load(), 1000);
}

TEST(NotificationCenter, QueuedObserversGetACopyOnTheirQueueUnlessEndedFirst) {
  basis::TestLoop loop;
  NotificationCenter center;
  const basis::DispatchQueue serial(QStringLiteral("com.ostrel.tests.notify"));
  std::vector<QString> onMain;
  std::atomic<bool> onSerialQueue{false};
  auto mainToken = center.addObserver(
      QStringLiteral("n"), nullptr, basis::DispatchQueue::main(), [&](const Notification& n) {
        EXPECT_TRUE(basis::DispatchQueue::isMainThread());
        onMain.push_back(n.userInfo[QStringLiteral("v")].toString().value_or(QString()));
      });
  auto serialToken =
      center.addObserver(QStringLiteral("n"), nullptr, serial,
                         [&](const Notification&) { onSerialQueue = serial.isCurrent(); });
  int endedCalls = 0;
  auto ended = center.addObserver(QStringLiteral("n"), nullptr, basis::DispatchQueue::main(),
                                  [&](const Notification&) { ++endedCalls; });

  std::thread([&] {
    for (const char* v : {"first", "second"}) {
      Value info;
      info.insert(QStringLiteral("v"), v);
      center.post(QStringLiteral("n"), nullptr, info);
    }
  }).join();
  EXPECT_TRUE(onMain.empty()); // nothing runs on the main thread until the loop does
  ended.cancel();              // ended while its deliveries wait in the queue
  loop.drain();
  EXPECT_EQ(onMain, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
  EXPECT_TRUE(onSerialQueue.load());
  EXPECT_EQ(endedCalls, 0);
}
