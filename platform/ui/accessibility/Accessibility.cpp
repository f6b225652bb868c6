#include "ui/accessibility/Accessibility.h"

#include "ui/text/TextView.h"
#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QAccessibleWidget>

#include <unordered_map>

namespace ui {

namespace {

const Accessible* accessibleOf(const View* view) {
  return dynamic_cast<const Accessible*>(view);
}

void collectElements(View& view, std::vector<View*>& out) {
  if (view.isHidden()) return;
  if (const Accessible* a = accessibleOf(&view); a && a->isAccessibilityElement()) {
    out.push_back(&view);
    return;
  }
  for (const auto& subview : view.subviews()) collectElements(*subview, out);
}

std::vector<View*> childElements(View& view) {
  std::vector<View*> out;
  for (const auto& subview : view.subviews()) collectElements(*subview, out);
  return out;
}

QAccessible::Role roleFor(const QString& role) {
  static const std::unordered_map<QString, QAccessible::Role> roles = {
      {QLatin1String(kAccessibilityButtonRole), QAccessible::Button},
      {QLatin1String(kAccessibilityGroupRole), QAccessible::Grouping},
      {QLatin1String(kAccessibilityStaticTextRole), QAccessible::StaticText},
      {QLatin1String(kAccessibilityTextFieldRole), QAccessible::EditableText},
      {QLatin1String(kAccessibilityColorWellRole), QAccessible::ColorChooser},
      {QLatin1String(kAccessibilityCheckBoxRole), QAccessible::CheckBox},
      {QLatin1String(kAccessibilityImageRole), QAccessible::Graphic},
      {QLatin1String(kAccessibilityRowRole), QAccessible::Row},
      {QLatin1String(kAccessibilityTableRole), QAccessible::Table},
  };
  const auto found = roles.find(role);
  return found == roles.end() ? QAccessible::Grouping : found->second;
}

View* enclosingElement(View* view);

// An element's interface, its parent the interface of the element above it or the host.
QAccessibleInterface* interfaceOfElement(View* element, QAccessibleInterface* host) {
  View* above = enclosingElement(element);
  return accessibleInterfaceFor(element, above ? interfaceOfElement(above, host) : host);
}

// Qt owns the interfaces it was given; this remembers which one is a view's.
std::unordered_map<const View*, QAccessible::Id>& interfaceIds() {
  static std::unordered_map<const View*, QAccessible::Id> ids;
  return ids;
}

// A ViewHost to Qt: a widget whose children are the elements of its views.
class HostAccessibleInterface : public QAccessibleWidget {
public:
  explicit HostAccessibleInterface(ViewHost* host) : QAccessibleWidget(host, QAccessible::Client) {}
  ViewHost* host() const { return static_cast<ViewHost*>(widget()); }
  std::vector<View*> elements() const {
    return host()->rootView() ? accessibilityElements(*host()->rootView()) : std::vector<View*>();
  }
  int childCount() const override { return static_cast<int>(elements().size()); }
  QAccessibleInterface* child(int index) const override {
    const auto all = elements();
    if (index < 0 || index >= static_cast<int>(all.size())) return nullptr;
    return accessibleInterfaceFor(all[static_cast<size_t>(index)],
                                  const_cast<HostAccessibleInterface*>(this));
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto all = elements();
    for (size_t i = 0; i < all.size(); ++i)
      if (accessibleInterfaceFor(all[i], const_cast<HostAccessibleInterface*>(this)) == child)
        return static_cast<int>(i);
    return -1;
  }
  QAccessibleInterface* focusChild() const override {
    Window* window = host()->hostWindow();
    View* element = window ? accessibilityFocusedElement(*window) : nullptr;
    return element ? interfaceOfElement(element, const_cast<HostAccessibleInterface*>(this))
                   : nullptr;
  }
};

// The nearest element above a view; nullptr when none.
View* enclosingElement(View* view) {
  for (View* up = view->superview(); up; up = up->superview())
    if (const Accessible* a = accessibleOf(up); a && a->isAccessibilityElement()) return up;
  return nullptr;
}

QAccessibleInterface* hostFactory(const QString& className, QObject* object) {
  (void)className;
  if (auto* host = dynamic_cast<ViewHost*>(object)) return new HostAccessibleInterface(host);
  return nullptr;
}

} // namespace

std::vector<View*> accessibilityElements(View& view) {
  std::vector<View*> out;
  collectElements(view, out);
  return out;
}

View* accessibilityFocusedElement(Window& window) {
  auto* first = dynamic_cast<View*>(window.firstResponder());
  if (auto* editor = dynamic_cast<TextView*>(first); editor && editor->isFieldEditor())
    if (View* control = editor->delegateView()) first = control;
  for (View* view = first; view; view = view->superview())
    if (const Accessible* a = accessibleOf(view); a && a->isAccessibilityElement()) return view;
  return nullptr;
}

void accessibilityFocusDidChange(Window& window) {
  if (!QAccessible::isActive()) return;
  View* element = accessibilityFocusedElement(window);
  ViewHost* host = window.contentView() ? window.contentView()->host() : nullptr;
  if (!element || !host) return;
  QAccessibleInterface* hostInterface = QAccessible::queryAccessibleInterface(host);
  if (!hostInterface) return;
  QAccessibleEvent event(interfaceOfElement(element, hostInterface), QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

void postAccessibilityAnnouncement(const QString& text) {
  (void)text;
}

QAccessibleInterface* accessibleInterfaceFor(View* view, QAccessibleInterface* parent) {
  auto& ids = interfaceIds();
  if (const auto found = ids.find(view); found != ids.end())
    if (auto* existing = QAccessible::accessibleInterface(found->second)) {
      auto* known = static_cast<ViewAccessibleInterface*>(existing);
      if (known->view() == view) return existing;
    }
  auto* made = new ViewAccessibleInterface(view, parent);
  ids[view] = QAccessible::registerAccessibleInterface(made);
  return made;
}

void installAccessibilityBridge() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(hostFactory);
}

// --- ViewAccessibleInterface

ViewAccessibleInterface::ViewAccessibleInterface(View* view, QAccessibleInterface* parent)
    : view_(view), weak_(view->weak_from_this()), parent_(parent) {
  shared_ = !weak_.expired();
}

View* ViewAccessibleInterface::view() const {
  if (shared_ && weak_.expired()) return nullptr;
  return view_;
}

bool ViewAccessibleInterface::isValid() const {
  return view() != nullptr;
}

QAccessibleInterface* ViewAccessibleInterface::child(int index) const {
  View* v = view();
  if (!v) return nullptr;
  const auto all = childElements(*v);
  if (index < 0 || index >= static_cast<int>(all.size())) return nullptr;
  return accessibleInterfaceFor(all[static_cast<size_t>(index)],
                                const_cast<ViewAccessibleInterface*>(this));
}

int ViewAccessibleInterface::childCount() const {
  View* v = view();
  return v ? static_cast<int>(childElements(*v).size()) : 0;
}

int ViewAccessibleInterface::indexOfChild(const QAccessibleInterface* child) const {
  for (int i = 0; i < childCount(); ++i)
    if (this->child(i) == child) return i;
  return -1;
}

QAccessibleInterface* ViewAccessibleInterface::childAt(int x, int y) const {
  for (int i = 0; i < childCount(); ++i)
    if (QAccessibleInterface* c = child(i); c->rect().contains(x, y)) return c;
  return nullptr;
}

QString ViewAccessibleInterface::text(QAccessible::Text t) const {
  const Accessible* a = accessibleOf(view());
  if (!a) return {};
  switch (t) {
    case QAccessible::Name: {
      const QString label = a->accessibilityLabel();
      return label.isEmpty() ? a->accessibilityTitle() : label;
    }
    case QAccessible::Description:
      return a->accessibilityTitle();
    case QAccessible::Help:
      return a->accessibilityHelp();
    case QAccessible::Value:
      return a->accessibilityValue();
    default:
      return {};
  }
}

void ViewAccessibleInterface::setText(QAccessible::Text t, const QString& text) {
  (void)t, (void)text; // views take their texts from their own state
}

QRect ViewAccessibleInterface::rect() const {
  View* v = view();
  ViewHost* host = v ? v->host() : nullptr;
  if (!host || !host->rootView()) return {};
  // Base coordinates are y up from the bottom of the root view.
  const QRectF base = v->convertRectTo(v->bounds(), nullptr);
  const double height = host->rootView()->frame().height();
  const QRectF local(base.x(), height - base.bottom(), base.width(), base.height());
  return QRect(host->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
}

QAccessible::Role ViewAccessibleInterface::role() const {
  const Accessible* a = accessibleOf(view());
  return a ? roleFor(a->accessibilityRole()) : QAccessible::Grouping;
}

QAccessible::State ViewAccessibleInterface::state() const {
  QAccessible::State state;
  View* v = view();
  if (!v) {
    state.invalid = true;
    return state;
  }
  state.invisible = v->isHiddenOrHasHiddenAncestor();
  const Accessible* a = accessibleOf(v);
  state.focused = a && (a->isAccessibilityFocused() ||
                        (v->window() && accessibilityFocusedElement(*v->window()) == v));
  state.focusable = v->acceptsFirstResponder();
  return state;
}

void* ViewAccessibleInterface::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
  return nullptr;
}

QStringList ViewAccessibleInterface::actionNames() const {
  const Accessible* a = accessibleOf(view());
  if (!a || !a->isAccessibilityElement()) return {};
  return {pressAction()};
}

void ViewAccessibleInterface::doAction(const QString& actionName) {
  if (actionName != pressAction()) return;
  if (auto* a = dynamic_cast<Accessible*>(view())) a->accessibilityPerformPress();
}

QStringList ViewAccessibleInterface::keyBindingsForAction(const QString& actionName) const {
  (void)actionName;
  return {};
}

} // namespace ui
