#include "Viewscript/Factories.h"

namespace zentact {
namespace {

void fillingStack(ui::StackView& stack, ui::LayoutOrientation orientation) {
  stack.setOrientation(orientation);
  stack.setDistribution(ui::StackView::Distribution::fill);
  stack.setContentHuggingPriority(ui::kLayoutPriorityDefaultHigh, ui::LayoutOrientation::vertical);
  stack.setContentHuggingPriority(ui::kLayoutPriorityDefaultHigh,
                                  ui::LayoutOrientation::horizontal);
}

std::shared_ptr<ui::StackView> stack(ui::View& parent, ui::LayoutOrientation orientation,
                                     const Configure<ui::StackView>& configure) {
  return add<ui::StackView>(parent, [&](ui::StackView& s) {
    fillingStack(s, orientation);
    if (configure) configure(s);
  });
}

} // namespace

std::shared_ptr<ui::View> uView(ui::View& parent, const Configure<ui::View>& configure) {
  return add<ui::View>(parent, configure);
}

std::shared_ptr<ui::View> container(ui::View& parent, const Configure<ui::View>& configure) {
  return add<ui::View>(parent, configure);
}

std::shared_ptr<ui::StackView> uStack(ui::View& parent, const Configure<ui::StackView>& configure) {
  return add<ui::StackView>(parent, configure);
}

std::shared_ptr<ui::StackView> vStack(ui::View& parent, const Configure<ui::StackView>& configure) {
  return stack(parent, ui::LayoutOrientation::vertical, configure);
}

std::shared_ptr<ui::StackView> hStack(ui::View& parent, const Configure<ui::StackView>& configure) {
  return stack(parent, ui::LayoutOrientation::horizontal, configure);
}

std::shared_ptr<ui::ScrollView> uScroll(ui::View& parent,
                                        const Configure<ui::ScrollView>& configure) {
  return add<ui::ScrollView>(parent, configure);
}

std::shared_ptr<ui::TextView> uTextView(ui::View& parent,
                                        const Configure<ui::TextView>& configure) {
  return add<ui::TextView>(parent, configure);
}

std::shared_ptr<ui::Box> uBox(ui::View& parent, const Configure<ui::Box>& configure) {
  return add<ui::Box>(parent, configure);
}

std::shared_ptr<ui::SplitView> uSplitView(ui::View& parent,
                                          const Configure<ui::SplitView>& configure) {
  return add<ui::SplitView>(parent, configure);
}

std::shared_ptr<ui::TabView> uTabView(ui::View& parent, const Configure<ui::TabView>& configure) {
  return add<ui::TabView>(parent, configure);
}

std::shared_ptr<ui::VisualEffectView> uVisualEffect(
    ui::View& parent, const Configure<ui::VisualEffectView>& configure) {
  return add<ui::VisualEffectView>(parent, configure);
}

std::shared_ptr<ui::View> uGlassEffectOrNSView(ui::View& parent,
                                               const Configure<ui::View>& configure) {
  return add<ui::View>(parent, configure);
}

} // namespace zentact
