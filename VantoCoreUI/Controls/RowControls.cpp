#include "VantoCoreUI/Controls/RowControls.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "VantoCoreUI/Drawing/ColorDrawing.h"
#include "ui/events/Cursor.h"
#include "ui/events/Event.h"
#include "ui/events/EventMonitor.h"
#include "ui/image/Image.h"
#include "ui/scroll/ScrollView.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QPainter>

namespace zentact {

namespace {

ui::TableRowView* rowViewOf(const ui::View* control) {
  if (!control || !control->superview()) return nullptr;
  return dynamic_cast<ui::TableRowView*>(control->superview()->superview());
}

bool commandHeld(const ui::View* view) {
  const ui::Window* window = view ? view->window() : nullptr;
  const ui::Event* event = window ? window->currentEvent() : nullptr;
  return event && (event->modifierFlags & ui::Event::kCommand);
}

} // namespace

QColor selectedMenuItemTextColor() {
  return QColor(Qt::white);
}

// --- tri-state checkbox

int TriStateCheckboxCell::nextState(int state, bool command) {
  switch (state) {
    case 0:
      return command ? -1 : 1;
    case 1:
      return command ? -1 : 0;
    case -1:
      return command ? 0 : 1;
    default:
      return 0;
  }
}

ui::TableRowView* TriStateCheckboxCell::rowView() const {
  return rowViewOf(controlView());
}

bool TriStateCheckboxCell::isSelected() const {
  if (ignoreSelection_) return false;
  ui::TableRowView* row = rowView();
  return row && row->isSelected();
}

QColor TriStateCheckboxCell::drawingColor() const {
  return isSelected() ? selectedMenuItemTextColor() : backgroundColor();
}

void TriStateCheckboxCell::drawWithFrame(const QRectF& frame, ui::View* controlView) {
  (void)controlView;
  QPainter* painter = ui::currentPainter();
  if (!painter) return;
  const double i = insetSize_;
  if (isHighlighted())
    painter->fillRect(frame.adjusted(i + 0.5, i + 0.5, -(i + 0.5), -(i + 0.5)),
                      QColor(0, 0, 0, 51));
  const QRectF box = frame.adjusted(i, i, -i, -i);
  if (auto image = checkboxOfSize(ui::Color(drawingColor()), box.size(), 0, state(), 0))
    image->draw(*painter, box);
}

TriStateCheckbox::TriStateCheckbox(const QRectF& frame) : Button(frame) {
  setButtonType(Type::switchButton);
  setAllowsMixedState(true);
  cell_.setControlView(this);
}

ui::Button::State TriStateCheckbox::nextState() const {
  return static_cast<State>(
      TriStateCheckboxCell::nextState(static_cast<int>(state()), commandHeld(this)));
}

QRectF TriStateCheckbox::visibleBounds() const {
  QRectF visible = bounds();
  if (ui::ScrollView* scroll = enclosingScrollView(); scroll && scroll->documentView())
    visible =
        visible.intersected(convertRectFrom(scroll->documentVisibleRect(), scroll->documentView()));
  return visible;
}

void TriStateCheckbox::resetCursorRects() {
  Button::resetCursorRects();
  if (!isEnabled() || isHidden()) return;
  const QRectF visible = visibleBounds();
  if (!visible.isEmpty()) addCursorRect(visible, checkmarkCursor());
}

std::shared_ptr<ui::Image> TriStateCheckbox::multiresolutionImageFromPDF(const ui::Image& image) {
  std::vector<QImage> bitmaps; // by scale, 1 to 4; scales that give none are left out
  for (int scale = 1; scale <= 4; ++scale)
    if (QImage bitmap = image.bitmap(scale); !bitmap.isNull()) bitmaps.push_back(bitmap);
  if (bitmaps.empty())
    return ui::Image::withSize(image.size(), false, [](const QRectF&) { return false; });
  auto made = ui::Image::withSize(image.size(), true, [bitmaps](const QRectF& destination) {
    QPainter* painter = ui::currentPainter();
    if (!painter) return false;
    const double scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QImage* best = &bitmaps.back();
    for (const QImage& bitmap : bitmaps)
      if (bitmap.devicePixelRatio() >= scale) {
        best = &bitmap;
        break;
      }
    painter->drawImage(destination, *best);
    return true;
  });
  made->setTemplate(image.isTemplate());
  return made;
}

ui::Cursor TriStateCheckbox::checkmarkCursor() {
  // Never destroyed: the cursor outlives the application object at exit.
  static const auto* cursor = [] {
    auto image = ui::Image::named(QStringLiteral("checkmark_cursor"));
    if (!image)
      image = ui::Image::fromSvg(QByteArrayLiteral(
          "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
          "<path d='M2.5 8.5 L6.5 12.5 L13.5 3.5' fill='none' stroke='white' stroke-width='4'"
          " stroke-linecap='round' stroke-linejoin='round'/>"
          "<path d='M2.5 8.5 L6.5 12.5 L13.5 3.5' fill='none' stroke='black' stroke-width='2'"
          " stroke-linecap='round' stroke-linejoin='round'/></svg>"));
    return new ui::Cursor(ui::Cursor::fromImage(
        QStringLiteral("checkmark_cursor"), *multiresolutionImageFromPDF(*image), QPointF(7, 11)));
  }();
  return *cursor;
}

void TriStateCheckbox::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  cell_.setObjectValue(static_cast<int>(state()));
  cell_.setHighlighted(isHighlighted());
  cell_.drawWithFrame(bounds(), this);
}

