#include "ui/menus/Menu.h"

#include "ui/view/View.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include "Fundex/AttributedStrings/TextAttributes.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace ui {

namespace {

Menu::TestPicker& testPicker() {
  static Menu::TestPicker picker;
  return picker;
}

std::shared_ptr<Menu>& mainMenuSlot() {
  static std::shared_ptr<Menu> menu;
  return menu;
}

constexpr unsigned kDeviceIndependentModifiers =
    Event::kShift | Event::kControl | Event::kOption | Event::kCommand;

} // namespace

MenuItem::MenuItem(QString title, QString action, QString keyEquivalent)
    : title_(std::move(title)),
      action_(std::move(action)),
      keyEquivalent_(std::move(keyEquivalent)) {}

std::shared_ptr<MenuItem> MenuItem::separator() {
  auto item = std::make_shared<MenuItem>();
  item->separator_ = true;
  item->enabled_ = false;
  return item;
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu) {
  if (submenu_) submenu_->supermenu_ = nullptr;
  submenu_ = std::move(submenu);
  if (submenu_) submenu_->supermenu_ = menu_;
}

bool MenuItem::matchesKeyEquivalent(const Event& event) const {
  if (keyEquivalent_.isEmpty() || event.type != Event::Type::keyDown) return false;
  unsigned mask = keyMask_;
  QString key = keyEquivalent_;
  if (key.size() == 1 && key[0].isUpper()) {
    mask |= Event::kShift;
    key = key.toLower();
  }
  const QString typed = event.charactersIgnoringModifiers.isEmpty()
                            ? event.characters.toLower()
                            : event.charactersIgnoringModifiers.toLower();
  return typed == key && (event.modifierFlags & kDeviceIndependentModifiers) == mask;
}

Menu::Menu(QString title) : title_(std::move(title)) {}

Menu::~Menu() {
  for (const auto& item : items_) item->menu_ = nullptr;
}

MenuItem* Menu::addItem(std::shared_ptr<MenuItem> item) {
  return insertItem(std::move(item), numberOfItems());
}

MenuItem* Menu::addItem(const QString& title, const QString& action, const QString& keyEquivalent) {
  return addItem(std::make_shared<MenuItem>(title, action, keyEquivalent));
}

MenuItem* Menu::insertItem(std::shared_ptr<MenuItem> item, int index) {
  if (item->menu_) item->menu_->removeItem(item.get());
  item->menu_ = this;
  if (item->submenu_) item->submenu_->supermenu_ = this;
  index = std::clamp(index, 0, numberOfItems());
  items_.insert(items_.begin() + index, item);
  return item.get();
}

void Menu::removeItem(MenuItem* item) {
  const int index = indexOfItem(item);
  if (index < 0) return;
  item->menu_ = nullptr;
  items_.erase(items_.begin() + index);
}

void Menu::removeAllItems() {
  for (const auto& item : items_) item->menu_ = nullptr;
  items_.clear();
}

MenuItem* Menu::itemAt(int index) const {
  return index >= 0 && index < numberOfItems() ? items_[index].get() : nullptr;
}

MenuItem* Menu::itemWithTag(int tag) const {
  for (const auto& item : items_)
    if (item->tag() == tag) return item.get();
  return nullptr;
}

MenuItem* Menu::itemWithTitle(const QString& title) const {
  for (const auto& item : items_)
    if (item->title() == title) return item.get();
  return nullptr;
}

int Menu::indexOfItem(const MenuItem* item) const {
  for (int i = 0; i < numberOfItems(); ++i)
    if (items_[i].get() == item) return i;
  return -1;
}

void Menu::update() {
  if (delegate_) delegate_->menuNeedsUpdate(*this);
  if (!autoenables_) return;
  for (const auto& item : items_) {
    if (item->isSeparatorItem() || item->action().isEmpty()) continue;
    Responder* target = item->target()
                            ? item->target()
                            : ApplicationResponder::shared().targetForAction(item->action());
    item->enabled_ =
        target && target->respondsToAction(item->action()) && target->validateMenuItem(*item);
  }
}

std::vector<MenuItem*> Menu::visibleItems(unsigned modifierFlags) const {
  std::vector<MenuItem*> shown;
  for (const auto& item : items_) {
    if (item->isHidden()) continue;
    if (item->isAlternate()) {
      // Replaces the item before it while the modifiers it adds to that item's are held.
      if (shown.empty() || shown.back()->isAlternate()) continue;
      const unsigned extra = item->keyEquivalentModifierMask() &
                             ~shown.back()->keyEquivalentModifierMask() &
                             kDeviceIndependentModifiers;
      if (extra && (modifierFlags & extra) == extra) shown.back() = item.get();
      continue;
    }
    shown.push_back(item.get());
  }
  while (!shown.empty() && shown.front()->isSeparatorItem()) shown.erase(shown.begin());
  while (!shown.empty() && shown.back()->isSeparatorItem()) shown.pop_back();
  return shown;
}

