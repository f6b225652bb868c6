#include "ui/animation/AnimationContext.h"

#include "Fundex/CALayer/FrameTicker.h"
#include "Fundex/CATransaction/Transaction.h"

#include <map>
#include <memory>
#include <vector>

namespace ui {

// The animations of one group still running, and its completion.
struct AnimationContext::Group {
  int pending = 1; // the group itself until it is closed
  std::function<void()> completion;
  void finishOne() {
    if (--pending > 0 || !completion) return;
    auto run = std::move(completion);
    completion = nullptr;
    run();
  }
};

namespace {

std::vector<AnimationContext>& contexts() {
  static std::vector<AnimationContext> stack(1); // the default context at the bottom
  return stack;
}

std::map<std::pair<const void*, QString>, std::uint64_t>& running() {
  static std::map<std::pair<const void*, QString>, std::uint64_t> map;
  return map;
}

std::uint64_t nextId = 1;

} // namespace

AnimationContext& AnimationContext::current() {
  return contexts().back();
}

void AnimationContext::setCompletionHandler(std::function<void()> handler) {
  if (group_) group_->completion = std::move(handler);
}

void AnimationContext::beginGrouping() {
  AnimationContext context = current();
  context.group_ = std::make_shared<Group>();
  context.duration_ = 0.25;
  contexts().push_back(std::move(context));
  zentact::Transaction::begin();
  zentact::Transaction::setAnimationDuration(0.25);
  // Layer animations started in the group count towards its completion.
  const auto group = contexts().back().group_;
  ++group->pending;
  zentact::Transaction::setCompletionBlock([group] { group->finishOne(); });
}

void AnimationContext::endGrouping() {
  if (contexts().size() <= 1) return;
  const auto group = contexts().back().group_;
  contexts().pop_back();
  zentact::Transaction::commit();
  if (group) group->finishOne();
}

void AnimationContext::runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                         std::function<void()> completion) {
  beginGrouping();
  AnimationContext& context = current();
  if (completion) context.group_->completion = std::move(completion);
  struct End {
    ~End() { endGrouping(); }
  } end;
  changes(context);
}

void AnimationContext::setDuration(double seconds) {
  duration_ = seconds;
  // Layer changes made next in the group animate as long.
  if (group_ && this == &current()) zentact::Transaction::setAnimationDuration(seconds);
}

void AnimationContext::animate(const void* object, const QString& key,
                               const zentact::LayerValue& from, const zentact::LayerValue& to,
                               std::function<void(const zentact::LayerValue&)> apply) {
  const AnimationContext& context = current();
  stopAnimation(object, key);
  if (context.duration_ <= 0) {
    apply(to);
    return;
  }
  const std::uint64_t id = nextId++;
  running()[{object, key}] = id;
  std::shared_ptr<Group> group = context.group_;
  if (group) ++group->pending;
  auto animation = std::make_shared<zentact::BasicAnimation>();
  animation->fromValue = from;
  animation->toValue = to;
  animation->duration = context.duration_;
  animation->timingFunction = context.timing_.value_or(zentact::TimingFunction::defaultCurve());
  const double start = zentact::currentMediaTime();
  zentact::FrameTicker::shared().add([=](double now) {
    const auto it = running().find({object, key});
    const bool replaced = it == running().end() || it->second != id;
    const double t = now - start;
    if (!replaced) {
      const bool done = animation->isFinishedAt(t);
      apply(done ? to : animation->valueAt(t, to));
      if (!done) return true;
      running().erase(it);
    }
    if (group) group->finishOne();
    return false;
  });
}

bool AnimationContext::stopAnimation(const void* object, const QString& key) {
  return running().erase({object, key}) > 0;
}

void AnimationContext::stopAnimations(const void* object) {
  auto& map = running();
  for (auto it = map.lower_bound({object, QString()});
       it != map.end() && it->first.first == object;)
    it = map.erase(it);
}

bool AnimationContext::isAnimating(const void* object, const QString& key) {
  return running().count({object, key}) > 0;
}

} // namespace ui