// --- styled text cell

ui::TableRowView* StyledTextFieldCell::rowView() const {
  return rowViewOf(controlView());
}

bool StyledTextFieldCell::isSelected() const {
  if (ignoreSelection_) return false;
  if (ui::TableRowView* row = rowView()) return row->isSelected();
  return isHighlighted();
}

basis::AttributedString StyledTextFieldCell::displayedAttributedString() const {
  const basis::AttributedString value = attributedStringValue();
  if (!isSelected() || value.length() == 0) return value;
  auto attributes = value.attributes(0);
  attributes.insert(attributed::kForegroundColorAttribute,
                    attributed::colorValue(selectedMenuItemTextColor()));
  return basis::AttributedString(value.string(), attributes);
}

void StyledTextFieldCell::drawInteriorWithFrame(const QRectF& frame, ui::View* controlView) {
  (void)controlView;
  QPainter* painter = ui::currentPainter();
  if (!painter) return;
  const basis::AttributedString text = displayedAttributedString();
  if (text.length() == 0) return;
  // One style for the line: the first character's font and colour.
  const auto attributes = text.attributes(0);
  painter->save();
  painter->setFont(
      attributed::fontFromValue(attributes.value(attributed::kFontAttribute)).value_or(font()));
  painter->setPen(
      attributed::colorFromValue(attributes.value(attributed::kForegroundColorAttribute))
          .value_or(textColor()));
  painter->drawText(frame.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text.string());
  painter->restore();
}

// --- inbox table

QChar InboxTableView::firstCharacterOfEvent(const ui::Event& event) {
  if (event.charactersIgnoringModifiers.isEmpty()) return QChar(0);
  return event.charactersIgnoringModifiers.at(0).toLower();
}

void InboxTableView::keyDown(const ui::Event& event) {
  ui::Window* w = window();
  if (w && w->isVisible())
    if (auto* delegate = dynamic_cast<InboxTableViewDelegate*>(this->delegate()))
      if (delegate->handleKey(*this, firstCharacterOfEvent(event), event.modifierFlags)) return;
  TableView::keyDown(event);
}

// --- intercepting field

bool InputInterceptingTextField::shouldChangeTextInRange(
    ui::TextView& editor, basis::TextRange range, const std::optional<QString>& replacement) {
  (void)editor, (void)range;
  auto* delegate = dynamic_cast<InputInterceptingTextFieldDelegate*>(this->delegate());
  if (!delegate) return true;
  return !delegate->handleInsert(*this, replacement.value_or(QString()));
}

// --- buttons

void LinkButton::resetCursorRects() {
  addCursorRect(visibleRect(), ui::Cursor::pointingHand());
}

RolloverButton::RolloverButton(const QRectF& frame) : Button(frame) {
  setImagePosition(ImagePosition::imageOnly);
  setButtonType(Type::momentaryPushIn);
  auto area = std::make_shared<ui::TrackingArea>(
      bounds(), ui::TrackingArea::kMouseEnteredAndExited | ui::TrackingArea::kActiveAlways);
  area->mouseEntered = [this](const ui::Event& e) { mouseEntered(e); };
  area->mouseExited = [this](const ui::Event& e) { mouseExited(e); };
  addTrackingArea(std::move(area));
}

void RolloverButton::mouseEntered(const ui::Event&) {
  mouseOver_ = true;
  setNeedsDisplay();
}

void RolloverButton::mouseExited(const ui::Event&) {
  mouseOver_ = false;
  setNeedsDisplay();
}

void RolloverButton::setHidden(bool hidden) {
  // Shown again, it starts without the pointer over it (no exit came while hidden).
  if (!hidden) mouseOver_ = false;
  Button::setHidden(hidden);
}

void RolloverButton::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  QPainter* painter = ui::currentPainter();
  const auto image = mouseOver_ ? alternateImage() : this->image();
  if (painter && image) image->draw(*painter, bounds());
}

} // namespace zentact
