#pragma once
// Internal to the observation classes (NotificationCenter, Signal, UserDefaults):
// a list of observers that may be added, called and removed from any thread.
//
// Posting takes a snapshot of the list under a short lock and calls the observers
// outside it, so an observer added during a post does not get that post, and an
// observer may post, add or remove observers from inside its call. Each observer
// carries an ObserverSlot that lets its token wait out calls running on other
// threads (see ObservationToken for the guarantee).

#include "basis/notify/ObservationToken.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace basis::detail {

// The life of one observer: calls into it, and the end of the observation.
// Thread-safety: every member may be called from any thread.
class ObserverSlot {
public:
  // Begins a call; false (and nothing to leave) once the observation has ended.
  bool enter();
  void leave();
  // Ends the observation and returns once no call runs on another thread. A call on
  // the calling thread itself (the observer ending its own observation) is not
  // waited for.
  void close();

private:
  std::mutex mutex_;
  std::condition_variable idle_;
  bool closed_ = false;
  std::vector<std::thread::id> callers_; // one entry per running call; a thread may nest
};

template <typename Observer>
class ObserverList {
public:
  struct Node {
    explicit Node(Observer o) : observer(std::move(o)) {}
    Observer observer;
    ObserverSlot slot;
  };
  using NodePtr = std::shared_ptr<Node>;
  using Snapshot = std::shared_ptr<const std::vector<NodePtr>>;

  ObserverList() : core_(std::make_shared<Core>()) {}

  // The token removes the observer; it may outlive the list.
  [[nodiscard]] ObservationToken add(Observer observer) {
    auto node = std::make_shared<Node>(std::move(observer));
    core_->add(node);
    return ObservationToken([weakCore = std::weak_ptr<Core>(core_), node] {
      if (auto core = weakCore.lock()) core->remove(node.get());
      node->slot.close();
    });
  }

  // The observers present now, in the order they were added.
  Snapshot snapshot() const { return core_->snapshot(); }
  bool empty() const { return core_->snapshot()->empty(); }

  // Calls f(observer) unless the observation has ended; the token waits for it.
  template <typename F>
  static void callIfActive(Node& node, F&& f) {
    if (!node.slot.enter()) return;
    struct Leave {
      ObserverSlot& slot;
      ~Leave() { slot.leave(); }
    } leave{node.slot};
    f(node.observer);
  }

private:
  // Copy-on-write: posters hold an immutable snapshot, so the list is never read
  // while it changes.
  struct Core {
    void add(NodePtr node) {
      std::lock_guard lock(mutex);
      auto next = std::make_shared<std::vector<NodePtr>>(*nodes);
      next->push_back(std::move(node));
      nodes = std::move(next);
    }
    void remove(const Node* node) {
      std::lock_guard lock(mutex);
      auto next = std::make_shared<std::vector<NodePtr>>();
      next->reserve(nodes->size());
      for (const auto& n : *nodes)
        if (n.get() != node) next->push_back(n);
      nodes = std::move(next);
    }
    Snapshot snapshot() const {
      std::lock_guard lock(mutex);
      return nodes;
    }
    mutable std::mutex mutex;
    Snapshot nodes = std::make_shared<const std::vector<NodePtr>>();
  };
  std::shared_ptr<Core> core_;
};

} // namespace basis::detail
