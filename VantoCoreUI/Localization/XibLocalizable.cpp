#include "VantoCoreUI/Localization/XibLocalizable.h"

#include "basis/bundle/Bundle.h"
#include "ui/containers/Box.h"
#include "ui/containers/TabView.h"
#include "ui/controls/Control.h"
#include "ui/controls/TextField.h"
#include "ui/menus/Menu.h"

namespace zentact {

namespace {
std::optional<basis::Bundle>& testBundle() {
  static std::optional<basis::Bundle> bundle;
  return bundle;
}
} // namespace

void setXibLocalizationBundleForTesting(std::optional<basis::Bundle> bundle) {
  testBundle() = std::move(bundle);
}

const basis::Bundle& localizationBundle() {
  return testBundle() ? *testBundle() : basis::Bundle::main();
}

std::optional<QString> xibTranslation(const QString& key) {
  const QString marker = QString::fromLatin1(kMissingTranslationMarker);
  const QString text = localizationBundle().localizedString(key, marker);
  if (text == marker) return std::nullopt;
  return text;
}

namespace {
template <typename Apply>
void whenTranslated(const QString& key, Apply apply) {
  if (const auto text = xibTranslation(key)) apply(*text);
}
} // namespace

QString xibLocKey(const ui::TextField& field) {
  return field.stringValue();
}
void setXibLocKey(ui::TextField& field, const QString& key) {
  whenTranslated(key, [&](const QString& text) { field.setStringValue(text); });
}
std::optional<QString> xibLocPlaceholderKey(const ui::TextField& field) {
  return field.placeholderString();
}
void setXibLocPlaceholderKey(ui::TextField& field, const std::optional<QString>& key) {
  if (key) whenTranslated(*key, [&](const QString& text) { field.setPlaceholderString(text); });
}

QString xibLocKey(const ui::Button& button) {
  return button.title();
}
void setXibLocKey(ui::Button& button, const QString& key) {
  whenTranslated(key, [&](const QString& text) { button.setTitle(text); });
}
std::optional<QString> xibLocTooltipKey(const ui::Button& button) {
  if (button.toolTip().isEmpty()) return std::nullopt;
  return button.toolTip();
}
void setXibLocTooltipKey(ui::Button& button, const std::optional<QString>& key) {
  if (key) whenTranslated(*key, [&](const QString& text) { button.setToolTip(text); });
}

QString xibLocKey(const ui::Cell& cell) {
  if (const auto* button = dynamic_cast<const ui::ButtonCell*>(&cell)) return button->title();
  return cell.stringValue();
}
void setXibLocKey(ui::Cell& cell, const QString& key) {
  whenTranslated(key, [&](const QString& text) {
    if (auto* button = dynamic_cast<ui::ButtonCell*>(&cell))
      button->setTitle(text);
    else
      cell.setStringValue(text);
  });
}
std::optional<QString> xibLocPlaceholderKey(const ui::Cell& cell) {
  if (const auto* field = dynamic_cast<const ui::TextFieldCell*>(&cell))
    return field->placeholderString();
  return std::nullopt;
}
void setXibLocPlaceholderKey(ui::Cell& cell, const std::optional<QString>& key) {
  auto* field = dynamic_cast<ui::TextFieldCell*>(&cell);
  if (!field || !key) return;
  whenTranslated(*key, [&](const QString& text) { field->setPlaceholderString(text); });
}

QString xibLocKey(const ui::Box& box) {
  return box.title();
}
void setXibLocKey(ui::Box& box, const QString& key) {
  whenTranslated(key, [&](const QString& text) { box.setTitle(text); });
}
QString xibLocKey(const ui::MenuItem& item) {
  return item.title();
}
void setXibLocKey(ui::MenuItem& item, const QString& key) {
  whenTranslated(key, [&](const QString& text) { item.setTitle(text); });
}
QString xibLocKey(const ui::TabViewItem& item) {
  return item.label();
}
void setXibLocKey(ui::TabViewItem& item, const QString& key) {
  whenTranslated(key, [&](const QString& text) { item.setLabel(text); });
}
QString xibLocKey(const ui::TabView&) {
  return {};
}
void setXibLocKey(ui::TabView&, const QString&) {}

} // namespace zentact
