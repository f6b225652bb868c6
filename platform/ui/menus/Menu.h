#pragma once
// ui::Menu and ui::MenuItem: menus as the interface code builds them, shown by QMenu.
//
// An item sends its action (a name, see ui/responder/Responder.h) to its target, or,
// without one, to the first responder along the chain that responds to it. Before a
// menu shows or answers a key equivalent it validates its items (with
// autoenablesItems): an item is enabled when somebody would perform its action and that
// responder's validateMenuItem agrees; items without an action keep their own enabled
// flag. The delegate may fill or change the menu first (menuNeedsUpdate).
//
// An alternate item (isAlternate) stands in for the item before it while the extra
// modifiers of its key-equivalent mask are held (Option, typically).
//
// Tests cannot click a QMenu offscreen: setTestPicker installs a hook that answers
// which item a shown menu picks (or none to dismiss it).
//
// Main thread only. A menu holds its items; an item holds its submenu.

#include "ui/events/Event.h"
#include "ui/responder/Responder.h"

#include "basis/values/AttributedString.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class Menu;
class View;

class MenuItem {
public:
  enum class State { off = 0, on = 1, mixed = -1 };

  explicit MenuItem(QString title = {}, QString action = {}, QString keyEquivalent = {});
  static std::shared_ptr<MenuItem> separator();
  bool isSeparatorItem() const { return separator_; }

  QString title() const { return title_; }
  // Setting the title drops an attributed title.
  void setTitle(const QString& title) {
    title_ = title;
    attributedTitle_.reset();
  }
  // A styled title (fonts, colours); its text becomes the title. A shown QMenu draws the
  // text in the menu's own style.
  const std::optional<basis::AttributedString>& attributedTitle() const { return attributedTitle_; }
  void setAttributedTitle(const basis::AttributedString& title) {
    attributedTitle_ = title;
    title_ = title.string();
  }
  // Shown before the title; a null image shows none.
  QImage image() const { return image_; }
  void setImage(const QImage& image) { image_ = image; }
  QString action() const { return action_; }
  void setAction(const QString& action) { action_ = action; }
  // Not owned; nullptr sends along the responder chain.
  Responder* target() const { return target_; }
  void setTarget(Responder* target) { target_ = target; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  const std::any& representedObject() const { return representedObject_; }
  void setRepresentedObject(std::any object) { representedObject_ = std::move(object); }
  State state() const { return state_; }
  void setState(State state) { state_ = state; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  // The key (a character; an upper-case letter implies Shift) and its modifiers
  // (Event::Modifier bits, Command by default).
  QString keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(const QString& key) { keyEquivalent_ = key; }
  unsigned keyEquivalentModifierMask() const { return keyMask_; }
  void setKeyEquivalentModifierMask(unsigned mask) { keyMask_ = mask; }
  bool isAlternate() const { return alternate_; }
  void setAlternate(bool alternate) { alternate_ = alternate; }
  Menu* submenu() const { return submenu_.get(); }
  void setSubmenu(std::shared_ptr<Menu> submenu);
  bool hasSubmenu() const { return submenu_ != nullptr; }
  // The menu holding the item.
  Menu* menu() const { return menu_; }
  // Whether the key event is this item's key equivalent.
  bool matchesKeyEquivalent(const Event& event) const;

private:
  friend class Menu;
  QString title_;
  std::optional<basis::AttributedString> attributedTitle_;
  QImage image_;
  QString action_;
  QString keyEquivalent_;
  Responder* target_ = nullptr;
  int tag_ = 0;
  std::any representedObject_;
  State state_ = State::off;
  unsigned keyMask_ = Event::kCommand;
  bool enabled_ = true;
  bool hidden_ = false;
  bool alternate_ = false;
  bool separator_ = false;
  std::shared_ptr<Menu> submenu_;
  Menu* menu_ = nullptr;
};

class MenuDelegate {
public:
  virtual ~MenuDelegate() = default;
  virtual void menuNeedsUpdate(Menu& menu) { (void)menu; }
  virtual void menuWillOpen(Menu& menu) { (void)menu; }
  virtual void menuDidClose(Menu& menu) { (void)menu; }
};

class Menu {
public:
  explicit Menu(QString title = {});
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  QString title() const { return title_; }
  void setTitle(const QString& title) { title_ = title; }
  const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
  int numberOfItems() const { return static_cast<int>(items_.size()); }
  MenuItem* addItem(std::shared_ptr<MenuItem> item);
  MenuItem* addItem(const QString& title, const QString& action, const QString& keyEquivalent);
  MenuItem* insertItem(std::shared_ptr<MenuItem> item, int index);
  void removeItem(MenuItem* item);
  void removeAllItems();
  MenuItem* itemAt(int index) const;
  MenuItem* itemWithTag(int tag) const;
  MenuItem* itemWithTitle(const QString& title) const;
  // -1 when the item is not in this menu.
  int indexOfItem(const MenuItem* item) const;
  Menu* supermenu() const { return supermenu_; }

  bool autoenablesItems() const { return autoenables_; }
  void setAutoenablesItems(bool autoenables) { autoenables_ = autoenables; }
  // Not owned.
  MenuDelegate* delegate() const { return delegate_; }
  void setDelegate(MenuDelegate* delegate) { delegate_ = delegate; }

  // The delegate's update, then validation of the items (see above).
  void update();
  // The items shown with these modifiers held: hidden items and separators at either
  // end left out, alternates in place of their primary while the modifiers they add are held.
  std::vector<MenuItem*> visibleItems(unsigned modifierFlags) const;
  // Finds an enabled item (here or in a submenu) whose key equivalent the event is and
  // performs it.
  bool performKeyEquivalent(const Event& event);
  // Sends the item's action (sender: the item); false when nobody performed it.
  bool performActionForItem(int index);

  // Shows the menu at a point of a view (the view's coordinates; nullptr: screen
  // coordinates, y up) and waits for the choice, which it performs. Answers whether an
  // item was chosen.
  bool popUp(const QPointF& location, View* inView, unsigned modifierFlags = 0);
  using TestPicker = std::function<MenuItem*(Menu& menu, const std::vector<MenuItem*>& shown)>;
  static void setTestPicker(TestPicker picker);

  // The application's main menu, whose key equivalents come after the windows' views.
  static Menu* mainMenu();
  static void setMainMenu(std::shared_ptr<Menu> menu);

private:
  QString title_;
  std::vector<std::shared_ptr<MenuItem>> items_;
  Menu* supermenu_ = nullptr;
  MenuDelegate* delegate_ = nullptr;
  bool autoenables_ = true;
  friend class MenuItem;
};

} // namespace ui
