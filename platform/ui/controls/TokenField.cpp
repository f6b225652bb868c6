#include "ui/controls/TokenField.h"

#include "ui/view/ViewHost.h"

#include "Fundex/AttributedStrings/TextAttributes.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace ui {

namespace attributed = zentact::attributed;

namespace {
constexpr double kTokenPadding = 6;
constexpr double kTokenRadius = 4;
} // namespace

// --- TokenAttachmentCell

TokenAttachmentCell::TokenAttachmentCell() {
  setWraps(false);
}

QSizeF TokenAttachmentCell::cellSizeForBounds(const QRectF& bounds) const {
  (void)bounds;
  const QFontMetricsF metrics(font());
  return {std::ceil(metrics.horizontalAdvance(stringValue()) + 2 * kTokenPadding),
          std::ceil(metrics.height() + 2)};
}

QRectF TokenAttachmentCell::titleRectForBounds(const QRectF& bounds) const {
  return bounds.adjusted(kTokenPadding, 0, -kTokenPadding, 0);
}

void TokenAttachmentCell::drawTokenWithFrame(const QRectF& frame, View* controlView) {
  (void)controlView;
  QPainter* painter = currentPainter();
  if (!painter) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath capsule;
  capsule.addRoundedRect(frame.adjusted(1.5, 0.5, -1.5, -0.5), kTokenRadius, kTokenRadius);
  const QColor tint = QApplication::palette().color(QPalette::Highlight);
  QColor fill = tint;
  fill.setAlphaF(isHighlighted() ? 0.9 : 0.2);
  painter->fillPath(capsule, fill);
  painter->setPen(QPen(tint, 1));
  painter->drawPath(capsule);
  painter->restore();
}

void TokenAttachmentCell::drawInteriorWithFrame(const QRectF& frame, View* controlView) {
  (void)controlView;
  QPainter* painter = currentPainter();
  if (!painter || stringValue().isEmpty()) return;
  painter->save();
  painter->setFont(font());
  painter->setPen(isHighlighted() ? QApplication::palette().color(QPalette::HighlightedText)
                                  : QApplication::palette().color(QPalette::Text));
  painter->drawText(titleRectForBounds(frame), Qt::AlignCenter, stringValue());
  painter->restore();
}

void TokenAttachmentCell::drawWithFrame(const QRectF& frame, View* controlView) {
  drawTokenWithFrame(frame, controlView);
  drawInteriorWithFrame(frame, controlView);
}

// --- TokenField

TokenField::TokenField(const QRectF& frame) : TextField(frame) {
  // Tokens live in the text as attachments, which plain text would drop.
  setAllowsEditingTextAttributes(true);
  // Each token is one character: lines break between any two of them.
  setLineBreakMode(LineBreakMode::charWrapping);
}

void TokenField::setTokenDelegate(TokenFieldDelegate* delegate) {
  tokenDelegate_ = delegate;
  setDelegate(delegate);
}

QImage TokenField::tokenImage(TokenAttachmentCell& cell) {
  const QSize size = cell.cellSizeForBounds({}).toSize().expandedTo(QSize(1, 1));
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  QPainter* outer = detail::swapCurrentPainter(&painter);
  cell.drawWithFrame(QRectF(QPointF(), QSizeF(size)), this);
  detail::swapCurrentPainter(outer);
  return image;
}

basis::AttributedString TokenField::tokenText(const std::shared_ptr<TokenAttachmentCell>& cell,
                                              long long id) {
  basis::AttributedString::Attributes attributes;
  attributes.insert(attributed::kAttachmentAttribute,
                    attributed::attachmentValue(tokenImage(*cell)));
  attributes.insert(kTokenAttribute, basis::Value(id));
  attributes.insert(attributed::kFontAttribute, attributed::fontValue(font()));
  // Lines break between any two tokens (each is one character).
  basis::Value::Dictionary style =
      attributed::paragraphStyleValue(attributed::ParagraphStyle{alignment()})
          .toDictionary()
          .value_or(basis::Value::Dictionary());
  style.insert(QStringLiteral("lineBreakMode"), QStringLiteral("charWrapping"));
  attributes.insert(attributed::kParagraphStyleAttribute, basis::Value(style));
  return basis::AttributedString(QString(QChar(attributed::kAttachmentCharacter)), attributes);
}

basis::AttributedString TokenField::tokenText(const QVariant& object) {
  auto cell = std::make_shared<TokenAttachmentCell>();
  cell->setFont(font());
  cell->setRepresentedObject(object);
  cell->setStringValue(tokenDelegate_
                           ? tokenDelegate_->displayStringForRepresentedObject(*this, object)
                           : object.toString());
  cell = setUpTokenAttachmentCell(std::move(cell), object);
  cell->setControlView(this);
  const long long id = nextId_++;
  cells_[id] = cell;
  return tokenText(cell, id);
}

std::shared_ptr<TokenAttachmentCell> TokenField::setUpTokenAttachmentCell(
    std::shared_ptr<TokenAttachmentCell> cell, const QVariant& object) {
  if (tokenDelegate_) {
    if (auto replaced = tokenDelegate_->setUpTokenAttachmentCell(*this, cell, object))
      return replaced;
  }
  return cell;
}

