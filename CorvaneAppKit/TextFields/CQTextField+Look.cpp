// The placeholder that survives empty writes, automatic writing direction, the font and
// colour setters, the border layer, and the field's cell.

#include "CorvaneAppKit/TextFields/CQTextField+Internal.h"

#include "CorvaneAppKit/Labels/NSString+WritingDirection.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "Fundex/CALayer/SpecialLayers.h"
#include "Fundex/CATransaction/Transaction.h"
#include "ui/appearance/Appearance.h"
#include "ui/view/ViewHost.h"

#include <QFontInfo>
#include <QPainter>

#include <cmath>
#include <limits>

namespace zentact {

namespace {

using Attributes = basis::AttributedString::Attributes;

bool nonEmpty(const std::optional<basis::AttributedString>& text) {
  return text && text->length() > 0;
}

bool nonEmpty(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

QFont systemFont() {
  return QFont();
}

bool fontsAreEquivalent(const std::optional<QFont>& a, const std::optional<QFont>& b) {
  if (!a && !b) return true;
  if (!a || !b) return false;
  QFont left = *a, right = *b;
  const double sizeA = left.pointSizeF(), sizeB = right.pointSizeF();
  left.setPointSizeF(12);
  right.setPointSizeF(12);
  return left == right && std::abs(sizeA - sizeB) < 0.001;
}

} // namespace

// --- placeholder

void CQTextField::setPlaceholderSnapshot(const std::optional<basis::AttributedString>& attributed,
                                         const std::optional<QString>& string) {
  if (nonEmpty(attributed))
    effectivePlaceholderSnapshot_ = PlaceholderSnapshot{attributed, attributed->string()};
  else if (nonEmpty(string))
    effectivePlaceholderSnapshot_ = PlaceholderSnapshot{std::nullopt, string};
  else
    effectivePlaceholderSnapshot_.reset();
}

void CQTextField::syncPlaceholderStorage(const std::optional<basis::AttributedString>& attributed,
                                         const std::optional<QString>& string) {
  if (isSynchronizingPlaceholderStorage_) return;
  isSynchronizingPlaceholderStorage_ = true;
  // The field keeps its placeholder in its cell; both writes go there.
  if (attributed) {
    TextField::setPlaceholderString(QString());
    TextField::setPlaceholderAttributedString(attributed);
  } else {
    TextField::setPlaceholderAttributedString(std::nullopt);
    TextField::setPlaceholderString(string.value_or(QString()));
  }
  isSynchronizingPlaceholderStorage_ = false;
}

std::optional<CQTextField::PlaceholderSnapshot> CQTextField::resolvedPlaceholderSnapshot() {
  if (!effectivePlaceholderSnapshot_) return std::nullopt;
  if (nonEmpty(placeholderAttributedString()) || !placeholderString().isEmpty())
    return std::nullopt;
  const PlaceholderSnapshot snapshot = *effectivePlaceholderSnapshot_;
  syncPlaceholderStorage(snapshot.attributed, snapshot.string);
  return snapshot;
}

std::optional<basis::AttributedString> CQTextField::effectivePlaceholderAttributedString() {
  if (nonEmpty(placeholderAttributedString())) return placeholderAttributedString();
  if (const auto snapshot = resolvedPlaceholderSnapshot()) return snapshot->attributed;
  return std::nullopt;
}

std::optional<QString> CQTextField::effectivePlaceholderText() {
  if (const auto attributed = effectivePlaceholderAttributedString()) return attributed->string();
  if (!placeholderString().isEmpty()) return placeholderString();
  if (const auto snapshot = resolvedPlaceholderSnapshot(); snapshot && nonEmpty(snapshot->string))
    return snapshot->string;
  return std::nullopt;
}

bool CQTextField::restoreEffectivePlaceholder() {
  if (const auto attributed = effectivePlaceholderAttributedString()) {
    syncPlaceholderStorage(attributed, attributed->string());
  } else if (const auto text = effectivePlaceholderText()) {
    syncPlaceholderStorage(std::nullopt, text);
  } else if (effectivePlaceholderSnapshot_) {
    const PlaceholderSnapshot snapshot = *effectivePlaceholderSnapshot_;
    syncPlaceholderStorage(snapshot.attributed, snapshot.string);
  } else {
    return false;
  }
  requestLayout();
  return true;
}

void CQTextField::requestLayout() {
  if (cell() && cell()->wraps())
    requestWrappedLayoutUpdate();
  else
    invalidateIntrinsicContentSize();
}

void CQTextField::replacePlaceholder(const std::optional<basis::AttributedString>& attributed,
                                     const std::optional<QString>& string) {
  setPlaceholderSnapshot(attributed, string);
  syncPlaceholderStorage(attributed, string);
  requestLayout();
}

void CQTextField::applyEffectivePlaceholderString(const std::optional<QString>& text) {
  replacePlaceholder(std::nullopt, nonEmpty(text) ? text : std::nullopt);
}

void CQTextField::applyEffectivePlaceholderAttributedString(
    const std::optional<basis::AttributedString>& text) {
  if (nonEmpty(text))
    replacePlaceholder(text, text->string());
  else
    replacePlaceholder(std::nullopt, std::nullopt);
}

// An empty write through the ordinary setters keeps the placeholder the field knows.
void CQTextField::setPlaceholderString(const QString& text) {
  if (isSynchronizingPlaceholderStorage_) {
    TextField::setPlaceholderString(text);
  } else if (!text.isEmpty()) {
    replacePlaceholder(std::nullopt, text);
  } else if (!restoreEffectivePlaceholder()) {
    replacePlaceholder(std::nullopt, std::nullopt);
  }
}

void CQTextField::setPlaceholderAttributedString(
    const std::optional<basis::AttributedString>& text) {
  if (isSynchronizingPlaceholderStorage_) {
    TextField::setPlaceholderAttributedString(text);
  } else if (nonEmpty(text)) {
    replacePlaceholder(text, text->string());
  } else if (!restoreEffectivePlaceholder()) {
    replacePlaceholder(std::nullopt, std::nullopt);
  }
}

void CQTextField::normalizePlaceholderFont() {
  const auto placeholder = effectivePlaceholderAttributedString();
  if (!nonEmpty(placeholder)) return;
  const QFont target = font();
  basis::AttributedString copy = *placeholder;
  bool changed = false;
  placeholder->enumerateAttribute(
      attributed::kFontAttribute, placeholder->fullRange(),
      [&](const basis::Value& value, basis::TextRange range, bool&) {
        const std::optional<QFont> current = attributed::fontFromValue(value);
        if (current && fontsAreEquivalent(current, target)) return;
        copy.addAttribute(attributed::kFontAttribute, attributed::fontValue(target), range);
        changed = true;
      });
  if (changed) replacePlaceholder(copy, copy.string());
}

// --- measurement queries

std::optional<QString> CQTextField::valueText() const {
  const QString text = stringValue();
  if (!text.isEmpty()) return text;
  return std::nullopt;
}

bool CQTextField::containsText() const {
  if (ui::TextView* editor = activeFieldEditor()) return !editor->string().isEmpty();
  return valueText().has_value();
}

// --- writing direction

Attributes CQTextField::writingDirectionBaseAttributes() const {
  Attributes attributes;
  basis::Value::Dictionary style =
      attributed::paragraphStyleValue(attributed::ParagraphStyle{alignment()})
          .toDictionary()
          .value_or(basis::Value::Dictionary());
  style.insert(QStringLiteral("baseWritingDirection"),
               basis::Value(static_cast<int>(baseWritingDirection())));
  style.insert(QStringLiteral("lineBreakMode"), basis::Value(static_cast<int>(lineBreakMode())));
  attributes.insert(attributed::kParagraphStyleAttribute, basis::Value(style));
  attributes.insert(attributed::kFontAttribute, attributed::fontValue(font()));
  if (textColor().isValid())
    attributes.insert(attributed::kForegroundColorAttribute, attributed::colorValue(textColor()));
  return attributes;
}

void CQTextField::updateAutomaticWritingDirection() {
  if (!alignsToDirection_) return;
  ui::TextView* editor = activeFieldEditor();
  if (!editor || editor->hasMarkedText()) return;
  ParagraphWritingStyle::applyAutomaticDirection(*editor, !allowsEditingTextAttributes());
}

basis::AttributedString CQTextField::valueWithAutomaticParagraphDirections() const {
  if (!cell()) return {};
  if (!writingDirectionSourceIsPlainText_ && cell()->hasAttributedValue()) {
    basis::AttributedString copy =
        ParagraphWritingStyle::removingAutomaticDirection(cell()->attributedStringValue());
    ParagraphWritingStyle::applyAutomaticParagraphDirections(copy, false);
    return copy;
  }
  Attributes base = writingDirectionBaseAttributes();
  base.insert(kSourceParagraphStyleAttribute, basis::Value());
  basis::AttributedString copy(cell()->stringValue(), base);
  ParagraphWritingStyle::applyAutomaticParagraphDirections(copy, !allowsEditingTextAttributes());
  return copy;
}

void CQTextField::removeAutomaticDirectionFromFieldEditor() {
  ui::TextView* editor = activeFieldEditor();
  if (!editor || editor->hasMarkedText() || !editor->textStorage()) return;
  ui::TextStorage& storage = *editor->textStorage();
  const basis::AttributedString replacement =
      allowsEditingTextAttributes()
          ? ParagraphWritingStyle::removingAutomaticDirection(storage.attributedString())
          : basis::AttributedString(storage.string(), writingDirectionBaseAttributes());
  storage.beginEditing();
  replacement.enumerateAttributes(replacement.fullRange(),
                                  [&](const Attributes& attributes, basis::TextRange range, bool&) {
                                    storage.setAttributes(attributes, range);
                                  });
  storage.endEditing();
  editor->setTypingAttributes(
      allowsEditingTextAttributes()
          ? ParagraphWritingStyle::attributesRemovingAutomaticDirection(editor->typingAttributes())
          : writingDirectionBaseAttributes());
}

void CQTextField::refreshWritingDirectionPresentation() {
  if (activeFieldEditor()) {
    if (alignsToDirection_)
      updateAutomaticWritingDirection();
    else
      removeAutomaticDirectionFromFieldEditor();
  } else if (cell()) {
    if (alignsToDirection_) {
      cell()->setAttributedStringValue(valueWithAutomaticParagraphDirections());
    } else if (writingDirectionSourceIsPlainText_) {
      cell()->setStringValue(cell()->stringValue());
    } else if (cell()->hasAttributedValue()) {
      cell()->setAttributedStringValue(
          ParagraphWritingStyle::removingAutomaticDirection(cell()->attributedStringValue()));
    }
  }
  if (linkTextSystem_) linkTextSystem_->cacheKey.reset();
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

// --- font and colour

void CQTextField::setFont(const QFont& newFont) {
  const QFont old = font();
  TextField::setFont(newFont);
  if (fontsAreEquivalent(old, font())) return;
  normalizePlaceholderFont();
  if (alignsToDirection_ && writingDirectionSourceIsPlainText_ && !activeFieldEditor())
    refreshWritingDirectionPresentation();
}

void CQTextField::setTextColor(const QColor& color) {
  const QColor old = textColor();
  TextField::setTextColor(color);
  if (old == textColor()) return;
  if (alignsToDirection_ && writingDirectionSourceIsPlainText_ && !activeFieldEditor())
    refreshWritingDirectionPresentation();
}

// --- border

void CQTextField::updateEditingHighliter() {
  if (!hasCompletedBorderLayerSetup_) return;
  borderLayer_->setBorderColor(ui::Color::controlAccentColor().resolved(effectiveAppearance()));
  borderLayer_->setOpacity(useCustomFocusRing_ && (isEditing_ || alwaysShowBorder_) ? 1 : 0);
  Transaction::disableAnimations([&] { updateBorderLayerFrame(); });
}

void CQTextField::updateBorderLayerFrame() {
  borderLayer_->setFrame(QRectF(QPointF(0, 0), bounds().size()).adjusted(-1, -1, 1, 1));
}

// --- the cell

void textfield::drawText(const basis::AttributedString& text, const QRectF& frame,
                         double lineFragmentPadding) {
  auto storage = std::make_shared<ui::TextStorage>(text);
  auto manager = std::make_shared<ui::LayoutManager>();
  auto container = std::make_shared<ui::TextContainer>(
      QSizeF(std::max(0.0, frame.width()), std::numeric_limits<double>::max()));
  container->setLineFragmentPadding(lineFragmentPadding);
  manager->addTextContainer(container);
  storage->addLayoutManager(manager);
  manager->ensureLayoutForTextContainer(container.get());
  const basis::TextRange glyphs{0, manager->numberOfGlyphs()};
  manager->drawBackgroundForGlyphRange(glyphs, frame.topLeft());
  manager->drawGlyphsForGlyphRange(glyphs, frame.topLeft());
}

const CQTextField* CQTextFieldCell::field(const ui::View* controlView) const {
  return dynamic_cast<const CQTextField*>(controlView ? controlView : this->controlView());
}

QSizeF CQTextFieldCell::cellSizeForBounds(const QRectF& bounds) const {
  const CQTextField* owner = field(controlView());
  if (owner && owner->alignsTextWithZeroPaddingFieldEditor() && wraps() &&
      std::isfinite(bounds.width()) && bounds.width() > 0) {
    const QSizeF size = TextFieldCell::cellSizeForBounds(bounds.adjusted(0, 0, 4, 0));
    return {std::min(bounds.width(), size.width()), size.height()};
  }
  return TextFieldCell::cellSizeForBounds(bounds);
}

std::optional<basis::AttributedString> CQTextFieldCell::editorAlignedRestingContent() const {
  if (!stringValue().isEmpty()) return attributedStringValue();
  if (nonEmpty(placeholderAttributedString())) return placeholderAttributedString();
  if (!placeholderString().isEmpty()) return effectivePlaceholder();
  return std::nullopt;
}

std::optional<QRectF> CQTextFieldCell::rightToLeftStartFrame(const ui::View* controlView,
                                                             const QRectF& frame) const {
  const CQTextField* owner = field(controlView);
  if (!owner || !owner->keepsRightToLeftStartVisibleWhenClipped() || owner->currentEditor() ||
      !(usesSingleLineMode() || !wraps()))
    return std::nullopt;
  const basis::AttributedString value = attributedStringValue();
  if (value.length() == 0) return std::nullopt;
  const std::optional<attributed::ParagraphStyle> style =
      attributed::paragraphStyleFromValue(value.attribute(attributed::kParagraphStyleAttribute, 0));
  const basis::Value rawStyle = value.attribute(attributed::kParagraphStyleAttribute, 0);
  const int mode = rawStyle.isDictionary() && rawStyle["lineBreakMode"].toInt64()
                       ? static_cast<int>(*rawStyle["lineBreakMode"].toInt64())
                       : static_cast<int>(lineBreakMode());
  if (mode == 3 || mode == 4 || mode == 5) return std::nullopt;
  const double width = std::ceil(TextFieldCell::cellSizeForBounds({}).width());
  if (!(width > frame.width())) return std::nullopt;
  ui::WritingDirection direction = ui::WritingDirection::natural;
  if (style && rawStyle["baseWritingDirection"].toInt64() &&
      *rawStyle["baseWritingDirection"].toInt64() != -1)
    direction = static_cast<ui::WritingDirection>(*rawStyle["baseWritingDirection"].toInt64());
  else if (baseWritingDirection() != ui::WritingDirection::natural)
    direction = baseWritingDirection();
  else
    direction = firstParagraphWritingDirection(value.string());
  if (direction != ui::WritingDirection::rightToLeft) return std::nullopt;
  return QRectF(frame.right() - width, frame.y(), width, frame.height());
}

void CQTextFieldCell::drawInteriorWithFrame(const QRectF& frame, ui::View* controlView) {
  const CQTextField* owner = field(controlView);
  QPainter* painter = ui::currentPainter();
  if (owner && owner->alignsTextWithZeroPaddingFieldEditor()) {
    if (owner->currentEditor() || !painter) return;
    const std::optional<basis::AttributedString> content = editorAlignedRestingContent();
    if (!content) return;
    textfield::drawText(*content, frame, 0);
    return;
  }
  const std::optional<QRectF> start = rightToLeftStartFrame(controlView, frame);
  if (!start || !painter) {
    TextFieldCell::drawInteriorWithFrame(frame, controlView);
    return;
  }
  painter->save();
  painter->setClipRect(frame, Qt::IntersectClip);
  TextFieldCell::drawInteriorWithFrame(*start, controlView);
  painter->restore();
}

} // namespace zentact
