#include "ui/controls/TextField.h"

#include "ui/text/FieldEditor.h"
#include "ui/text/LayoutManager.h"
#include "ui/text/TextContainer.h"
#include "ui/text/TextStorage.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
#include "basis/notify/NotificationCenter.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

namespace ui {

namespace attributed = zentact::attributed;

namespace {

// The room beside the text inside its rectangle, as a field editor's line fragments
// leave it, so that the text stands still when editing starts.
constexpr double kTextPadding = 2;
// The bezel and the border take this much of every side.
constexpr double kBezelInset = 3;
constexpr double kBorderInset = 1;

// Text laid out for one measurement or drawing.
class TextBlock {
public:
  TextBlock(const basis::AttributedString& text, double width, int maximumLines)
      : storage_(std::make_shared<TextStorage>(text)),
        manager_(std::make_shared<LayoutManager>()),
        container_(std::make_shared<TextContainer>(QSizeF(width, kGreatestFiniteMagnitude))) {
    container_->setLineFragmentPadding(kTextPadding);
    container_->setMaximumNumberOfLines(maximumLines);
    manager_->addTextContainer(container_);
    storage_->addLayoutManager(manager_);
  }
  QRectF usedRect() { return manager_->usedRectForTextContainer(container_.get()); }
  void draw(const QPointF& origin) {
    manager_->ensureLayoutForTextContainer(container_.get());
    const basis::TextRange all{0, storage_->length()};
    manager_->drawBackgroundForGlyphRange(all, origin);
    manager_->drawGlyphsForGlyphRange(all, origin);
  }

private:
  std::shared_ptr<TextStorage> storage_;
  std::shared_ptr<LayoutManager> manager_;
  std::shared_ptr<TextContainer> container_;
};

// Every paragraph of the text kept on one line (clipped unless already truncating).
basis::AttributedString keptOnOneLine(basis::AttributedString text) {
  text.enumerateAttribute(
      attributed::kParagraphStyleAttribute, text.fullRange(),
      [&](const basis::Value& value, basis::TextRange range, bool&) {
        basis::Value::Dictionary style = value.toDictionary().value_or(basis::Value::Dictionary());
        const QString mode =
            style.value(QStringLiteral("lineBreakMode")).toString().value_or(QString());
        if (!mode.startsWith(u"truncating"))
          style.insert(QStringLiteral("lineBreakMode"), QStringLiteral("clipping"));
        text.addAttribute(attributed::kParagraphStyleAttribute, style, range);
      });
  return text;
}

// A position that does not split a surrogate pair, moved towards the start.
qsizetype characterBoundary(const QString& text, qsizetype position) {
  if (position > 0 && position < text.size() && text[position].isLowSurrogate()) --position;
  return position;
}

// The text shortened with an ellipsis (at its head, tail or middle) until it fits the
// width; the text itself when it fits or the mode truncates nothing.
basis::AttributedString truncated(const basis::AttributedString& text, double width,
                                  LineBreakMode mode) {
  if (mode != LineBreakMode::truncatingHead && mode != LineBreakMode::truncatingTail &&
      mode != LineBreakMode::truncatingMiddle)
    return text;
  if (attributed::measuredSize(text).width() <= width) return text;
  const QString ellipsis(QChar(0x2026));
  const qsizetype length = text.length();
  const auto build = [&](qsizetype kept) {
    if (length == 0) return text;
    qsizetype front = 0;
    if (mode == LineBreakMode::truncatingTail) front = kept;
    if (mode == LineBreakMode::truncatingMiddle) front = (kept + 1) / 2;
    front = characterBoundary(text.string(), front);
    qsizetype back = characterBoundary(text.string(), length - (kept - front));
    back = std::max(back, front);
    basis::AttributedString result = text.substring({0, front});
    const qsizetype attributesAt = front > 0 ? front - 1 : std::min(back, length - 1);
    result.append(basis::AttributedString(ellipsis, text.attributes(attributesAt)));
    result.append(text.substring({back, length - back}));
    return result;
  };
  qsizetype low = 0, high = length - 1;
  while (low < high) {
    const qsizetype middle = (low + high + 1) / 2;
    if (attributed::measuredSize(build(middle)).width() <= width)
      low = middle;
    else
      high = middle - 1;
  }
  return build(low);
}

// The text with the colour where it sets none.
basis::AttributedString colored(basis::AttributedString text, const QColor& color) {
  text.enumerateAttribute(attributed::kForegroundColorAttribute, text.fullRange(),
                          [&](const basis::Value& value, basis::TextRange range, bool&) {
                            if (value.isNull())
                              text.addAttribute(attributed::kForegroundColorAttribute,
                                                attributed::colorValue(color), range);
                          });
  return text;
}

} // namespace

// --- TextFieldCell

TextFieldCell::TextFieldCell()
    : textColor_(QApplication::palette().color(QPalette::Text)),
      background_(QApplication::palette().color(QPalette::Base)) {}

QColor TextFieldCell::effectiveTextColor() const {
  if (!isEnabled()) return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
  if (isHighlighted() && backgroundStyle() == BackgroundStyle::emphasized)
    return QApplication::palette().highlightedText().color();
  return textColor_;
}

basis::AttributedString::Attributes TextFieldCell::baseAttributes() const {
  basis::AttributedString::Attributes attributes = Cell::baseAttributes();
  attributes.insert(attributed::kForegroundColorAttribute, attributed::colorValue(textColor_));
  return attributes;
}

std::optional<basis::AttributedString> TextFieldCell::effectivePlaceholder() const {
  if (placeholderAttributed_ && placeholderAttributed_->length() > 0)
    return colored(*placeholderAttributed_,
                   QApplication::palette().color(QPalette::PlaceholderText));
  if (placeholder_.isEmpty()) return std::nullopt;
  basis::AttributedString::Attributes attributes = Cell::baseAttributes();
  attributes.insert(
      attributed::kForegroundColorAttribute,
      attributed::colorValue(QApplication::palette().color(QPalette::PlaceholderText)));
  return basis::AttributedString(placeholder_, attributes);
}

bool TextFieldCell::keepsOneLine() const {
  return usesSingleLineMode() || !wraps() || maximumLines_ == 1;
}

QRectF TextFieldCell::drawingRectForBounds(const QRectF& bounds) const {
  const double inset = isBezeled() ? kBezelInset : isBordered() ? kBorderInset : 0;
  return bounds.adjusted(inset, inset, -inset, -inset);
}

QSizeF TextFieldCell::cellSizeForBounds(const QRectF& bounds) const {
  const QRectF inner = drawingRectForBounds(QRectF(0, 0, 100, 100));
  const double insetX = 100 - inner.width();
  const double insetY = 100 - inner.height();
  basis::AttributedString text = attributedStringValue();
  if (text.length() == 0) text = effectivePlaceholder().value_or(basis::AttributedString());
  const bool limited = bounds.width() > 0 && !keepsOneLine();
  if (keepsOneLine()) text = keptOnOneLine(text);
  TextBlock block(text, limited ? std::max(0.0, bounds.width() - insetX) : kGreatestFiniteMagnitude,
                  keepsOneLine() ? 1 : maximumLines_);
  const QRectF used = block.usedRect();
  const double lineHeight =
      std::ceil(attributed::measuredSize(QStringLiteral(" "), font()).height());
  return {std::ceil(std::max(used.width(), 2 * kTextPadding)) + insetX,
          std::ceil(std::max(used.height(), lineHeight)) + insetY};
}

void TextFieldCell::setUpFieldEditorAttributes(TextView& editor) const {
  editor.setRichText(allowsEditingTextAttributes());
  editor.setEditable(isEditable());
  editor.setSelectable(isSelectable());
  editor.setDrawsBackground(false);
  editor.textContainer()->setLineFragmentPadding(kTextPadding);
  if (allowsEditingTextAttributes()) {
    basis::AttributedString::Attributes typing = editor.typingAttributes();
    typing.insert(attributed::kFontAttribute, attributed::fontValue(font()));
    typing.insert(attributed::kForegroundColorAttribute, attributed::colorValue(textColor_));
    editor.setTypingAttributes(typing);
  } else {
    editor.setFont(font());
    editor.setTextColor(textColor_);
  }
}

void TextFieldCell::drawWithFrame(const QRectF& frame, View* controlView) {
  QPainter* painter = currentPainter();
  if (!painter) return;
  if (drawsBackground())
    painter->fillRect(drawingRectForBounds(frame).adjusted(-1, -1, 1, 1) & frame, background_);
  if (isBezeled()) {
    QStyleOptionFrame option;
    option.rect = frame.toRect();
    option.lineWidth = 1;
    option.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    if (bezelStyle_ == BezelStyle::rounded) option.features = QStyleOptionFrame::Rounded;
    QApplication::style()->drawPrimitive(QStyle::PE_FrameLineEdit, &option, painter);
  } else if (isBordered()) {
    painter->save();
    painter->setPen(QApplication::palette().color(QPalette::Mid));
    painter->drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
  }
  drawInteriorWithFrame(titleRectForBounds(frame), controlView);
}

void TextFieldCell::drawInteriorWithFrame(const QRectF& frame, View* controlView) {
  QPainter* painter = currentPainter();
  if (!painter) return;
  // The field editor shows the text while it edits.
  if (const auto* field = dynamic_cast<TextField*>(controlView); field && field->currentEditor())
    return;
  basis::AttributedString text;
  if (stringValue().isEmpty()) {
    text = effectivePlaceholder().value_or(basis::AttributedString());
  } else {
    text = colored(attributedStringValue(), effectiveTextColor());
    if (!isEnabled() || (isHighlighted() && backgroundStyle() == BackgroundStyle::emphasized))
      text.addAttribute(attributed::kForegroundColorAttribute,
                        attributed::colorValue(effectiveTextColor()), text.fullRange());
  }
  if (text.length() == 0) return;
  painter->save();
  painter->setClipRect(frame, Qt::IntersectClip);
  if (keepsOneLine())
    text = keptOnOneLine(truncated(text, frame.width() - 2 * kTextPadding, lineBreakMode()));
  TextBlock block(text, std::max(0.0, frame.width()), keepsOneLine() ? 1 : maximumLines_);
  block.draw(frame.topLeft());
  painter->restore();
}

// --- TextField

TextField::TextField(const QRectF& frame, std::unique_ptr<TextFieldCell> cell) : Control(frame) {
  setCell(cell ? std::move(cell) : std::make_unique<TextFieldCell>());
  cell_->setFont(Control::font());
  cell_->setEditable(true);
  cell_->setSelectable(true);
  cell_->setBezeled(true);
  cell_->setDrawsBackground(true);
}

namespace {

const QString kContentsKey = QStringLiteral("NSContents");
const QString kPlaceholderKey = QStringLiteral("NSPlaceholderString");

// The archived flags with their getters and setters.
struct ArchivedFlag {
  const char* key;
  bool (TextField::*get)() const;
  void (TextField::*set)(bool);
};
const ArchivedFlag kArchivedFlags[] = {
    {"NSEditable", &TextField::isEditable, &TextField::setEditable},
    {"NSSelectable", &TextField::isSelectable, &TextField::setSelectable},
    {"NSBezeled", &TextField::isBezeled, &TextField::setBezeled},
    {"NSBordered", &TextField::isBordered, &TextField::setBordered},
    {"NSDrawsBackground", &TextField::drawsBackground, &TextField::setDrawsBackground},
    {"NSEnabled", &TextField::isEnabled, &TextField::setEnabled},
};

} // namespace

TextField::TextField(basis::KeyedUnarchiver& coder, std::unique_ptr<TextFieldCell> cell)
    : TextField(QRectF(), std::move(cell)) {
  const View archived(coder);
  setFrame(archived.frame());
  setHidden(archived.isHidden());
  setTag(archived.tag());
  setIdentifier(archived.identifier());
  for (const ArchivedFlag& flag : kArchivedFlags) {
    const QString key = QLatin1String(flag.key);
    if (coder.containsValue(key)) (this->*flag.set)(coder.decodeBool(key));
  }
  if (const auto placeholder = coder.decodeString(kPlaceholderKey))
    setPlaceholderString(*placeholder);
  if (const auto contents = coder.decodeString(kContentsKey)) setStringValue(*contents);
}

void TextField::encode(basis::KeyedArchiver& coder) const {
  Control::encode(coder);
  coder.encodeString(kContentsKey, stringValue());
  if (!placeholderString().isEmpty()) coder.encodeString(kPlaceholderKey, placeholderString());
  for (const ArchivedFlag& flag : kArchivedFlags)
    coder.encodeBool(QLatin1String(flag.key), (this->*flag.get)());
}

TextField::~TextField() {
  if (TextView* editor = currentEditor()) editor->setDelegate(nullptr);
}

std::shared_ptr<TextField> TextField::labelWithString(const QString& text) {
  auto field = std::make_shared<TextField>();
  field->setEditable(false);
  field->setSelectable(false);
  field->setBezeled(false);
  field->setBordered(false);
  field->setDrawsBackground(false);
  field->setLineBreakMode(LineBreakMode::clipping);
  field->setStringValue(text);
  field->sizeToFit();
  return field;
}

std::shared_ptr<TextField> TextField::labelWithAttributedString(
    const basis::AttributedString& text) {
  auto field = labelWithString(QString());
  field->setAttributedStringValue(text);
  field->sizeToFit();
  return field;
}

std::shared_ptr<TextField> TextField::wrappingLabelWithString(const QString& text) {
  auto field = labelWithString(QString());
  field->setSelectable(true);
  field->setLineBreakMode(LineBreakMode::wordWrapping);
  field->setStringValue(text);
  field->sizeToFit();
  return field;
}

std::shared_ptr<TextField> TextField::textFieldWithString(const QString& text) {
  auto field = std::make_shared<TextField>();
  field->setLineBreakMode(LineBreakMode::clipping);
  field->setUsesSingleLineMode(true);
  field->cell()->setScrollable(true);
  field->setStringValue(text);
  field->sizeToFit();
  return field;
}

void TextField::setCell(std::unique_ptr<TextFieldCell> cell) {
  if (!cell) return;
  cell_ = std::move(cell);
  cell_->setControlView(this);
  cell_->setEnabled(isEnabled());
  contentChanged();
}

void TextField::contentChanged() {
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

QVariant TextField::objectValue() const {
  if (const TextView* editor = currentEditor()) return editor->string();
  return cell_->objectValue();
}

void TextField::setObjectValue(const QVariant& value) {
  cell_->setObjectValue(value);
  // The editor shows the new value and editing goes on after it.
  if (TextView* editor = currentEditor()) {
    editor->setAttributedString(cell_->attributedStringValue());
    if (!allowsEditingTextAttributes()) cell_->setUpFieldEditorAttributes(*editor);
  }
  contentChanged();
}

QString TextField::stringValue() const {
  if (const TextView* editor = currentEditor()) return editor->string();
  return cell_->stringValue();
}

void TextField::setStringValue(const QString& text) {
  setObjectValue(text);
}

basis::AttributedString TextField::attributedStringValue() const {
  if (const TextView* editor = currentEditor()) {
    if (allowsEditingTextAttributes()) return editor->attributedString();
    const std::unique_ptr<Cell> copy = cell_->clone();
    copy->setStringValue(editor->string());
    return copy->attributedStringValue();
  }
  return cell_->attributedStringValue();
}

void TextField::setAttributedStringValue(const basis::AttributedString& text) {
  setObjectValue(QVariant::fromValue(text));
}

void TextField::setPlaceholderString(const QString& text) {
  cell_->setPlaceholderString(text);
  contentChanged();
}

void TextField::setPlaceholderAttributedString(const std::optional<basis::AttributedString>& text) {
  cell_->setPlaceholderAttributedString(text);
  contentChanged();
}

void TextField::setFont(const QFont& font) {
  cell_->setFont(font);
  if (TextView* editor = currentEditor()) cell_->setUpFieldEditorAttributes(*editor);
  contentChanged();
}

void TextField::setTextColor(const QColor& color) {
  cell_->setTextColor(color);
  if (TextView* editor = currentEditor()) cell_->setUpFieldEditorAttributes(*editor);
  setNeedsDisplay();
}

void TextField::setBackgroundColor(const QColor& color) {
  cell_->setBackgroundColor(color);
  setNeedsDisplay();
}

void TextField::setDrawsBackground(bool draws) {
  cell_->setDrawsBackground(draws);
  setNeedsDisplay();
}

void TextField::setBordered(bool bordered) {
  cell_->setBordered(bordered);
  contentChanged();
}

void TextField::setBezeled(bool bezeled) {
  cell_->setBezeled(bezeled);
  contentChanged();
}

void TextField::setBezelStyle(TextFieldCell::BezelStyle style) {
  cell_->setBezelStyle(style);
  setNeedsDisplay();
}

void TextField::setAlignment(TextAlignment alignment) {
  cell_->setAlignment(alignment);
  setNeedsDisplay();
}

void TextField::setLineBreakMode(LineBreakMode mode) {
  cell_->setLineBreakMode(mode);
  contentChanged();
}

void TextField::setBaseWritingDirection(WritingDirection direction) {
  cell_->setBaseWritingDirection(direction);
  setNeedsDisplay();
}

void TextField::setMaximumNumberOfLines(int lines) {
  cell_->setMaximumNumberOfLines(lines);
  contentChanged();
}

void TextField::setPreferredMaxLayoutWidth(double width) {
  if (width == preferredMaxLayoutWidth_) return;
  preferredMaxLayoutWidth_ = width;
  invalidateIntrinsicContentSize();
}

void TextField::setUsesSingleLineMode(bool single) {
  cell_->setUsesSingleLineMode(single);
  contentChanged();
}

void TextField::setEditable(bool editable) {
  cell_->setEditable(editable);
  if (TextView* editor = currentEditor()) editor->setEditable(editable);
}

void TextField::setSelectable(bool selectable) {
  cell_->setSelectable(selectable);
  if (!isSelectable()) abortEditing();
}

void TextField::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  cell_->setEnabled(enabled);
}

bool TextField::wrapsText() const {
  return cell_->wraps() && !cell_->usesSingleLineMode() && cell_->maximumNumberOfLines() != 1;
}

QSizeF TextField::cellSizeForBounds(const QRectF& bounds) const {
  return cell_->cellSizeForBounds(bounds);
}

QSizeF TextField::intrinsicContentSize() const {
  if (!wrapsText()) return cellSizeForBounds({});
  const double width = preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : frame().width();
  if (width <= 0) return cellSizeForBounds({});
  const QSizeF size = cellSizeForBounds(QRectF(0, 0, width, 0));
  return {preferredMaxLayoutWidth_ > 0 ? size.width() : kNoIntrinsicMetric, size.height()};
}

void TextField::setFrameSize(const QSizeF& size) {
  const bool widthChanged = size.width() != frame().width();
  Control::setFrameSize(size);
  if (TextView* editor = currentEditor()) editor->setFrame(cell_->titleRectForBounds(bounds()));
  // A wrapping field without a preferred width is as tall as its text at its width.
  if (widthChanged && wrapsText() && preferredMaxLayoutWidth_ <= 0)
    invalidateIntrinsicContentSize();
}

void TextField::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  cell_->drawWithFrame(bounds(), this);
}