std::shared_ptr<TokenAttachmentCell> TokenField::cellOf(const basis::AttributedString& text,
                                                        qsizetype index) const {
  if (text.string()[index] != QChar(attributed::kAttachmentCharacter)) return nullptr;
  const auto id = text.attribute(kTokenAttribute, index).toInt64();
  if (!id) return nullptr;
  const auto found = cells_.find(*id);
  return found == cells_.end() ? nullptr : found->second;
}

QVariantList TokenField::objectValues() const {
  const basis::AttributedString text = attributedStringValue();
  QVariantList objects;
  QString loose;
  const auto flush = [&] {
    if (!loose.trimmed().isEmpty()) objects.append(loose.trimmed());
    loose.clear();
  };
  for (qsizetype i = 0; i < text.length(); ++i) {
    if (const auto cell = cellOf(text, i)) {
      flush();
      objects.append(cell->representedObject());
    } else if (tokenizing_.contains(text.string()[i])) {
      flush();
    } else {
      loose += text.string()[i];
    }
  }
  flush();
  return objects;
}

void TokenField::setObjectValues(const QVariantList& objects) {
  cells_.clear();
  basis::AttributedString text;
  for (const QVariant& object : objects) text.append(tokenText(object));
  setAttributedStringValue(text);
}

std::vector<std::shared_ptr<TokenAttachmentCell>> TokenField::tokenCells() const {
  const basis::AttributedString text = attributedStringValue();
  std::vector<std::shared_ptr<TokenAttachmentCell>> cells;
  for (qsizetype i = 0; i < text.length(); ++i)
    if (auto cell = cellOf(text, i)) cells.push_back(std::move(cell));
  return cells;
}

void TokenField::refreshTokens() {
  basis::AttributedString text = attributedStringValue();
  for (qsizetype i = 0; i < text.length(); ++i)
    if (const auto cell = cellOf(text, i))
      text.replaceCharacters({i, 1},
                             tokenText(cell, *text.attribute(kTokenAttribute, i).toInt64()));
  if (TextView* editor = currentEditor()) {
    const basis::TextRange selection = editor->selectedRange();
    editor->setAttributedString(text);
    editor->setSelectedRange(selection);
  } else {
    cell()->setAttributedStringValue(text);
  }
  setNeedsDisplay();
}

basis::AttributedString TokenField::tokenized(const basis::AttributedString& text, bool all,
                                              qsizetype& position) {
  basis::AttributedString result;
  qsizetype looseStart = -1;
  qsizetype tokensBefore = 0;
  qsizetype newPosition = position;
  const auto flush = [&](qsizetype end, bool separator) {
    // The loose text [looseStart, end) becomes tokens; a separator after it goes too.
    const qsizetype consumed = end - looseStart + (separator ? 1 : 0);
    const QString typed = text.string().mid(looseStart, end - looseStart).trimmed();
    basis::AttributedString tokens;
    if (!typed.isEmpty()) {
      QVariantList objects{tokenDelegate_
                               ? tokenDelegate_->representedObjectForEditingString(*this, typed)
                               : QVariant(typed)};
      if (tokenDelegate_) objects = tokenDelegate_->shouldAddObjects(*this, objects, tokensBefore);
      for (const QVariant& object : objects) tokens.append(tokenText(object));
    }
    tokensBefore += tokens.length();
    if (position >= end + (separator ? 1 : 0))
      newPosition += tokens.length() - consumed;
    else if (position > looseStart)
      newPosition = result.length() + tokens.length();
    result.append(tokens);
    looseStart = -1;
  };
  for (qsizetype i = 0; i < text.length(); ++i) {
    const QChar c = text.string()[i];
    if (cellOf(text, i)) {
      if (looseStart >= 0) {
        if (all) {
          flush(i, false);
        } else {
          result.append(text.substring({looseStart, i - looseStart}));
          looseStart = -1;
        }
      }
      result.append(text.substring({i, 1}));
      ++tokensBefore;
      continue;
    }
    if (tokenizing_.contains(c)) {
      if (looseStart < 0) looseStart = i;
      flush(i, true);
      continue;
    }
    if (looseStart < 0) looseStart = i;
  }
  if (looseStart >= 0) {
    if (all)
      flush(text.length(), false);
    else
      result.append(text.substring({looseStart, text.length() - looseStart}));
  }
  position = std::clamp<qsizetype>(newPosition, 0, result.length());
  return result;
}

void TokenField::textDidChange(TextView& editor) {
  if (!tokenizing) {
    const QString typed = editor.string();
    bool separator = false;
    for (qsizetype i = 0; i < typed.size() && !separator; ++i)
      separator = tokenizing_.contains(typed[i]) && !cellOf(editor.attributedString(), i);
    if (separator) {
      tokenizing = true;
      qsizetype caret = editor.selectedRange().location;
      const basis::AttributedString text = tokenized(editor.attributedString(), false, caret);
      editor.setAttributedString(text);
      editor.setSelectedRange({caret, 0});
      tokenizing = false;
    }
  }
  TextField::textDidChange(editor);
}

void TokenField::textDidEndEditing(TextView& editor, int movement) {
  qsizetype caret = editor.selectedRange().location;
  const basis::AttributedString text = tokenized(editor.attributedString(), true, caret);
  if (text != editor.attributedString()) editor.setAttributedString(text);
  TextField::textDidEndEditing(editor, movement);
}

} // namespace ui
