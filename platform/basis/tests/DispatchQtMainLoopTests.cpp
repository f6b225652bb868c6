#include "basis/dispatch/DispatchQueue.h"
#include "basis/dispatch/QtMainLoop.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace basis;

// The application's real arrangement: Qt's event loop runs the main queue, and a
// worker's blocks and a real deadline reach it in order.
TEST(DispatchQtMainLoop, MainQueueRunsInsideQtsEventLoop) {
  int argc = 1;
  char name[] = "basis_tests";
  char* argv[] = {name, nullptr};
  auto app = std::make_unique<QCoreApplication>(argc, argv);
  auto loop = QtMainLoop::install();

  std::vector<int> order; // main thread only
  bool allOnMainThread = true;
  const auto mainThread = std::this_thread::get_id();
  auto record = [&](int step) {
    allOnMainThread =
        allOnMainThread && std::this_thread::get_id() == mainThread && DispatchQueue::isMainQueue();
    order.push_back(step);
  };
  DispatchQueue worker(QStringLiteral("test.qt.worker"));
  DispatchQueue::main().async([&] { record(1); });
  worker.async([&] {
    DispatchQueue::main().async([&] { record(2); });
    // A real, short deadline: the timer service posts it into the event loop.
    DispatchQueue::main().asyncAfter(0.01, [&] {
      record(3);
      QCoreApplication::quit();
    });
  });
  // A guard, not a wait: the test fails instead of hanging if the blocks never come.
  QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(allOnMainThread);
  MainLoop::install(nullptr);
}

// A brief nested run lets queued main-queue blocks through and returns by itself.
TEST(DispatchQtMainLoop, RunBrieflyRunsPendingBlocksAndReturns) {
  int argc = 1;
  char name[] = "basis_tests";
  char* argv[] = {name, nullptr};
  auto app = std::make_unique<QCoreApplication>(argc, argv);
  auto loop = QtMainLoop::install();
  bool ran = false;
  DispatchQueue::main().async([&] { ran = true; });
  loop->runBriefly(0.001);
  EXPECT_TRUE(ran);
  MainLoop::install(nullptr);
}
