#pragma once
// The view builder's everyday vocabulary: one factory per view class, each creating the
// view, putting it into the receiving container, applying the factory's own settings
// (stacks only), running the caller's configuration and returning the view. The
// configuration runs last, so it may override the factory's settings.
//
// Main thread only.

#include "Viewscript/ViewDSL.h"

#include "ui/containers/Box.h"
#include "ui/containers/SplitView.h"
#include "ui/containers/StackView.h"
#include "ui/containers/TabView.h"
#include "ui/containers/VisualEffectView.h"
#include "ui/controls/ColorWell.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/Control.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/PathControl.h"
#include "ui/controls/SearchField.h"
#include "ui/controls/Switch.h"
#include "ui/controls/TextField.h"
#include "ui/controls/TokenField.h"
#include "ui/controls/ValueControls.h"
#include "ui/scroll/ScrollView.h"
#include "ui/tables/CollectionView.h"
#include "ui/tables/OutlineView.h"
#include "ui/tables/TableView.h"
#include "ui/text/TextView.h"

#include <optional>

namespace zentact {

template <typename T>
using Configure = std::function<void(T&)>;

std::shared_ptr<ui::View> uView(ui::View& parent, const Configure<ui::View>& configure = {});
std::shared_ptr<ui::View> container(ui::View& parent, const Configure<ui::View>& configure = {});
// A stack with the platform's defaults untouched.
std::shared_ptr<ui::StackView> uStack(ui::View& parent,
                                      const Configure<ui::StackView>& configure = {});
// Vertical (horizontal), filling, hugging at the default-high priority both ways.
std::shared_ptr<ui::StackView> vStack(ui::View& parent,
                                      const Configure<ui::StackView>& configure = {});
std::shared_ptr<ui::StackView> hStack(ui::View& parent,
                                      const Configure<ui::StackView>& configure = {});
std::shared_ptr<ui::ScrollView> uScroll(ui::View& parent,
                                        const Configure<ui::ScrollView>& configure = {});
std::shared_ptr<ui::TextView> uTextView(ui::View& parent,
                                        const Configure<ui::TextView>& configure = {});
std::shared_ptr<ui::Box> uBox(ui::View& parent, const Configure<ui::Box>& configure = {});
std::shared_ptr<ui::SplitView> uSplitView(ui::View& parent,
                                          const Configure<ui::SplitView>& configure = {});
std::shared_ptr<ui::TabView> uTabView(ui::View& parent,
                                      const Configure<ui::TabView>& configure = {});
std::shared_ptr<ui::VisualEffectView> uVisualEffect(
    ui::View& parent, const Configure<ui::VisualEffectView>& configure = {});
std::shared_ptr<ui::GlassEffectView> uGlassEffect(
    ui::View& parent, const Configure<ui::GlassEffectView>& configure = {});
// A glass-effect view from system version 26 on, else a plain view; the version is read
// at each call.
std::shared_ptr<ui::View> uGlassEffectOrNSView(ui::View& parent,
                                               const Configure<ui::View>& configure = {});
// The system's major version, which this system reports below 26; tests inject others.
std::function<int()>& systemMajorVersionProvider();

std::shared_ptr<ui::TextField> uTextField(ui::View& parent,
                                          const Configure<ui::TextField>& configure = {});
std::shared_ptr<ui::SearchField> uSearchField(ui::View& parent,
                                              const Configure<ui::SearchField>& configure = {});
std::shared_ptr<ui::ComboBox> uComboBox(ui::View& parent,
                                        const Configure<ui::ComboBox>& configure = {});
std::shared_ptr<ui::TokenField> uTokenField(ui::View& parent,
                                            const Configure<ui::TokenField>& configure = {});
std::shared_ptr<ui::DatePicker> uDatePicker(ui::View& parent,
                                            const Configure<ui::DatePicker>& configure = {});
std::shared_ptr<ui::ColorWell> uColorWell(ui::View& parent,
                                          const Configure<ui::ColorWell>& configure = {});
std::shared_ptr<ui::PathControl> uPathControl(ui::View& parent,
                                              const Configure<ui::PathControl>& configure = {});
std::shared_ptr<ui::Switch> uSwitch(ui::View& parent, const Configure<ui::Switch>& configure = {});
std::shared_ptr<ui::ImageView> uImageView(ui::View& parent,
                                          const Configure<ui::ImageView>& configure = {});
std::shared_ptr<ui::Slider> uSlider(ui::View& parent, const Configure<ui::Slider>& configure = {});
std::shared_ptr<ui::Stepper> uStepper(ui::View& parent,
                                      const Configure<ui::Stepper>& configure = {});
std::shared_ptr<ui::LevelIndicator> uLevelIndicator(
    ui::View& parent, const Configure<ui::LevelIndicator>& configure = {});
std::shared_ptr<ui::TableView> uTable(ui::View& parent,
                                      const Configure<ui::TableView>& configure = {});
std::shared_ptr<ui::OutlineView> uOutlineView(ui::View& parent,
                                              const Configure<ui::OutlineView>& configure = {});
std::shared_ptr<ui::CollectionView> uCollection(
    ui::View& parent, const Configure<ui::CollectionView>& configure = {});
// A pull-down button when the flag is set, else a pop-up list.
std::shared_ptr<ui::PopUpButton> uPopUpButton(ui::View& parent, bool pullsDown,
                                              const Configure<ui::PopUpButton>& configure = {});
// A checkbox or radio button with an empty title and no action for those types; any
// other type is a plain button of that type.
std::shared_ptr<ui::Button> uButton(ui::View& parent, ui::Button::Type type,
                                    const Configure<ui::Button>& configure = {});
// The items, when given, become the segments' labels.
std::shared_ptr<ui::SegmentedControl> uSegmentedControl(
    ui::View& parent, const std::optional<QStringList>& items = std::nullopt,
    const Configure<ui::SegmentedControl>& configure = {});
std::shared_ptr<ui::ProgressIndicator> uActivityIndicator(
    ui::View& parent, ui::ProgressIndicator::Style style,
    const Configure<ui::ProgressIndicator>& configure = {});

} // namespace zentact
