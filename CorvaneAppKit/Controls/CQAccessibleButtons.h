#pragma once
// Views that present a composite control to assistive technology as one button.
//
// CQProxyAccessibleButton answers every accessibility question from a callback its
// owner installs (each asked afresh at every query, so the owner's current state shows);
// without a callback it answers the neutral default. CQWrappedAccessibleButton stands in
// for another element that already behaves as a button, forwarding the press, the value
// and the focus question to it; it never keeps that element alive.
//
// Neither draws or handles events. Main thread only; callbacks run inside the query.

#include "ui/accessibility/Accessibility.h"
#include "ui/view/View.h"

#include <functional>
#include <optional>

namespace zentact {

class CQProxyAccessibleButton : public ui::View, public ui::Accessible {
public:
  explicit CQProxyAccessibleButton(const QRectF& frame = QRectF()) : View(frame) {}
  explicit CQProxyAccessibleButton(basis::KeyedUnarchiver& coder) : View(coder) {}
  QString className() const override { return QStringLiteral("CQProxyAccessibleButton"); }

  std::function<bool()> isAccessibilityElementProxy;
  // As a rule the element that has the focus inside the composite.
  std::function<ui::View*()> accessibilityFocusedUIElementProxy;
  // True when the press was handled.
  std::function<bool()> accessibilityPerformPressProxy;
  std::function<std::optional<double>()> accessibilityValueProxy;
  std::function<std::optional<QString>()> accessibilityHelpProxy;
  std::function<std::optional<QString>()> accessibilityLabelProxy;

  QString accessibilityRole() const override { return QLatin1String(ui::kAccessibilityButtonRole); }
  QString accessibilityLabel() const override;
  // The label's answer.
  QString accessibilityTitle() const override { return accessibilityLabel(); }
  QString accessibilityHelp() const override;
  bool isAccessibilityElement() const override;
  bool accessibilityPerformPress() override;
  // The number, none without one.
  std::optional<double> accessibilityNumberValue() const;
  // The number as text ("" without one).
  QString accessibilityValue() const override;
  ui::View* accessibilityFocusedUIElement() const;
};

// Made in code only, around its element.
class CQWrappedAccessibleButton : public ui::View, public ui::Accessible {
public:
  // The element is a view that is accessible as a button.
  explicit CQWrappedAccessibleButton(const std::shared_ptr<ui::View>& wrappedView)
      : wrappedView_(wrappedView) {}
  QString className() const override { return QStringLiteral("CQWrappedAccessibleButton"); }

  // True only while the element exists and reports that it has the focus.
  bool isAccessibilityElement() const override;
  // The element's press; false once it is gone.
  bool accessibilityPerformPress() override;
  // A checkbox's or radio button's number value, else a view's value; "" without one.
  QString accessibilityValue() const override;

private:
  ui::Accessible* element() const;
  std::weak_ptr<ui::View> wrappedView_;
};

} // namespace zentact