bool Menu::performKeyEquivalent(const Event& event) {
  update();
  for (int i = 0; i < numberOfItems(); ++i) {
    MenuItem* item = items_[i].get();
    if (item->hasSubmenu() && item->submenu()->performKeyEquivalent(event)) return true;
    if (!item->isHidden() && item->isEnabled() && item->matchesKeyEquivalent(event))
      return performActionForItem(i);
  }
  return false;
}

bool Menu::performActionForItem(int index) {
  MenuItem* item = itemAt(index);
  if (!item || item->action().isEmpty()) return false;
  return ApplicationResponder::shared().sendAction(item->action(), item->target(),
                                                   ActionSender(item));
}

namespace {

QIcon mixedStateIcon() {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::black, 2));
  painter.drawLine(2, 6, 10, 6);
  return QIcon(pixmap);
}

// A shown menu that draws an item in the colour and font its styled title starts with:
// the QActions carry them (colour in their data), and the style option of each item
// takes them before the style draws it.
class StyledQMenu : public QMenu {
public:
  using QMenu::QMenu;

protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    QMenu::initStyleOption(option, action);
    const QVariant color = action->data();
    if (!color.canConvert<QColor>() || !action->isEnabled()) return;
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
      option->palette.setColor(role, color.value<QColor>());
  }
};

void applyStyledTitle(QAction& action, const MenuItem& item) {
  const auto& title = item.attributedTitle();
  if (!title || title->length() == 0) return;
  if (auto color = zentact::attributed::colorFromValue(
          title->attribute(zentact::attributed::kForegroundColorAttribute, 0)))
    action.setData(*color);
  if (auto font = zentact::attributed::fontFromValue(
          title->attribute(zentact::attributed::kFontAttribute, 0)))
    action.setFont(*font);
}

void fillQMenu(QMenu& qmenu, Menu& menu, unsigned modifierFlags,
               std::vector<std::pair<QAction*, MenuItem*>>& actions) {
  menu.update();
  for (MenuItem* item : menu.visibleItems(modifierFlags)) {
    if (item->isSeparatorItem()) {
      qmenu.addSeparator();
      continue;
    }
    if (item->hasSubmenu()) {
      auto* sub = new StyledQMenu(item->title(), &qmenu);
      qmenu.addMenu(sub);
      fillQMenu(*sub, *item->submenu(), modifierFlags, actions);
      continue;
    }
    QAction* action = qmenu.addAction(item->title());
    action->setEnabled(item->isEnabled());
    applyStyledTitle(*action, *item);
    if (!item->image().isNull()) action->setIcon(QIcon(QPixmap::fromImage(item->image())));
    if (item->state() == MenuItem::State::on) {
      action->setCheckable(true);
      action->setChecked(true);
    } else if (item->state() == MenuItem::State::mixed) {
      action->setIcon(mixedStateIcon());
    }
    actions.emplace_back(action, item);
  }
}

} // namespace

bool Menu::popUp(const QPointF& location, View* inView, unsigned modifierFlags) {
  if (delegate_) delegate_->menuWillOpen(*this);
  MenuItem* chosen = nullptr;
  if (testPicker()) {
    update();
    chosen = testPicker()(*this, visibleItems(modifierFlags));
  } else {
    StyledQMenu qmenu;
    std::vector<std::pair<QAction*, MenuItem*>> actions;
    fillQMenu(qmenu, *this, modifierFlags, actions);
    QPoint global;
    if (inView && inView->host()) {
      const QPointF inWindow = inView->convertPointTo(location, nullptr);
      const double h = inView->host()->rootView() ? inView->host()->rootView()->frame().height()
                                                  : inView->host()->height();
      global = inView->host()->mapToGlobal(QPointF(inWindow.x(), h - inWindow.y())).toPoint();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
      global = QPoint(qRound(location.x()), qRound(screen->geometry().height() - location.y()));
    }
    QAction* picked = qmenu.exec(global);
    for (const auto& [action, item] : actions)
      if (action == picked) chosen = item;
  }
  if (delegate_) delegate_->menuDidClose(*this);
  if (!chosen || !chosen->isEnabled()) return false;
  Menu* owner = chosen->menu();
  if (owner) owner->performActionForItem(owner->indexOfItem(chosen));
  return true;
}

void Menu::setTestPicker(TestPicker picker) {
  testPicker() = std::move(picker);
}

Menu* Menu::mainMenu() {
  return mainMenuSlot().get();
}

void Menu::setMainMenu(std::shared_ptr<Menu> menu) {
  mainMenuSlot() = std::move(menu);
}

} // namespace ui
