#pragma once
// Inserting several children at once: content blocks (a block answering the children in
// order), stacks and containers filled from them, groups laid out together, insertion
// operators and reusable layout objects. Every child goes in through put(), so each
// container keeps its own way of taking children; a block runs once, after the
// container that receives its children exists. Main thread only.

#include "Viewscript/Factories.h"

#include <optional>
#include <vector>

namespace zentact {

using ViewList = std::vector<std::shared_ptr<ui::View>>;
using ContentBlock = std::function<ViewList()>;

// Runs the block and puts its children into the parent, in order.
void build(ui::View& parent, const ContentBlock& content);
// A new plain view put into the parent, then filled from the block.
std::shared_ptr<ui::View> makeContainer(ui::View& parent, const ContentBlock& content);
// A vStack (hStack) with the spacing set before the block's children are arranged.
std::shared_ptr<ui::StackView> verticalStack(ui::View& parent, double spacing,
                                             const ContentBlock& content);
std::shared_ptr<ui::StackView> horizontalStack(ui::View& parent, double spacing,
                                               const ContentBlock& content);
std::shared_ptr<ui::StackView> column(ui::View& parent, const ContentBlock& content);
std::shared_ptr<ui::StackView> row(ui::View& parent, const ContentBlock& content);
// A vStack with spacing 8: a bold 14-point title first when there is one, then the
// block's children.
std::shared_ptr<ui::StackView> section(ui::View& parent, const std::optional<QString>& title,
                                       const ContentBlock& content);

// Form rows: label text pointing to its field.
using FormRow = std::pair<QString, std::shared_ptr<ui::View>>;
inline FormRow formRow(const QString& text, std::shared_ptr<ui::View> field) {
  return {text, std::move(field)};
}
// For each row a non-editable, borderless label, then the field: the parent receives
// label 1, field 1, label 2, field 2, …; answers the (label, field) pairs in row order.
std::vector<std::pair<std::shared_ptr<ui::TextField>, std::shared_ptr<ui::View>>> formSection(
    ui::View& parent, const std::vector<FormRow>& rows);

// Views laid out together; it holds references only (the views stay in their superview).
struct ViewGroup {
  ViewList views;
  // Calls the block with every view and its index; answers the group for chaining.
  ViewGroup& layoutAll(const std::function<void(ui::View&, int)>& block) {
    for (std::size_t i = 0; i < views.size(); ++i) block(*views[i], int(i));
    return *this;
  }
  // Calls the block with every view of the class (subclasses included), in order.
  template <typename A>
  ViewGroup& layoutType(const std::function<void(A&)>& block) {
    std::vector<A*> selected;
    for (const auto& view : views)
      if (auto* a = dynamic_cast<A*>(view.get())) selected.push_back(a);
    for (A* a : selected) block(*a);
    return *this;
  }
};
// Puts each view into the parent and groups them in that order.
ViewGroup makeGroup(ui::View& parent, const ViewList& views);
// Puts each view in order and answers them.
ViewList addViews(ui::View& parent, const ViewList& views);

// Puts the view, runs the layout block with it, answers it.
template <typename T>
std::shared_ptr<T> addWithLayout(ui::View& parent, std::shared_ptr<T> view,
                                 const std::function<void(T&)>& layout) {
  put(parent, view);
  layout(*view);
  return view;
}
// Put and optionally configured; no constraint is added and the insets are not used.
template <typename T>
std::shared_ptr<T> addFullWidth(ui::View& parent, std::shared_ptr<T> view,
                                const ui::EdgeInsets& insets = {},
                                const std::function<void(T&)>& configure = {}) {
  (void)insets;
  return add<T>(parent, std::move(view), configure);
}
template <typename T>
std::shared_ptr<T> addCentered(ui::View& parent, std::shared_ptr<T> view,
                               const std::function<void(T&)>& configure = {}) {
  return add<T>(parent, std::move(view), configure);
}

// Insertion operators: container << (view, configuration); container + view.
template <typename B>
std::shared_ptr<B> operator<<(ui::View& parent,
                              std::pair<std::shared_ptr<B>, std::function<void(B&)>> entry) {
  return add<B>(parent, std::move(entry.first), entry.second);
}
template <typename B>
std::shared_ptr<B> operator+(ui::View& parent, std::shared_ptr<B> view) {
  put(parent, view);
  return view;
}

// Reusable layout objects that build their part of a tree into a container.
class LayoutBuilderDSL {
public:
  virtual ~LayoutBuilderDSL() = default;
  virtual void layout(ui::View& container) = 0;
};
// Lays out first, then configured by the block.
template <typename T>
T& dslDelegatedTo(ui::View& parent, T& builder, const std::function<void(T&)>& block) {
  builder.layout(parent);
  block(builder);
  return builder;
}
// Made with its plain constructor, configured by the block, then laid out.
template <typename T>
T dslWithInstanceOf(ui::View& parent, const std::function<void(T&)>& block) {
  T builder;
  block(builder);
  builder.layout(parent);
  return builder;
}

} // namespace zentact
