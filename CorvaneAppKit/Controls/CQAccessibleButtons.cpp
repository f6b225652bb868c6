#include "CorvaneAppKit/Controls/CQAccessibleButtons.h"

namespace zentact {
namespace {

// Kept alive for the call, so a callback that replaces itself finishes safely.
template <typename R>
std::optional<R> ask(const std::function<std::optional<R>()>& proxy) {
  if (!proxy) return std::nullopt;
  auto callback = proxy;
  return callback();
}

constexpr const char* kRadioButtonRole = "AXRadioButton";

} // namespace

QString CQProxyAccessibleButton::accessibilityLabel() const {
  return ask(accessibilityLabelProxy).value_or(QString());
}

QString CQProxyAccessibleButton::accessibilityHelp() const {
  return ask(accessibilityHelpProxy).value_or(QString());
}

bool CQProxyAccessibleButton::isAccessibilityElement() const {
  if (!isAccessibilityElementProxy) return false;
  auto callback = isAccessibilityElementProxy;
  return callback();
}

bool CQProxyAccessibleButton::accessibilityPerformPress() {
  if (!accessibilityPerformPressProxy) return false;
  auto callback = accessibilityPerformPressProxy;
  return callback();
}

std::optional<double> CQProxyAccessibleButton::accessibilityNumberValue() const {
  return ask(accessibilityValueProxy);
}

QString CQProxyAccessibleButton::accessibilityValue() const {
  auto number = accessibilityNumberValue();
  return number ? QString::number(*number) : QString();
}

ui::View* CQProxyAccessibleButton::accessibilityFocusedUIElement() const {
  if (!accessibilityFocusedUIElementProxy) return nullptr;
  auto callback = accessibilityFocusedUIElementProxy;
  return callback();
}

ui::Accessible* CQWrappedAccessibleButton::element() const {
  auto view = wrappedView_.lock();
  return dynamic_cast<ui::Accessible*>(view.get());
}

bool CQWrappedAccessibleButton::isAccessibilityElement() const {
  auto* wrapped = element();
  return wrapped && wrapped->isAccessibilityFocused();
}

bool CQWrappedAccessibleButton::accessibilityPerformPress() {
  auto view = wrappedView_.lock();
  auto* wrapped = dynamic_cast<ui::Accessible*>(view.get());
  return wrapped && wrapped->accessibilityPerformPress();
}

QString CQWrappedAccessibleButton::accessibilityValue() const {
  auto view = wrappedView_.lock();
  if (!view) return {};
  if (auto* wrapped = dynamic_cast<ui::Accessible*>(view.get())) {
    const QString role = wrapped->accessibilityRole();
    const QString value = wrapped->accessibilityValue();
    // A checkbox or radio button answers a number or nothing; its text is not consulted.
    if (role == QLatin1String(ui::kAccessibilityCheckBoxRole) ||
        role == QLatin1String(kRadioButtonRole)) {
      bool isNumber = false;
      value.toDouble(&isNumber);
      return isNumber ? value : QString();
    }
    return value;
  }
  return {};
}

} // namespace zentact
