#include "ui/controls/Control.h"

#include "ui/events/Event.h"
#include "ui/menus/Menu.h"
#include "ui/view/ViewHost.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <functional>

namespace ui {

namespace {

// The choice of a pop-up's items, sent to the button by the menu.
const QString kChooseItem = QStringLiteral("_popUpItemChosen:");

// Room beside a title: the push button's bezel, the box of a checkbox or radio button,
// the arrows of a pop-up.
constexpr double kPushPadding = 28;
constexpr double kCheckPadding = 22;
constexpr double kPopUpPadding = 36;

double heightFor(ControlSize size) {
  switch (size) {
    case ControlSize::mini:
      return 16;
    case ControlSize::small:
      return 19;
    case ControlSize::large:
      return 30;
    case ControlSize::regular:
      break;
  }
  return 21;
}

double pointSizeFor(ControlSize size) {
  switch (size) {
    case ControlSize::mini:
      return 9;
    case ControlSize::small:
      return 11;
    case ControlSize::large:
      return 15;
    case ControlSize::regular:
      break;
  }
  return 13;
}

// Qt's painter is top-down; a view that is not flipped draws bottom-up.
void paintInTopDown(const View& view, const std::function<void(QPainter&)>& paint) {
  QPainter* painter = currentPainter();
  if (!painter) return;
  painter->save();
  if (!view.isFlipped()) {
    painter->translate(0, view.bounds().bottom() + view.bounds().top());
    painter->scale(1, -1);
  }
  paint(*painter);
  painter->restore();
}

} // namespace

// --- Control

bool Control::sendAction() {
  if (action_.isEmpty() || !enabled_) return false;
  return ApplicationResponder::shared().sendAction(action_, target_, static_cast<View*>(this));
}

void Control::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  setNeedsDisplay();
}

