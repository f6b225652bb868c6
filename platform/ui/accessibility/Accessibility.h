#pragma once
// Accessibility of views. A view that wants to be seen by assistive technology
// implements ui::Accessible: its role, label, title, help, value, whether it is an
// element at all, and a press. A view that does not is not an element; its subviews
// are looked through.
//
// The bridge: installAccessibilityBridge() teaches Qt's accessibility (and so AT-SPI) to
// see the views of every ViewHost, which is a single widget to Qt: the host's
// interface lists the elements of its view tree as children, each one answered by
// ViewAccessibleInterface. Announcements have no Qt counterpart and do nothing.
//
// Threads: main thread only.

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QString>

#include <memory>
#include <vector>

namespace ui {

class View;
class Window;

// The original platform's role names.
inline constexpr const char* kAccessibilityButtonRole = "AXButton";
inline constexpr const char* kAccessibilityGroupRole = "AXGroup";
inline constexpr const char* kAccessibilityStaticTextRole = "AXStaticText";
inline constexpr const char* kAccessibilityTextFieldRole = "AXTextField";
inline constexpr const char* kAccessibilityColorWellRole = "AXColorWell";
inline constexpr const char* kAccessibilityCheckBoxRole = "AXCheckBox";
inline constexpr const char* kAccessibilityImageRole = "AXImage";
inline constexpr const char* kAccessibilityRowRole = "AXRow";
inline constexpr const char* kAccessibilityTableRole = "AXTable";

class Accessible {
public:
  virtual ~Accessible() = default;
  virtual QString accessibilityRole() const { return QLatin1String(kAccessibilityGroupRole); }
  virtual QString accessibilityLabel() const { return {}; }
  virtual QString accessibilityTitle() const { return {}; }
  virtual QString accessibilityHelp() const { return {}; }
  virtual QString accessibilityValue() const { return {}; }
  virtual bool isAccessibilityElement() const { return false; }
  virtual bool isAccessibilityFocused() const { return false; }
  // The press: true when the view did something.
  virtual bool accessibilityPerformPress() { return false; }
};

// The nearest elements at or below a view (the view itself when it is one).
std::vector<View*> accessibilityElements(View& view);

// The element that has the keyboard focus in the window: the nearest element at or
// above the first responder, where a field editor stands for the control it edits;
// nullptr when no element has it. Tab moves it along the key-view loop, and every move
// is told to assistive technology (accessibilityFocusDidChange), so a screen reader
// follows the Tab order.
View* accessibilityFocusedElement(Window& window);
// Tells Qt's accessibility that the window's focus moved (a Focus event for the element
// that has it now). Called by the window when its first responder changes.
void accessibilityFocusDidChange(Window& window);

// Does nothing: Qt has no announcement to post.
void postAccessibilityAnnouncement(const QString& text);

// A view as Qt sees it.
class ViewAccessibleInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
  ViewAccessibleInterface(View* view, QAccessibleInterface* parent);
  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override { return parent_; }
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, const QString& text) override;
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;
  // QAccessibleActionInterface
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override;

  // nullptr once the view is gone.
  View* view() const;

private:
  View* view_;
  std::weak_ptr<View> weak_;
  bool shared_;
  QAccessibleInterface* parent_;
};

// The interface Qt uses for a view (made once per view and kept by Qt's cache).
QAccessibleInterface* accessibleInterfaceFor(View* view, QAccessibleInterface* parent);

// Installs the factory that answers for ViewHost widgets; safe to call more than once.
void installAccessibilityBridge();

} // namespace ui
