#pragma once
// The view builder's foundation: put() inserts a child into a container the container's
// own way (a stack or split view arranges it, a tab view makes a numbered tab of it,
// any other view adds it as a subview), and add() creates or takes a view, puts it,
// runs the caller's configuration and returns that very view, so a tree reads as
// nested blocks:
//
//   auto stack = add<ui::StackView>(root, [](ui::StackView& s) { s.setSpacing(8); });
//   add<ui::View>(*stack, [](ui::View& v) { ... });
//
// A container that routes children its own way derives from ViewDSL and overrides put();
// every builder operation inserts through put() only. The configuration always runs
// after insertion, so it may constrain the view to its superview. The library keeps no
// state. Main thread only.

#include "ui/view/View.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace zentact {

// Containers with their own way of taking children.
class ViewDSL {
public:
  virtual ~ViewDSL() = default;
  virtual void put(std::shared_ptr<ui::View> child) = 0;
};

// Inserts the child into the parent: the parent's own put() when it has one, else by
// the parent's kind. A null child changes nothing, except that a tab view still gets a
// numbered tab without a view.
void put(ui::View& parent, std::shared_ptr<ui::View> child);

// A new T (zero frame), put into the parent, configured, returned.
template <typename T>
std::shared_ptr<T> add(ui::View& parent, const std::function<void(T&)>& configure = {}) {
  static_assert(std::is_base_of_v<ui::View, T>);
  auto view = std::make_shared<T>();
  put(parent, view);
  if (configure) configure(*view);
  return view;
}

// An existing view put into the parent, configured, returned.
template <typename T>
std::shared_ptr<T> add(ui::View& parent, std::shared_ptr<T> view,
                       const std::function<void(T&)>& configure = {}) {
  put(parent, view);
  if (configure && view) configure(*view);
  return view;
}

// The view the making block returns, put into the parent (moved there when it had
// another parent) and returned.
template <typename Make>
auto addMade(ui::View& parent, Make&& make) -> decltype(make()) {
  auto view = make();
  put(parent, view);
  return view;
}

// Puts the view and answers the parent, so several children chain on one container.
template <typename T>
ui::View& child(ui::View& parent, std::shared_ptr<T> view) {
  put(parent, std::move(view));
  return parent;
}

// The view put into the parent; answers the view.
template <typename T>
std::shared_ptr<T> addTo(std::shared_ptr<T> view, ui::View& parent) {
  put(parent, view);
  return view;
}

// The same as add with an existing view: put, configured, returned.
template <typename T>
std::shared_ptr<T> with(ui::View& parent, std::shared_ptr<T> view,
                        const std::function<void(T&)>& configure) {
  return add<T>(parent, std::move(view), configure);
}

// Runs the block with the view (a scope of its own for a block of configuration) and
// answers what the block answers; dsl and apply are the same, under the names callers
// use for handing a view to a block.
template <typename V, typename Block>
decltype(auto) group(V& view, Block&& block) {
  return block(view);
}
template <typename V, typename Block>
decltype(auto) dsl(V& view, Block&& block) {
  return block(view);
}
template <typename V, typename Block>
decltype(auto) apply(V& view, Block&& block) {
  return block(view);
}

// Runs the block with the view and answers the view, for chaining.
template <typename V, typename Block>
V& configure(V& view, Block&& block) {
  block(view);
  return view;
}

// A new object made with its plain constructor and configured, not inserted anywhere.
template <typename T>
std::shared_ptr<T> make(const std::function<void(T&)>& configure) {
  auto object = std::make_shared<T>();
  configure(*object);
  return object;
}

} // namespace zentact