// --- editing

TextView* TextField::currentEditor() const {
  return ui::currentEditor(*this);
}

void TextField::selectText(const ActionSender& sender) {
  (void)sender;
  if (!isSelectable() || !window()) return;
  TextView* editor = ui::currentEditor(*this);
  if (!editor) editor = beginFieldEditing(*this, this, cell_->attributedStringValue());
  if (!editor) return;
  cell_->setUpFieldEditorAttributes(*editor);
  editor->setAutomaticTextCompletionEnabled(completion_);
  editor->setFrame(cell_->titleRectForBounds(bounds()));
  editor->setSelectedRange(basis::TextRange{0, editor->string().size()});
  setNeedsDisplay();
}

void TextField::takeEditorText(const TextView& editor) {
  if (allowsEditingTextAttributes())
    cell_->setAttributedStringValue(editor.attributedString());
  else
    cell_->setStringValue(editor.string());
}

void TextField::validateEditing() {
  if (const TextView* editor = currentEditor()) takeEditorText(*editor);
}

bool TextField::abortEditing() {
  if (!currentEditor()) return false;
  endingEditing_ = true;
  endFieldEditing(*this);
  endingEditing_ = false;
  contentChanged();
  return true;
}

bool TextField::becomeFirstResponder() {
  if (endingEditing_) return true;
  if (!isSelectable()) return false;
  selectText();
  return true;
}

