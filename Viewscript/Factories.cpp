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

std::shared_ptr<ui::GlassEffectView> uGlassEffect(ui::View& parent,
                                                  const Configure<ui::GlassEffectView>& configure) {
  return add<ui::GlassEffectView>(parent, configure);
}

std::function<int()>& systemMajorVersionProvider() {
  // No release of this system has the glass material.
  static std::function<int()> provider = [] { return 15; };
  return provider;
}

std::shared_ptr<ui::View> uGlassEffectOrNSView(ui::View& parent,
                                               const Configure<ui::View>& configure) {
  if (systemMajorVersionProvider()() >= 26)
    return add<ui::View>(parent, std::make_shared<ui::GlassEffectView>(), configure);
  return add<ui::View>(parent, configure);
}

std::shared_ptr<ui::TextField> uTextField(ui::View& parent,
                                          const Configure<ui::TextField>& configure) {
  return add<ui::TextField>(parent, configure);
}

std::shared_ptr<ui::SearchField> uSearchField(ui::View& parent,
                                              const Configure<ui::SearchField>& configure) {
  return add<ui::SearchField>(parent, configure);
}

std::shared_ptr<ui::ComboBox> uComboBox(ui::View& parent,
                                        const Configure<ui::ComboBox>& configure) {
  return add<ui::ComboBox>(parent, configure);
}

std::shared_ptr<ui::TokenField> uTokenField(ui::View& parent,
                                            const Configure<ui::TokenField>& configure) {
  return add<ui::TokenField>(parent, configure);
}

std::shared_ptr<ui::DatePicker> uDatePicker(ui::View& parent,
                                            const Configure<ui::DatePicker>& configure) {
  return add<ui::DatePicker>(parent, configure);
}

std::shared_ptr<ui::ColorWell> uColorWell(ui::View& parent,
                                          const Configure<ui::ColorWell>& configure) {
  return add<ui::ColorWell>(parent, configure);
}

std::shared_ptr<ui::PathControl> uPathControl(ui::View& parent,
                                              const Configure<ui::PathControl>& configure) {
  return add<ui::PathControl>(parent, configure);
}

std::shared_ptr<ui::Switch> uSwitch(ui::View& parent, const Configure<ui::Switch>& configure) {
  return add<ui::Switch>(parent, configure);
}

std::shared_ptr<ui::ImageView> uImageView(ui::View& parent,
                                          const Configure<ui::ImageView>& configure) {
  return add<ui::ImageView>(parent, configure);
}

std::shared_ptr<ui::Slider> uSlider(ui::View& parent, const Configure<ui::Slider>& configure) {
  return add<ui::Slider>(parent, configure);
}

std::shared_ptr<ui::Stepper> uStepper(ui::View& parent, const Configure<ui::Stepper>& configure) {
  return add<ui::Stepper>(parent, configure);
}

std::shared_ptr<ui::LevelIndicator> uLevelIndicator(
    ui::View& parent, const Configure<ui::LevelIndicator>& configure) {
  return add<ui::LevelIndicator>(parent, configure);
}

std::shared_ptr<ui::TableView> uTable(ui::View& parent, const Configure<ui::TableView>& configure) {
  return add<ui::TableView>(parent, configure);
}

std::shared_ptr<ui::OutlineView> uOutlineView(ui::View& parent,
                                              const Configure<ui::OutlineView>& configure) {
  return add<ui::OutlineView>(parent, configure);
}

std::shared_ptr<ui::CollectionView> uCollection(ui::View& parent,
                                                const Configure<ui::CollectionView>& configure) {
  return add<ui::CollectionView>(parent, configure);
}

std::shared_ptr<ui::PopUpButton> uPopUpButton(ui::View& parent, bool pullsDown,
                                              const Configure<ui::PopUpButton>& configure) {
  return add<ui::PopUpButton>(parent, std::make_shared<ui::PopUpButton>(QRectF(), pullsDown),
                              configure);
}

std::shared_ptr<ui::Button> uButton(ui::View& parent, ui::Button::Type type,
                                    const Configure<ui::Button>& configure) {
  std::shared_ptr<ui::Button> button;
  if (type == ui::Button::Type::switchButton) {
    button = ui::Button::checkbox(QString());
  } else if (type == ui::Button::Type::radio) {
    button = ui::Button::radioButton(QString());
  } else {
    button = std::make_shared<ui::Button>();
    button->setButtonType(type);
  }
  return add<ui::Button>(parent, button, configure);
}

std::shared_ptr<ui::SegmentedControl> uSegmentedControl(
    ui::View& parent, const std::optional<QStringList>& items,
    const Configure<ui::SegmentedControl>& configure) {
  auto control = std::make_shared<ui::SegmentedControl>();
  if (items) {
    control->setSegmentCount(int(items->size()));
    for (int i = 0; i < items->size(); ++i) control->setLabel(items->at(i), i);
  }
  return add<ui::SegmentedControl>(parent, control, configure);
}

std::shared_ptr<ui::ProgressIndicator> uActivityIndicator(
    ui::View& parent, ui::ProgressIndicator::Style style,
    const Configure<ui::ProgressIndicator>& configure) {
  auto indicator = std::make_shared<ui::ProgressIndicator>();
  indicator->setStyle(style);
  return add<ui::ProgressIndicator>(parent, indicator, configure);
}

} // namespace zentact
