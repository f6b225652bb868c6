#include "VantoCoreUI/Controls/FormTextFields.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "VantoCoreUI/Text/ScrollIntoView.h"
#include "VantoCoreUI/Utilities/ApplicationUtilities.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/url/Url.h"
#include "os/Workspace.h"
#include "ui/events/Cursor.h"
#include "ui/events/Event.h"
#include "ui/text/LayoutManager.h"
#include "ui/text/TextContainer.h"
#include "ui/text/TextStorage.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include <QPainter>

#include <limits>

namespace zentact {

namespace {

constexpr double kGreatest = std::numeric_limits<double>::max();
// The largest finite single-precision value, the private text system's unbounded side.
constexpr double kGreatestFloat = 3.4028234663852886e38;

} // namespace

// --- AutoExpandingTextFieldCell

bool AutoExpandingTextFieldCell::isOpaque() const {
  return drawsBackground() && backgroundColor().isValid() && backgroundColor().alphaF() == 1.0;
}

void AutoExpandingTextFieldCell::drawWithFrame(const QRectF& frame, ui::View* controlView) {
  if (isOpaque())
    if (QPainter* painter = ui::currentPainter()) painter->fillRect(frame, backgroundColor());
  TextFieldCell::drawWithFrame(frame, controlView);
}

// --- AutoExpandingTextField

AutoExpandingTextField::AutoExpandingTextField(const QRectF& frame) : TextField(frame) {
  setCell(std::make_unique<AutoExpandingTextFieldCell>(*cell()));
  setContentCompressionResistancePriority(250, ui::LayoutOrientation::horizontal);
  setContentCompressionResistancePriority(1000, ui::LayoutOrientation::vertical);
}

QSizeF AutoExpandingTextField::intrinsicContentSize() const {
  if (!cell() || !cell()->wraps()) return TextField::intrinsicContentSize();
  QRectF rect = bounds();
  rect.setHeight(kGreatest);
  // The cell's own margins take 16 points of the width the field is laid out at.
  if (preferredMaxLayoutWidth() > 0) rect.setWidth(preferredMaxLayoutWidth() - 16);
  double height = cell()->cellSizeForBounds(rect).height();
  if (zeroHeightWhenEmptyOrHidden_ && (isHidden() || stringValue().isEmpty())) height = 0;
  return {kNoIntrinsicMetric, height};
}

void AutoExpandingTextField::followWidth(double width) {
  if (width == preferredMaxLayoutWidth()) return;
  setPreferredMaxLayoutWidth(width);
  invalidateIntrinsicContentSize();
}

void AutoExpandingTextField::setFrame(const QRectF& frame) {
  TextField::setFrame(frame);
  followWidth(frame.width());
}

void AutoExpandingTextField::setFrameSize(const QSizeF& size) {
  TextField::setFrameSize(size);
  followWidth(size.width());
}

void AutoExpandingTextField::textDidChange(ui::TextView& editor) {
  TextField::textDidChange(editor);
  invalidateIntrinsicContentSize();
}

bool AutoExpandingTextField::becomeFirstResponder() {
  if (!TextField::becomeFirstResponder()) return false;
  scrollFocusAreaIntoView(*this);
  return true;
}

double AutoExpandingTextField::firstBaselineOffsetFromTop() const {
  return TextField::firstBaselineOffsetFromTop() + 2;
}

// --- AutoExpandingTextView

QSizeF AutoExpandingTextView::intrinsicContentSize() const {
  const QSizeF inset = textContainerInset();
  ui::LayoutManager* manager = layoutManager();
  if (!textContainer() || !manager) return {2 * inset.width(), 2 * inset.height()};
  manager->ensureLayoutForTextContainer(textContainer());
  const QRectF used = manager->usedRectForTextContainer(textContainer());
  // The horizontal inset once, the vertical one on both sides.
  return {used.width() + inset.width(), used.height() + 2 * inset.height()};
}

void AutoExpandingTextView::didChangeText() {
  TextView::didChangeText();
  invalidateIntrinsicContentSize();
}

// --- AutoSelectTextField

AutoSelectTextField::AutoSelectTextField(const QRectF& frame) : TextField(frame) {}
AutoSelectTextField::~AutoSelectTextField() {
  *alive_ = false;
}

bool AutoSelectTextField::becomeFirstResponder() {
  const bool wasEditing = ApplicationUtilities::doesFieldHaveFocus(*this);
  const bool became = TextField::becomeFirstResponder();
  if (!wasEditing && became && autoSelectTextOnClick_) {
    // After the click that focused the field has placed its caret.
    basis::DispatchQueue::main().async([this, alive = alive_] {
      if (*alive) selectText();
    });
  }
  return became;
}

// --- ClickableTextField

void ClickableTextField::mouseDown(const ui::Event& event) {
  (void)event;
  sendAction();
}

void ClickableTextField::resetCursorRects() {
  addCursorRect(visibleRect(), ui::Cursor::pointingHand());
}

// --- FlowingTextField

FlowingTextField::FlowingTextField(const QRectF& frame) : TextField(frame) {}

void FlowingTextField::awakeFromNib() {
  setPreferredMaxLayoutWidth(frame().width());
}

// --- FlowingHyperTextField

FlowingHyperTextField::FlowingHyperTextField(const QRectF& frame) : FlowingTextField(frame) {}
FlowingHyperTextField::~FlowingHyperTextField() = default;

// Every way of setting the value (string, styled string, object) ends here.
void FlowingHyperTextField::setObjectValue(const QVariant& value) {
  FlowingTextField::setObjectValue(value);
  if (storage_) storage_->setAttributedString(attributedStringValue());
  if (ui::Window* w = window()) w->invalidateCursorRectsForView(this);
}

void FlowingHyperTextField::buildTextSystemIfNeeded(const QRectF& drawingRect) {
  if (storage_) return;
  const QSizeF size = cell()->isScrollable() ? QSizeF(kGreatestFloat, drawingRect.height())
                                             : QSizeF(drawingRect.width(), kGreatestFloat);
  container_ = std::make_shared<ui::TextContainer>(size);
  container_->setLineFragmentPadding(2);
  auto manager = std::make_shared<ui::LayoutManager>();
  manager->addTextContainer(container_);
  manager_ = manager.get();
  storage_ = std::make_shared<ui::TextStorage>();
  storage_->addLayoutManager(std::move(manager));
  storage_->setAttributedString(attributedStringValue());
}

std::vector<QRectF> FlowingHyperTextField::linkRects(basis::TextRange run,
                                                     const QRectF& drawingRect) {
  std::vector<QRectF> rects;
  const basis::TextRange glyphs = manager_->glyphRangeForCharacterRange(run);
  for (const QRectF& rect :
       manager_->rectArrayForGlyphRange(glyphs, {basis::kNotFound, 0}, container_.get())) {
    const QRectF clipped = rect.translated(drawingRect.topLeft()).intersected(drawingRect);
    if (!clipped.isEmpty()) rects.push_back(clipped);
  }
  return rects;
}

void FlowingHyperTextField::resetCursorRects() {
  FlowingTextField::resetCursorRects();
  if (attributedStringValue().length() == 0) return;
  const QRectF drawingRect = cell()->drawingRectForBounds(bounds());
  buildTextSystemIfNeeded(drawingRect);
  const QRectF visible =
      superview() ? convertRectFrom(superview()->visibleRect(), superview()) : QRectF();
  const basis::AttributedString& text = storage_->attributedString();
  text.enumerateAttribute(attributed::kLinkAttribute, {0, text.length()},
                          [&](const basis::Value& link, basis::TextRange run, bool&) {
                            if (link.isNull()) return;
                            for (const QRectF& rect : linkRects(run, drawingRect))
                              if (rect.intersects(visible))
                                addCursorRect(rect.intersected(visible),
                                              ui::Cursor::pointingHand());
                          });
}

std::optional<QString> FlowingHyperTextField::urlAtMouse(const ui::Event& event) {
  return urlAtPoint(convertPointFrom(event.locationInWindow, nullptr));
}

std::optional<QString> FlowingHyperTextField::urlAtPoint(const QPointF& point) {
  const QRectF drawingRect = cell()->drawingRectForBounds(bounds());
  if (!storage_ || storage_->length() == 0 || !drawingRect.contains(point)) return std::nullopt;
  // The container's coordinates start at the drawing rectangle's origin, and the link's
  // rectangles are those of its whole run: a press anywhere on the link finds it.
  const qsizetype glyph =
      manager_->glyphIndexForPoint(point - drawingRect.topLeft(), container_.get());
  if (glyph >= manager_->numberOfGlyphs()) return std::nullopt;
  const qsizetype index = manager_->characterIndexForGlyphAtIndex(glyph);
  const basis::AttributedString& text = storage_->attributedString();
  basis::TextRange run;
  const basis::Value link =
      text.attribute(attributed::kLinkAttribute, index, &run, {0, text.length()});
  if (link.isNull()) return std::nullopt;
  for (const QRectF& rect : linkRects(run, drawingRect))
    if (rect.contains(point)) return link.toString().value_or(link.debugDescription());
  return std::nullopt;
}

void FlowingHyperTextField::mouseDown(const ui::Event& event) {
  clickedURL_ = urlAtMouse(event);
}

void FlowingHyperTextField::mouseUp(const ui::Event& event) {
  const std::optional<QString> url = urlAtMouse(event);
  const std::optional<QString> clicked = std::exchange(clickedURL_, std::nullopt);
  if (!url || url != clicked) return;
  auto* delegate = dynamic_cast<FlowingHyperTextFieldDelegate*>(this->delegate());
  if (delegate && delegate->openURL(*this, *url)) return;
  if (auto parsed = basis::Url::fromString(*url))
    if (auto workspace = os::sharedWorkspace()) workspace->openURL(*parsed);
}

} // namespace zentact
