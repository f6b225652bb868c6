#pragma once
// Run-time localisation of every interface the application loads through the interface
// registry. The interfaces are laid out for English text: after each load, every button,
// small label and segmented control whose text differs from its English text (found
// through the interface's strings tables, <name>.strings in the chosen localisation and
// in en.lproj) is widened or narrowed by the difference of the two texts' widths and its
// neighbours are pushed or shrunk so the layout holds; windows grow by the per-language
// amounts of the "WindowResize" property list (English title -> "{width, height}");
// when asked, English texts left in an interface are translated too. The owner, and
// top-level views that are LocalizationAwakable, are told when localisation is done.
// Nothing is changed when the application runs in English or the interface has no
// strings table. Platform interfaces (the system list) are never touched.
//
// The hook is installed once, when this library is loaded.
//
// Main thread only.

#include "ui/application/InterfaceRegistry.h"

#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace ui {
class Control;
class View;
class Window;
} // namespace ui

namespace zentact::InterfaceLocalizer {

struct TranslationTable {
  QHash<QString, QString> toEnglish;  // translated text -> English text
  QHash<QString, QString> toLanguage; // English text -> translated text
  bool translateEnglish = false;
};

bool isSystemInterface(const QString& name);
// None when the interface has no strings table, or the table found is the English one
// (isEnglish then true), or there is no English table beside it.
std::optional<TranslationTable> translationTable(const QString& name, bool* isEnglish,
                                                 bool translationNeeded);
// Localises one load: the walk, then the awake messages.
void translate(const QString& name, ui::InterfaceObjects& objects, ui::InterfaceOwner* owner,
               bool translationNeeded = false);
void localizeObject(ui::View& view, const TranslationTable& table);
void localizeWindow(ui::Window& window, const TranslationTable& table);
// The enlargement of an English window title; a zero size for none.
QSizeF resizeForWindowNamed(const QString& englishTitle);
bool isAnchoredLeft(const ui::View& view);
void adjustViewsInRect(const QRectF& rect, ui::View& parent, bool anchorLeft, double deltaX,
                       bool squish);

} // namespace zentact::InterfaceLocalizer
