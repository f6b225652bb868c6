#include "VantoCoreUI/Localization/InterfaceLocalizer.h"

#include "VantoCoreUI/Localization/XibLocalizable.h"

#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "Fundex/Font/FontStringForm.h"

#include "basis/values/PropertyList.h"
#include "ui/containers/Box.h"
#include "ui/containers/TabView.h"
#include "ui/controls/Control.h"
#include "ui/controls/TextField.h"
#include "ui/controls/ValueControls.h"
#include "ui/tables/TableView.h"
#include "ui/window/Window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>

namespace zentact::InterfaceLocalizer {

namespace {

constexpr int kKeepsEnglishTag = 100;
constexpr int kSquishTag = 99;

double textWidth(const QString& text) {
  return attributed::measuredSize(text, fonts::systemFont(fonts::systemFontSize())).width();
}

// The folder (localisation) a strings file lies in, without ".lproj".
QString localizationOf(const QString& path) {
  QString folder = QFileInfo(path).dir().dirName();
  if (folder.endsWith(QLatin1String(".lproj"))) folder.chop(6);
  return folder;
}

// Reads a "{width, height}" size; none when it does not read.
std::optional<QSizeF> sizeFromString(QString text) {
  text = text.trimmed();
  if (!text.startsWith(QLatin1Char('{')) || !text.endsWith(QLatin1Char('}'))) return std::nullopt;
  const QStringList parts = text.mid(1, text.size() - 2).split(QLatin1Char(','));
  if (parts.size() != 2) return std::nullopt;
  bool okW = false, okH = false;
  const double w = parts[0].trimmed().toDouble(&okW);
  const double h = parts[1].trimmed().toDouble(&okH);
  if (!okW || !okH) return std::nullopt;
  return QSizeF(w, h);
}

const QHash<QString, QSizeF>& windowResizes() {
  static const QHash<QString, QSizeF> table = [] {
    QHash<QString, QSizeF> result;
    const auto path = localizationBundle().pathForResource(QStringLiteral("WindowResize"),
                                                           QStringLiteral("plist"));
    if (!path) return result;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return result;
    const basis::Value plist = basis::readPropertyList(file.readAll());
    if (const auto* dict = plist.dictionaryIf())
      for (auto it = dict->begin(); it != dict->end(); ++it)
        if (const auto text = it.value().toString())
          if (const auto size = sizeFromString(*text)) result.insert(it.key(), *size);
    return result;
  }();
  return table;
}

// The text a control shows, and setting it.
std::optional<QString> titleOf(ui::Control& control) {
  if (auto* button = dynamic_cast<ui::Button*>(&control)) return button->title();
  if (auto* field = dynamic_cast<ui::TextField*>(&control)) return field->stringValue();
  return std::nullopt;
}

void setTitleOf(ui::Control& control, const QString& text) {
  if (auto* button = dynamic_cast<ui::Button*>(&control))
    button->setTitle(text);
  else if (auto* field = dynamic_cast<ui::TextField*>(&control))
    field->setStringValue(text);
}

// Whether the control's text is one the localiser resizes for.
bool isLocalizableControl(ui::Control& control) {
  if (auto* button = dynamic_cast<ui::Button*>(&control))
    return !dynamic_cast<ui::PopUpButton*>(button) &&
           button->imagePosition() != ui::Button::ImagePosition::imageOnly;
  if (auto* field = dynamic_cast<ui::TextField*>(&control))
    return !field->isEditable() && field->frame().height() < 20;
  return false;
}

void localizeControl(ui::Control& control, const TranslationTable& table) {
  if (!isLocalizableControl(control)) return;
  auto title = titleOf(control);
  if (!title) return;
  QString english;
  if (const auto it = table.toEnglish.constFind(*title); it != table.toEnglish.constEnd()) {
    english = *it;
  } else {
    if (!table.translateEnglish || control.tag() == kKeepsEnglishTag) return;
    const auto translated = table.toLanguage.constFind(*title);
    if (translated == table.toLanguage.constEnd()) return;
    english = *title;
    title = *translated;
    setTitleOf(control, *title);
  }
  if (english == *title) return;
  const bool anchoredLeft = isAnchoredLeft(control);
  const unsigned mask = control.autoresizingMask();
  if (mask & ui::View::kViewWidthSizable) return;
  const double delta = std::ceil(textWidth(*title) - textWidth(english));
  const QRectF old = control.frame();
  QRectF frame = old;
  frame.setWidth(old.width() + delta);
  if (!anchoredLeft) frame.moveLeft(old.left() - delta);
  if ((mask & ui::View::kViewMinXMargin) && (mask & ui::View::kViewMaxXMargin)) {
    const double parentWidth = control.superview() ? control.superview()->frame().width() : 0;
    frame.moveLeft((parentWidth - frame.width()) / 2);
  }
  control.setFrame(frame);
  // Right-anchored labels never push their neighbours.
  if (!anchoredLeft && dynamic_cast<ui::TextField*>(&control)) return;
  if (!control.superview()) return;
  const QRectF search = anchoredLeft
                            ? QRectF(old.left() + old.width() - 10, old.top(), 2000, old.height())
                            : QRectF(0, old.top(), old.left() + 10, old.height());
  adjustViewsInRect(search, *control.superview(), anchoredLeft, delta, control.tag() == kSquishTag);
}

double widestSegment(const ui::SegmentedControl& control, const QHash<QString, QString>* english) {
  double widest = 0;
  for (int i = 0; i < control.segmentCount(); ++i) {
    QString label = control.labelForSegment(i);
    if (english) label = english->value(label, label);
    widest = std::max(widest, label.isEmpty() ? 0.0 : textWidth(label));
  }
  return std::ceil(widest);
}

void localizeSegments(ui::SegmentedControl& control, const TranslationTable& table) {
  const double delta = widestSegment(control, nullptr) - widestSegment(control, &table.toEnglish);
  if (delta <= 0) return;
  for (int i = 0; i < control.segmentCount(); ++i)
    if (!control.labelForSegment(i).isEmpty())
      control.setWidth(control.widthForSegment(i) + delta, i);
  control.sizeToFit();
}

void walkSubviews(ui::View& view, const TranslationTable& table) {
  const auto subviews = view.subviews();
  for (const auto& subview : subviews) localizeObject(*subview, table);
}

} // namespace

bool isSystemInterface(const QString& name) {
  static const QSet<QString> system{
      QStringLiteral("NSAlertPanel"),         QStringLiteral("NSSystemInfoPanel"),
      QStringLiteral("ABPeoplePicker"),       QStringLiteral("NSSpellChecker"),
      QStringLiteral("NSTextRulerAccessory"), QStringLiteral("SearchManager"),
      QStringLiteral("NSFontPanel"),          QStringLiteral("CopiesPagesPDE"),
      QStringLiteral("SimpleCopiesPagesPDE"), QStringLiteral("LayoutPDEWithoutThumbnail"),
      QStringLiteral("SavePDFAccessory"),     QStringLiteral("NSColorPanel"),
      QStringLiteral("NSProgressPanel"),      QStringLiteral("NSFontOptionsPanel"),
      QStringLiteral("PaperFeedPDE")};
  return system.contains(name);
}

std::optional<TranslationTable> translationTable(const QString& name, bool* isEnglish,
                                                 bool translationNeeded) {
  *isEnglish = true;
  const basis::Bundle& bundle = localizationBundle();
  const auto found = bundle.pathForResource(name, QStringLiteral("strings"));
  if (!found) return std::nullopt;
  const QString localization = localizationOf(*found);
  *isEnglish = localization == QLatin1String("en");
  if (*isEnglish) return std::nullopt;
  const auto english = bundle.stringsTable(name, QStringLiteral("en"));
  const auto translated = bundle.stringsTable(name, localization);
  if (!english || !translated) return std::nullopt;
  TranslationTable table;
  for (auto it = english->constBegin(); it != english->constEnd(); ++it) {
    const QString& e = it.value();
    const QString t = translated->value(it.key(), e);
    table.toEnglish.insert(t, e);
    table.toLanguage.insert(e, t);
  }
  table.translateEnglish = translationNeeded;
  return table;
}

bool isAnchoredLeft(const ui::View& view) {
  const auto* button = dynamic_cast<const ui::Button*>(&view);
  const bool imageLeft = button && button->imagePosition() == ui::Button::ImagePosition::imageLeft;
  const bool flexibleLeft = view.autoresizingMask() & ui::View::kViewMinXMargin;
  if (view.tag() == kSquishTag) return imageLeft ? false : flexibleLeft;
  return imageLeft || !flexibleLeft;
}

void adjustViewsInRect(const QRectF& rect, ui::View& parent, bool anchorLeft, double delta,
                       bool squish) {
  const auto subviews = parent.subviews();
  for (const auto& view : subviews) {
    QRectF f = view->frame();
    const QRectF probe(anchorLeft ? f.left() : f.left() + f.width() - 1, f.top(), 1, f.height());
    if (!probe.intersects(rect)) continue;
    if (squish || (view->autoresizingMask() & ui::View::kViewWidthSizable)) {
      f.setWidth(f.width() - delta);
      if (anchorLeft) f.moveLeft(f.left() + delta);
    } else if (isAnchoredLeft(*view) == anchorLeft) {
      f.moveLeft(anchorLeft ? f.left() + delta : f.left() - delta);
    }
    view->setFrame(f);
  }
}

QSizeF resizeForWindowNamed(const QString& englishTitle) {
  if (englishTitle.isEmpty()) return {};
  return windowResizes().value(englishTitle, QSizeF());
}

void localizeWindow(ui::Window& window, const TranslationTable& table) {
  const QString english = table.toEnglish.value(window.title(), window.title());
  const QSizeF grow = resizeForWindowNamed(english);
  if (grow.width() != 0 || grow.height() != 0) {
    QRectF frame = window.frame();
    frame.setSize(frame.size() + grow);
    window.setFrame(frame, false);
  }
  if (ui::View* content = window.contentView()) localizeObject(*content, table);
}

void localizeObject(ui::View& view, const TranslationTable& table) {
  if (view.className() == QLatin1String("ABPeoplePickerView")) return;
  if (auto* tabs = dynamic_cast<ui::TabView*>(&view)) {
    for (const auto& item : tabs->tabViewItems())
      if (item->view()) localizeObject(*item->view(), table);
    return;
  }
  if (auto* segmented = dynamic_cast<ui::SegmentedControl*>(&view)) {
    localizeSegments(*segmented, table);
  } else if (auto* control = dynamic_cast<ui::Control*>(&view);
             control && !dynamic_cast<ui::TableView*>(&view)) {
    localizeControl(*control, table);
  }
  walkSubviews(view, table);
}

void translate(const QString& name, ui::InterfaceObjects& objects, ui::InterfaceOwner* owner,
               bool translationNeeded) {
  QString interfaceName = name;
  if (interfaceName.isEmpty() && owner)
    interfaceName = owner->interfaceNameForLocalization().value_or(QString());
  if (interfaceName.isEmpty() || isSystemInterface(interfaceName)) return;
  bool isEnglish = true;
  if (const auto table = translationTable(interfaceName, &isEnglish, translationNeeded)) {
    for (const auto& view : objects.views) localizeObject(*view, *table);
    for (const auto& window : objects.windows) localizeWindow(*window, *table);
    for (const auto& view : objects.views)
      if (auto* awakable = dynamic_cast<ui::LocalizationAwakable*>(view.get()))
        awakable->awakeFromInterfaceAfterLocalization(interfaceName);
  }
  if (!isEnglish && owner) owner->awakeFromInterfaceAfterLocalization(interfaceName);
}

namespace {
// Every interface the application loads is localised; nothing has to ask for it.
const bool kInstalled = [] {
  ui::InterfaceRegistry::addPostLoadHook(
      [](const QString& name, ui::InterfaceObjects& objects, ui::InterfaceOwner* owner) {
        translate(name, objects, owner, false);
      });
  return true;
}();
} // namespace

} // namespace zentact::InterfaceLocalizer
