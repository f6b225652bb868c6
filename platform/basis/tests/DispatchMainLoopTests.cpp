#include "basis/dispatch/DispatchQueue.h"
#include "basis/dispatch/MainLoop.h"
#include "basis/dispatch/TestLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

using namespace basis;

namespace {

// A main loop pumped by hand that knows when it has been given up: a post that
// arrives after retire() would never run.
class HandLoop final : public MainLoop {
public:
  void post(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    if (retired_) {
      ++late_;
      return;
    }
    posted_.push_back(std::move(fn));
  }
  bool isMainThread() const override { return std::this_thread::get_id() == thread_; }
  void runBriefly(double) override {
    std::fprintf(stderr, "HandLoop: no nested runs here\n");
    std::abort();
  }

  void runPosted() {
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return;
        fn = std::move(posted_.front());
        posted_.pop_front();
      }
      fn();
    }
  }
  // Runs what arrived until now; from here on posts are lost.
  int retire() {
    runPosted();
    std::lock_guard lock(mutex_);
    retired_ = true;
    return static_cast<int>(posted_.size());
  }
  int late() {
    std::lock_guard lock(mutex_);
    return late_;
  }

private:
  const std::thread::id thread_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  bool retired_ = false;
  int late_ = 0;
};

} // namespace

// Another thread posts while the main thread hands the loop over again and again
// (the timer thread does so while tests install and remove their loops). Once
// install() has returned, the loop it replaced receives nothing more: every post
// either reached it before, or waits for the next loop. A post slipping into a
// replaced loop would be lost, and with it the main queue's drain.
TEST(DispatchMainLoop, PostsFromAnotherThreadNeverReachALoopAfterItWasReplaced) {
  { TestLoop clear; } // start with an empty main queue and no loop installed
  constexpr int kPosts = 100000;
  std::atomic<int> ran{0};
  std::atomic<bool> posted{false};
  std::thread poster([&] {
    for (int i = 0; i < kPosts; ++i)
      MainLoop::postToInstalled([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
    posted = true;
  });
  std::vector<std::shared_ptr<HandLoop>> replaced;
  int leftBehind = 0;
  while (!posted.load()) {
    auto loop = std::make_shared<HandLoop>();
    MainLoop::install(loop);
    loop->runPosted();
    MainLoop::install(nullptr);
    leftBehind += loop->retire();
    replaced.push_back(std::move(loop));
  }
  poster.join();
  auto last = std::make_shared<HandLoop>();
  MainLoop::install(last);
  last->runPosted();
  MainLoop::install(nullptr);
  leftBehind += last->retire();

  int late = 0;
  for (const auto& loop : replaced) late += loop->late();
  EXPECT_EQ(late + leftBehind, 0) << "posts that reached a loop after it was replaced, over "
                                  << replaced.size() << " handovers";
  EXPECT_EQ(ran.load(), kPosts);
}

// A test loop going away while another thread gives blocks to the main queue: the
// main queue keeps working for whatever loop comes next. (Had a drain reached the
// loop after it discarded, the main queue would wait for that drain for ever.)
TEST(DispatchMainLoop, MainQueueKeepsWorkingAfterATestLoopGoesAwayUnderPosts) {
  int stuck = 0;
  for (int round = 0; round < 200; ++round) {
    std::atomic<bool> giving{false};
    std::atomic<bool> stop{false};
    std::thread giver;
    {
      TestLoop loop;
      giver = std::thread([&] {
        for (int i = 0; i < 2000 && !stop.load(); ++i) {
          DispatchQueue::main().async([] {});
          giving = true;
        }
      });
      while (!giving.load()) std::this_thread::yield();
    }
    stop = true;
    giver.join();
    auto next = std::make_shared<HandLoop>();
    MainLoop::install(next);
    bool ran = false;
    DispatchQueue::main().async([&ran] { ran = true; });
    next->runPosted();
    MainLoop::install(nullptr);
    next->retire();
    if (!ran) {
      ++stuck;
      TestLoop reset; // empties the main queue for the next round
    }
  }
  EXPECT_EQ(stuck, 0) << "rounds after which the main queue ran nothing";
}
