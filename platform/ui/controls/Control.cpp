#include "ui/controls/Control.h"

#include "ui/events/Event.h"
#include "ui/image/Image.h"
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
// Between an image and the title beside it.
constexpr double kImageGap = 4;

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

void Button::setAlternateTitle(const QString& title) {
  alternateTitle_ = title;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void Button::setImage(std::shared_ptr<Image> image) {
  image_ = std::move(image);
  // A button given an image shows it (beside the title when it has one).
  if (image_ && imagePosition_ == ImagePosition::noImage)
    imagePosition_ = title_.isEmpty() ? ImagePosition::imageOnly : ImagePosition::imageLeft;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void Button::setAlternateImage(std::shared_ptr<Image> image) {
  alternateImage_ = std::move(image);
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void Button::setImagePosition(ImagePosition position) {
  imagePosition_ = position;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void Button::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

bool Button::showsAlternate() const {
  switch (type_) {
    case Type::momentaryChange:
      return highlighted_;
    case Type::pushOnPushOff:
    case Type::toggle:
    case Type::switchButton:
    case Type::radio:
      return state_ != State::off;
    case Type::momentaryPushIn:
      break;
  }
  return false;
}

QString Button::displayedButtonTitle() const {
  return showsAlternate() && !alternateTitle_.isEmpty() ? alternateTitle_ : title_;
}

std::shared_ptr<Image> Button::displayedImage() const {
  if (imagePosition_ == ImagePosition::noImage) return nullptr;
  return showsAlternate() && alternateImage_ ? alternateImage_ : image_;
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
  // Room for the wider of the title and the alternate title, so a change of state does
  // not change the size.
  const QFontMetricsF metrics(font());
  const bool showsTitle = imagePosition_ != ImagePosition::imageOnly;
  double text = showsTitle ? std::max(metrics.horizontalAdvance(title_),
                                      metrics.horizontalAdvance(alternateTitle_))
                           : 0;
  double height = Control::cellSizeForBounds(bounds).height();
  QSizeF picture;
  for (const auto& image : {image_, alternateImage_})
    if (image && imagePosition_ != ImagePosition::noImage)
      picture = picture.expandedTo(image->size());
  switch (imagePosition_) {
    case ImagePosition::imageAbove:
    case ImagePosition::imageBelow:
      text = std::max(text, picture.width());
      height = std::max(height, picture.height() + metrics.height() + kImageGap);
      break;
    case ImagePosition::imageOverlaps:
    case ImagePosition::imageOnly:
      text = std::max(text, picture.width());
      height = std::max(height, picture.height());
      break;
    case ImagePosition::noImage:
      break;
    default:
      text += picture.width() + (showsTitle && !title_.isEmpty() ? kImageGap : 0);
      height = std::max(height, picture.height());
      break;
  }
  const bool box = type_ == Type::switchButton || type_ == Type::radio;
  const double width = std::ceil(text + (box ? kCheckPadding : kPushPadding));
  return {bounds.width() > 0 ? std::min(width, bounds.width()) : width, std::ceil(height)};
}

QRectF Button::imageRectForBounds(const QRectF& rect) const {
  const std::shared_ptr<Image> image = displayedImage();
  if (!image) return {};
  const QSizeF size = image->size();
  const double titleWidth = QFontMetricsF(font()).horizontalAdvance(displayedButtonTitle());
  const double gap = imagePosition_ == ImagePosition::imageOnly ? 0 : kImageGap;
  QRectF place(QPointF(), size);
  place.moveCenter(rect.center());
  const double half = (size.width() + gap + titleWidth) / 2;
  switch (imagePosition_) {
    case ImagePosition::imageLeft:
    case ImagePosition::imageLeading:
      place.moveLeft(rect.center().x() - half);
      break;
    case ImagePosition::imageRight:
    case ImagePosition::imageTrailing:
      place.moveRight(rect.center().x() + half);
      break;
    case ImagePosition::imageAbove:
      place.moveTop(rect.top() + 2);
      break;
    case ImagePosition::imageBelow:
      place.moveBottom(rect.bottom() - 2);
      break;
    default:
      break;
  }
  return place;
}

void Button::mouseDown(const Event& event) {
  (void)event;
  setHighlighted(true);
  performClick();
  setHighlighted(false);
}

void Button::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  paintInTopDown(*this, [&](QPainter& painter) {
    QStyleOptionButton option;
    option.rect = bounds().toRect();
    const std::shared_ptr<Image> image = displayedImage();
    const QString title =
        imagePosition_ == ImagePosition::imageOnly ? QString() : displayedButtonTitle();
    option.fontMetrics = QFontMetrics(font());
    option.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    option.state |= state_ == State::on      ? QStyle::State_On
                    : state_ == State::mixed ? QStyle::State_NoChange
                                             : QStyle::State_Off;
    if (highlighted_) option.state |= QStyle::State_Sunken;
    painter.setFont(font());
    const bool box = type_ == Type::switchButton || type_ == Type::radio;
    if (!image || box) {
      option.text = title;
      const auto element = type_ == Type::switchButton ? QStyle::CE_CheckBox
                           : type_ == Type::radio      ? QStyle::CE_RadioButton
                                                       : QStyle::CE_PushButton;
      QApplication::style()->drawControl(element, &option, &painter);
      return;
    }
    // A push button with an image: the bezel from the style, then the image and the
    // title where the image position puts them.
    QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter);
    const QRectF rect(option.rect);
    const QRectF picture = imageRectForBounds(rect);
    image->draw(painter, picture);
    if (title.isEmpty()) return;
    QRectF textRect = rect;
    switch (imagePosition_) {
      case ImagePosition::imageLeft:
      case ImagePosition::imageLeading:
        textRect.setLeft(picture.right() + kImageGap);
        break;
      case ImagePosition::imageRight:
      case ImagePosition::imageTrailing:
        textRect.setRight(picture.left() - kImageGap);
        break;
      case ImagePosition::imageAbove:
        textRect.setTop(picture.bottom());
        break;
      case ImagePosition::imageBelow:
        textRect.setBottom(picture.top());
        break;
      default:
        break;
    }
    const bool beside = textRect.width() < rect.width();
    painter.setPen(QApplication::palette().color(
        isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignVCenter | (beside ? Qt::AlignLeft : Qt::AlignHCenter),
                     title);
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