void TextField::mouseDown(const Event& event) {
  if (!isSelectable() || !window()) return View::mouseDown(event);
  if (!currentEditor()) window()->makeFirstResponder(this);
  if (TextView* editor = currentEditor()) editor->mouseDown(event);
}

void TextField::setAutomaticTextCompletionEnabled(bool enabled) {
  completion_ = enabled;
  if (TextView* editor = currentEditor()) editor->setAutomaticTextCompletionEnabled(enabled);
}

bool TextField::doCommandBySelector(TextView& editor, const QString& selector) {
  return delegate_ && delegate_->controlTextViewDoCommandBySelector(*this, editor, selector);
}

bool TextField::textShouldBeginEditing(TextView& editor) {
  return !delegate_ || delegate_->controlTextShouldBeginEditing(*this, editor);
}

void TextField::textDidBeginEditing(TextView& editor) {
  (void)editor;
  if (delegate_) delegate_->controlTextDidBeginEditing(*this);
  basis::NotificationCenter::defaultCenter().post(
      QString::fromLatin1(kControlTextDidBeginEditingNotification), this);
}

void TextField::textDidChange(TextView& editor) {
  (void)editor;
  if (delegate_) delegate_->controlTextDidChange(*this);
  basis::NotificationCenter::defaultCenter().post(
      QString::fromLatin1(kControlTextDidChangeNotification), this);
}

