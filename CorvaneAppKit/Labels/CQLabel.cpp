#include "CorvaneAppKit/Labels/CQLabel.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"

#include <cmath>

namespace zentact {

namespace {

const QString kDrawsBackgroundKey =
    QStringLiteral("com.corvane.CorvaneAppKit.CQLabel.drawsBackground");

// The text's room, made integral as the drawing rectangle is.
QRectF measuredRect(const basis::AttributedString& text, double width) {
  const QSizeF size = attributed::measuredSize(text, width);
  return QRectF(0, 0, std::ceil(size.width()), std::ceil(size.height()));
}

void scaleFonts(basis::AttributedString& text, double scale) {
  text.enumerateAttribute(attributed::kFontAttribute, text.fullRange(),
                          [&](const basis::Value& value, basis::TextRange range, bool&) {
                            std::optional<QFont> font = attributed::fontFromValue(value);
                            if (!font) return;
                            font->setPointSizeF(font->pointSizeF() * scale);
                            text.addAttribute(attributed::kFontAttribute,
                                              attributed::fontValue(*font), range);
                          });
}

bool sameFont(const QFont& a, const QFont& b) {
  return a.family() == b.family() && a.pointSizeF() == b.pointSizeF();
}

} // namespace

// --- CQLabelCell

void CQLabelCell::clearCaches() {
  styled_.reset();
  drawingRect_.reset();
  drawingOptions_.reset();
}

QSizeF CQLabelCell::prepareScaledDrawing() {
  const ui::View* label = controlView();
  if (!label || label->bounds().width() == 0) return {};
  const double width = label->bounds().width();
  const double factor = autoScaleFontToFit_;
  const basis::AttributedString value = attributedStringValue();
  basis::AttributedString text =
      value.length() > 0 ? value : basis::AttributedString(stringValue());
  text.addAttribute(
      attributed::kParagraphStyleAttribute,
      basis::Value::Dictionary{{QStringLiteral("lineBreakMode"), QStringLiteral("wordWrapping")}},
      text.fullRange());
  QRectF rect = measuredRect(text, attributed::kUnlimited);
  int options = kUsesLineFragmentOrigin;
  if (rect.width() > width) {
    const double fitting = width / (rect.width() + 8.0);
    scaleFonts(text, fitting > factor ? fitting : factor);
    if (factor > fitting) options |= kTruncatesLastVisibleLine;
    rect = measuredRect(text, width);
  }
  const ui::View* superview = label->superview();
  const double height = superview ? superview->bounds().height() : 0;
  if (rect.height() > height) {
    const double fitting = height / rect.height();
    scaleFonts(text, fitting > factor ? fitting : factor);
    rect = measuredRect(text, width);
  }
  styled_ = text;
  drawingOptions_ = options;
  drawingRect_ = rect;
  return rect.size();
}

void CQLabelCell::drawInteriorWithFrame(const QRectF& frame, ui::View* controlView) {
  if (autoScaleFontToFit_ >= 1) {
    ui::TextFieldCell::drawInteriorWithFrame(frame, controlView);
    return;
  }
  if (!styled_) prepareScaledDrawing();
  if (!styled_ || !drawingRect_ || !drawingOptions_) return;
  // The prepared text is drawn by a plain cell of this one's look, in the prepared
  // rectangle rather than the frame.
  ui::TextFieldCell drawer(*this);
  drawer.setAttributedStringValue(*styled_);
  drawer.setLineBreakMode((*drawingOptions_ & kTruncatesLastVisibleLine)
                              ? ui::LineBreakMode::truncatingTail
                              : ui::LineBreakMode::wordWrapping);
  drawer.ui::TextFieldCell::drawInteriorWithFrame(*drawingRect_, controlView);
}

// --- CQLabel

CQLabel::CQLabel(const QRectF& frame) : ReadOnlyTextField(frame, std::make_unique<CQLabelCell>()) {
  setUp();
}

CQLabel::CQLabel(basis::KeyedUnarchiver& coder)
    : ReadOnlyTextField(coder, std::make_unique<CQLabelCell>()) {
  setUp();
  if (coder.containsValue(kDrawsBackgroundKey))
    setDrawsBackground(coder.decodeBool(kDrawsBackgroundKey));
}

void CQLabel::encode(basis::KeyedArchiver& coder) const {
  ui::TextField::encode(coder);
  coder.encodeBool(kDrawsBackgroundKey, drawsBackground());
}

void CQLabel::setUp() {
  setEditable(false);
  setDrawsBackground(false);
  setBezelStyle(ui::TextFieldCell::BezelStyle::square);
  setBezeled(false);
  setBordered(false);
  setSelectable(false);
  setMaximumNumberOfLines(1);
  setUsesSingleLineMode(false);
}

void CQLabel::clearLayoutCaches() const {
  if (CQLabelCell* cell = labelCell()) cell->clearCaches();
  cachedSize_ = QSizeF(0, 0);
  cachedSizeValid_ = false;
}

template <typename T, typename Get, typename Set>
void CQLabel::changeValue(const T& value, Get get, Set set) {
  // The platform setter redraws and invalidates even for an equal value; a label
  // skips an equal value so that repeating it costs no layout pass.
  if (get() == value) return;
  clearLayoutCaches();
  set(value);
  invalidateIntrinsicContentSize();
}

void CQLabel::setObjectValue(const QVariant& value) {
  changeValue(
      value, [this] { return objectValue(); },
      [this](const QVariant& v) { ui::TextField::setObjectValue(v); });
}

void CQLabel::setStringValue(const QString& text) {
  changeValue(
      text, [this] { return stringValue(); },
      [this](const QString& v) { ui::TextField::setStringValue(v); });
}

void CQLabel::setAttributedStringValue(const basis::AttributedString& text) {
  changeValue(
      text, [this] { return attributedStringValue(); },
      [this](const basis::AttributedString& v) { ui::TextField::setAttributedStringValue(v); });
}

void CQLabel::setFont(const QFont& font) {
  if (sameFont(this->font(), font)) return;
  clearLayoutCaches();
  ui::TextField::setFont(font);
  invalidateIntrinsicContentSize();
}

void CQLabel::setUsesSingleLineMode(bool single) {
  changeValue(
      single, [this] { return usesSingleLineMode(); },
      [this](bool v) { ui::TextField::setUsesSingleLineMode(v); });
}

void CQLabel::setBounds(const QRectF& bounds) {
  const QSizeF before = this->bounds().size();
  ui::TextField::setBounds(bounds);
  const CQLabelCell* cell = labelCell();
  if (cell && cell->autoScaleFontToFit() < 1 && this->bounds().size() != before) {
    clearLayoutCaches();
    invalidateIntrinsicContentSize();
  }
}

void CQLabel::setFrameSize(const QSizeF& size) {
  const QSizeF before = bounds().size();
  ui::TextField::setFrameSize(size);
  const CQLabelCell* cell = labelCell();
  if (cell && cell->autoScaleFontToFit() < 1 && bounds().size() != before) {
    clearLayoutCaches();
    invalidateIntrinsicContentSize();
  }
}

QSizeF CQLabel::intrinsicContentSize() const {
  if (cachedSizeValid_) return cachedSize_;
  QSizeF size(0, 0);
  if (attributedStringValue().length() > 0 && !stringValue().isEmpty()) {
    CQLabelCell* cell = labelCell();
    if (cell && cell->autoScaleFontToFit() < 1) size = cell->prepareScaledDrawing();
    if (size.isNull()) {
      const QSizeF fitting = cellSizeForBounds({});
      size = QSizeF(fitting.width() + 1.0, fitting.height() + 1.0);
    }
  }
  cachedSize_ = size;
  cachedSizeValid_ = true;
  return size;
}

double CQLabel::autoScaleFontToFit() const {
  const CQLabelCell* cell = labelCell();
  return cell ? cell->autoScaleFontToFit() : 1.0;
}

void CQLabel::setAutoScaleFontToFit(double factor) {
  CQLabelCell* cell = labelCell();
  // A NaN never equals the stored factor.
  if (!cell || factor == cell->autoScaleFontToFit_) return;
  cell->autoScaleFontToFit_ = factor;
  clearLayoutCaches();
  invalidateIntrinsicContentSize();
}

} // namespace zentact
