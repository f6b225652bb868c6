#pragma once
// Localisation keys of interface elements, as interface files assign them: setting a
// key looks it up in the main bundle's default strings table and, when a translation
// exists, puts it into the element's visible text (a key without a translation leaves
// the text from the interface file). Reading a key gives the element's current visible
// text, not the key: the key itself is not stored.
//
// Main thread only.

#include "basis/bundle/Bundle.h"

#include <QString>

#include <optional>

namespace ui {
class Box;
class Button;
class Cell;
class MenuItem;
class TabView;
class TabViewItem;
class TextField;
} // namespace ui

namespace zentact {

// What a lookup answers for a key without a translation.
inline constexpr const char* kMissingTranslationMarker = "!*^*!";

// The translation of the key in the main bundle's default table; none when missing.
std::optional<QString> xibTranslation(const QString& key);
// The bundle interface texts come from: the main bundle, or a test's own.
const basis::Bundle& localizationBundle();
// Tests look keys up in a bundle of their own; none goes back to the main bundle.
void setXibLocalizationBundleForTesting(std::optional<basis::Bundle> bundle);

QString xibLocKey(const ui::TextField& field);
void setXibLocKey(ui::TextField& field, const QString& key);
std::optional<QString> xibLocPlaceholderKey(const ui::TextField& field);
void setXibLocPlaceholderKey(ui::TextField& field, const std::optional<QString>& key);

QString xibLocKey(const ui::Button& button);
void setXibLocKey(ui::Button& button, const QString& key);
// The button's tool tip; none while it has none.
std::optional<QString> xibLocTooltipKey(const ui::Button& button);
void setXibLocTooltipKey(ui::Button& button, const std::optional<QString>& key);

QString xibLocKey(const ui::Cell& cell);
void setXibLocKey(ui::Cell& cell, const QString& key);
// Only text-field cells have a placeholder; other cells answer none and ignore it.
std::optional<QString> xibLocPlaceholderKey(const ui::Cell& cell);
void setXibLocPlaceholderKey(ui::Cell& cell, const std::optional<QString>& key);

QString xibLocKey(const ui::Box& box);
void setXibLocKey(ui::Box& box, const QString& key);
QString xibLocKey(const ui::MenuItem& item);
void setXibLocKey(ui::MenuItem& item, const QString& key);
QString xibLocKey(const ui::TabViewItem& item);
void setXibLocKey(ui::TabViewItem& item, const QString& key);
// A tab view has no text of its own: the empty text, and assigning does nothing.
QString xibLocKey(const ui::TabView& tabView);
void setXibLocKey(ui::TabView& tabView, const QString& key);

} // namespace zentact