bool TextField::textShouldEndEditing(TextView& editor) {
  return !delegate_ || delegate_->controlTextShouldEndEditing(*this, editor);
}

void TextField::textDidEndEditing(TextView& editor, int movement) {
  const std::shared_ptr<View> keep = weak_from_this().lock();
  takeEditorText(editor);
  Window* window = this->window();
  const bool movingFocus = window && window->isFirstResponderResigning();
  endingEditing_ = true;
  endFieldEditing(*this);
  endingEditing_ = false;
  contentChanged();
  if (delegate_) delegate_->controlTextDidEndEditing(*this, movement);
  basis::NotificationCenter::defaultCenter().post(
      QString::fromLatin1(kControlTextDidEndEditingNotification), this,
      basis::Value::Dictionary{{QString::fromLatin1(kTextMovementUserInfoKey), movement}});
  if (movement == kTextMovementReturn || cell_->sendsActionOnEndEditing()) sendAction();
  if (movingFocus || !window || this->window() != window) return;
  switch (movement) {
    case kTextMovementReturn:
      // The field keeps the focus with its text selected, ready for another entry.
      if (window->firstResponder() == this) selectText();
      break;
    case kTextMovementTab:
      if (window->firstResponder() == this) window->selectNextKeyView();
      break;
    case kTextMovementBacktab:
      if (window->firstResponder() == this) window->selectPreviousKeyView();
      break;
    default:
      break;
  }
}

QString TextField::accessibilityRole() const {
  return QLatin1String(isEditable() ? kAccessibilityTextFieldRole : kAccessibilityStaticTextRole);
}

} // namespace ui
