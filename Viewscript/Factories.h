#pragma once
// The view builder's everyday vocabulary: one factory per view class, each creating the
// view, putting it into the receiving container, applying the factory's own settings
// (stacks only), running the caller's configuration and returning the view. The
// configuration runs last, so it may override the factory's settings.
//
// Factories of the platform's controls (fields, buttons, pop-ups, sliders, tables, …)
// join here as the interface layer gains those controls. Main thread only.

#include "Viewscript/ViewDSL.h"

#include "ui/containers/Box.h"
#include "ui/containers/SplitView.h"
#include "ui/containers/StackView.h"
#include "ui/containers/TabView.h"
#include "ui/containers/VisualEffectView.h"
#include "ui/scroll/ScrollView.h"
#include "ui/text/TextView.h"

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
// The glass-effect view from system version 26 on; this system has none, so a plain view
// (the version is read at each call).
std::shared_ptr<ui::View> uGlassEffectOrNSView(ui::View& parent,
                                               const Configure<ui::View>& configure = {});

} // namespace zentact
