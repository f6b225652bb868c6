#include "Viewscript/Composition.h"

namespace zentact {
namespace {

void putAll(ui::View& parent, const ViewList& views) {
  for (const auto& view : views) put(parent, view);
}

} // namespace

void build(ui::View& parent, const ContentBlock& content) {
  putAll(parent, content());
}

std::shared_ptr<ui::View> makeContainer(ui::View& parent, const ContentBlock& content) {
  auto view = add<ui::View>(parent);
  putAll(*view, content());
  return view;
}

std::shared_ptr<ui::StackView> verticalStack(ui::View& parent, double spacing,
                                             const ContentBlock& content) {
  return vStack(parent, [&](ui::StackView& stack) {
    stack.setSpacing(spacing);
    putAll(stack, content());
  });
}

std::shared_ptr<ui::StackView> horizontalStack(ui::View& parent, double spacing,
                                               const ContentBlock& content) {
  return hStack(parent, [&](ui::StackView& stack) {
    stack.setSpacing(spacing);
    putAll(stack, content());
  });
}

std::shared_ptr<ui::StackView> column(ui::View& parent, const ContentBlock& content) {
  return verticalStack(parent, 0, content);
}

std::shared_ptr<ui::StackView> row(ui::View& parent, const ContentBlock& content) {
  return horizontalStack(parent, 0, content);
}

ViewGroup makeGroup(ui::View& parent, const ViewList& views) {
  putAll(parent, views);
  return ViewGroup{views};
}

ViewList addViews(ui::View& parent, const ViewList& views) {
  putAll(parent, views);
  return views;
}

} // namespace zentact