void Control::setControlSize(ControlSize size) {
  size_ = size;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

QFont Control::font() const {
  QFont font = QApplication::font();
  font.setPointSizeF(pointSizeFor(size_));
  return font;
}

QSizeF Control::cellSizeForBounds(const QRectF& bounds) const {
  return {bounds.width(), heightFor(size_)};
}

void Control::sizeToFit() {
  setFrameSize(cellSizeForBounds({}));
}

// --- Button

Button::Button(const QRectF& frame) : Control(frame) {}

std::shared_ptr<Button> Button::checkbox(const QString& title) {
  auto button = std::make_shared<Button>();
  button->setButtonType(Type::switchButton);
  button->setTitle(title);
  button->sizeToFit();
  return button;
}

std::shared_ptr<Button> Button::radioButton(const QString& title) {
  auto button = std::make_shared<Button>();
  button->setButtonType(Type::radio);
  button->setTitle(title);
  button->sizeToFit();
  return button;
}

void Button::setButtonType(Type type) {
  type_ = type;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void Button::setTitle(const QString& title) {
  title_ = title;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void Button::setState(State state) {
  if (state == State::mixed && !allowsMixed_) state = State::on;
  if (state == state_) return;
  state_ = state;
  setNeedsDisplay();
}

Button::State Button::nextState() const {
  switch (type_) {
    case Type::momentaryPushIn:
    case Type::momentaryChange:
      return state_;
    case Type::radio:
      return State::on;
    case Type::pushOnPushOff:
    case Type::toggle:
    case Type::switchButton:
      break;
  }
  if (state_ == State::off) return State::on;
  if (state_ == State::on && allowsMixed_) return State::mixed;
  return State::off;
}

void Button::performClick() {
  if (!isEnabled()) return;
  setState(nextState());
  sendAction();
}

QSizeF Button::cellSizeForBounds(const QRectF& bounds) const {
  const double text = QFontMetricsF(font()).horizontalAdvance(title_);
  const bool box = type_ == Type::switchButton || type_ == Type::radio;
  const double width = std::ceil(text + (box ? kCheckPadding : kPushPadding));
  return {bounds.width() > 0 ? std::min(width, bounds.width()) : width,
          Control::cellSizeForBounds(bounds).height()};
}

void Button::mouseDown(const Event& event) {
  (void)event;
  performClick();
}

void Button::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  paintInTopDown(*this, [&](QPainter& painter) {
    QStyleOptionButton option;
    option.rect = bounds().toRect();
    option.text = title_;
    option.fontMetrics = QFontMetrics(font());
    option.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    option.state |= state_ == State::on      ? QStyle::State_On
                    : state_ == State::mixed ? QStyle::State_NoChange
                                             : QStyle::State_Off;
    painter.setFont(font());
    const auto element = type_ == Type::switchButton ? QStyle::CE_CheckBox
                         : type_ == Type::radio      ? QStyle::CE_RadioButton
                                                     : QStyle::CE_PushButton;
    QApplication::style()->drawControl(element, &option, &painter);
  });
}

// --- PopUpButton

PopUpButton::PopUpButton(const QRectF& frame, bool pullsDown)
    : Button(frame), menu_(std::make_shared<Menu>()), pullsDown_(pullsDown) {}

PopUpButton::~PopUpButton() = default;

void PopUpButton::setPullsDown(bool pulls) {
  pullsDown_ = pulls;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void PopUpButton::setMenu(std::shared_ptr<Menu> menu) {
  menu_ = menu ? std::move(menu) : std::make_shared<Menu>();
  for (const auto& item : menu_->items()) adopt(item.get());
  selected_ = menu_->numberOfItems() > 0 && !pullsDown_ ? 0 : -1;
  invalidateIntrinsicContentSize();
}

void PopUpButton::adopt(MenuItem* item) {
  if (!item->action().isEmpty()) return;
  item->setAction(kChooseItem);
  item->setTarget(this);
}

void PopUpButton::addItem(const QString& title) {
  adopt(menu_->addItem(title, QString(), QString()));
  if (selected_ < 0 && !pullsDown_) selected_ = 0;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void PopUpButton::addItems(const QStringList& titles) {
  for (const QString& title : titles) addItem(title);
}

void PopUpButton::removeAllItems() {
  menu_->removeAllItems();
  selected_ = -1;
  invalidateIntrinsicContentSize();
}

int PopUpButton::numberOfItems() const {
  return menu_->numberOfItems();
}

MenuItem* PopUpButton::itemAtIndex(int index) const {
  if (index < 0 || index >= numberOfItems()) return nullptr;
  return menu_->items()[static_cast<size_t>(index)].get();
}

QString PopUpButton::titleOfSelectedItem() const {
  const MenuItem* item = selectedItem();
  return item ? item->title() : QString();
}

void PopUpButton::selectItemAtIndex(int index) {
  selected_ = index >= 0 && index < numberOfItems() ? index : -1;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void PopUpButton::selectItemWithTitle(const QString& title) {
  for (int i = 0; i < numberOfItems(); ++i)
    if (itemAtIndex(i)->title() == title) return selectItemAtIndex(i);
  selectItemAtIndex(-1);
}

QString PopUpButton::displayedTitle() const {
  if (pullsDown_) {
    const MenuItem* first = itemAtIndex(0);
    return first ? first->title() : title();
  }
  return titleOfSelectedItem();
}

QSizeF PopUpButton::cellSizeForBounds(const QRectF& bounds) const {
  const double text = QFontMetricsF(font()).horizontalAdvance(displayedTitle());
  const double width = std::ceil(text + kPopUpPadding);
  return {bounds.width() > 0 ? std::min(width, bounds.width()) : width,
          Control::cellSizeForBounds(bounds).height()};
}

const ActionTable& PopUpButton::actionTable() const {
  static const ActionTable table(&Button::actionTable(),
                                 {{kChooseItem, ui::action(&PopUpButton::itemChosen)}});
  return table;
}

void PopUpButton::itemChosen(const ActionSender& sender) {
  auto* const* item = std::any_cast<MenuItem*>(&sender);
  if (!item) return;
  for (int i = 0; i < numberOfItems(); ++i)
    if (itemAtIndex(i) == *item && !pullsDown_) selectItemAtIndex(i);
  sendAction();
}

void PopUpButton::mouseDown(const Event& event) {
  (void)event;
  if (!isEnabled()) return;
  menu_->popUp(QPointF(0, isFlipped() ? bounds().bottom() : 0), this);
}

void PopUpButton::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  paintInTopDown(*this, [&](QPainter& painter) {
    QStyleOptionComboBox option;
    option.rect = bounds().toRect();
    option.currentText = displayedTitle();
    option.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    painter.setFont(font());
    QApplication::style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter);
    QApplication::style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter);
  });
}

} // namespace ui
