#pragma once
// ui::Control and the buttons: views with a target and action, a value, an enabled
// state and a control size. A control sends its action (a name the responder chain
// performs) to its target, or up the chain from the first responder when it has none.
//
// Button types set how a click changes the state: a push button keeps none, an on-off
// button and a checkbox ("switch") toggle between off and on (through mixed when mixed
// state is allowed), a radio button turns on. Sizes are in points; intrinsic sizes
// follow the title's width in the control's font, per control size.
//
// Threads: main thread only.

#include "ui/controls/ControlSize.h"
#include "ui/view/View.h"

#include <QFont>

#include <memory>

namespace ui {

class Image;
class Menu;
class MenuItem;

class Control : public View {
public:
  using View::View;
  QString className() const override { return QStringLiteral("NSControl"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == QLatin1String("NSControl") || View::isKindOfClassNamed(name);
  }

  Responder* target() const { return target_; }
  void setTarget(Responder* target) { target_ = target; }
  QString action() const { return action_; }
  void setAction(const QString& action) { action_ = action; }
  // Sends the action as the control; false without an action or when nobody took it.
  bool sendAction();

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  ControlSize controlSize() const { return size_; }
  void setControlSize(ControlSize size);
  // The font of the control size (the system font at 13, 11, 9 or 15 points).
  virtual QFont font() const;
  // The size the content needs within the bounds (a width of 0 leaves the width free).
  virtual QSizeF cellSizeForBounds(const QRectF& bounds) const;
  void sizeToFit();

private:
  Responder* target_ = nullptr;
  QString action_;
  bool enabled_ = true;
  ControlSize size_ = ControlSize::regular;
};

class Button : public Control {
public:
  enum class Type { momentaryPushIn, pushOnPushOff, toggle, switchButton, radio, momentaryChange };
  enum class State { off = 0, on = 1, mixed = -1 };

  explicit Button(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("NSButton"); }
  bool isKindOfClassNamed(const QString& name) const override {
    return name == className() || Control::isKindOfClassNamed(name);
  }

  // Checkbox, radio and push buttons made as the platform's convenience makers make them.
  static std::shared_ptr<Button> checkbox(const QString& title);
  static std::shared_ptr<Button> radioButton(const QString& title);

  Type buttonType() const { return type_; }
  void setButtonType(Type type);
  QString title() const { return title_; }
  void setTitle(const QString& title);
  QString alternateTitle() const { return alternateTitle_; }
  void setAlternateTitle(const QString& title);
  // Where the image stands beside the title (the original platform's numbers).
  enum class ImagePosition {
    noImage = 0,
    imageOnly = 1,
    imageLeft = 2,
    imageRight = 3,
    imageBelow = 4,
    imageAbove = 5,
    imageOverlaps = 6,
    imageLeading = 7,
    imageTrailing = 8,
  };
  std::shared_ptr<Image> image() const { return image_; }
  void setImage(std::shared_ptr<Image> image);
  // Shown instead of the image while the button is on (a button that keeps a state) or
  // pressed (a momentary-change button).
  std::shared_ptr<Image> alternateImage() const { return alternateImage_; }
  void setAlternateImage(std::shared_ptr<Image> image);
  ImagePosition imagePosition() const { return imagePosition_; }
  void setImagePosition(ImagePosition position);
  // What the button shows now: the alternate title and image (where set) while it is
  // on or pressed, else the title and image.
  QString displayedButtonTitle() const;
  std::shared_ptr<Image> displayedImage() const;
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  State state() const { return state_; }
  void setState(State state);
  bool allowsMixedState() const { return allowsMixed_; }
  void setAllowsMixedState(bool allows) { allowsMixed_ = allows; }
  // The state a click moves to from the current one.
  virtual State nextState() const;
  // A click: the state moves on and the action goes out.
  void performClick();

  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  // Where the displayed image is drawn within the rectangle (top-down); empty without one.
  QRectF imageRectForBounds(const QRectF& rect) const;
  QSizeF intrinsicContentSize() const override { return cellSizeForBounds({}); }
  // Highlighted while the click runs (a momentary-change button shows its alternate
  // title and image meanwhile).
  void mouseDown(const Event& event) override;
  void draw(const QRectF& dirtyRect) override;

private:
  // Whether the alternate title and image are shown now.
  bool showsAlternate() const;
  Type type_ = Type::momentaryPushIn;
  QString title_;
  QString alternateTitle_;
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> alternateImage_;
  ImagePosition imagePosition_ = ImagePosition::noImage;
  bool highlighted_ = false;
  State state_ = State::off;
  bool allowsMixed_ = false;
};

// A button over a menu: a pop-up shows the selected item's title; a pull-down always
// shows its first item's title and selects nothing.
class PopUpButton : public Button {
public:
  explicit PopUpButton(const QRectF& frame = QRectF(), bool pullsDown = false);
  ~PopUpButton() override;
  QString className() const override { return QStringLiteral("NSPopUpButton"); }

  bool pullsDown() const { return pullsDown_; }
  void setPullsDown(bool pulls);
  Menu* menu() const { return menu_.get(); }
  void setMenu(std::shared_ptr<Menu> menu);
  void addItem(const QString& title);
  void addItems(const QStringList& titles);
  void removeAllItems();
  int numberOfItems() const;
  MenuItem* itemAtIndex(int index) const;
  // -1 with none.
  int indexOfSelectedItem() const { return selected_; }
  MenuItem* selectedItem() const { return itemAtIndex(selected_); }
  QString titleOfSelectedItem() const;
  void selectItemAtIndex(int index);
  void selectItemWithTitle(const QString& title);
  // The title shown: the selected item's, or the first item's for a pull-down.
  QString displayedTitle() const;

  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  // Pops the menu up under the button; a chosen item becomes the selection (of a
  // pop-up) and the action goes out.
  void mouseDown(const Event& event) override;
  void draw(const QRectF& dirtyRect) override;
  const ActionTable& actionTable() const override;

private:
  void itemChosen(const ActionSender& sender);
  void adopt(MenuItem* item);
  std::shared_ptr<Menu> menu_;
  int selected_ = -1;
  bool pullsDown_ = false;
};

} // namespace ui
