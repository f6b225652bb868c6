#include "ui/tables/Cells.h"

#include "ui/view/ViewHost.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace ui {

namespace {
constexpr double kCheckBoxSide = 18;
const QString kCellIdentifierPrefix = QStringLiteral("CellBasedColumn.");
} // namespace

QColor TextFieldCell::effectiveTextColor() const {
  if (!isEnabled()) return QColor(Qt::gray);
  if (isHighlighted() && backgroundStyle() == BackgroundStyle::emphasized)
    return QApplication::palette().highlightedText().color();
  return textColor_;
}

void TextFieldCell::drawWithFrame(const QRectF& frame) {
  QPainter* painter = currentPainter();
  if (!painter) return;
  if (drawsBackground_) painter->fillRect(frame, background_);
  painter->save();
  painter->setFont(font_);
  painter->setPen(effectiveTextColor());
  const QString text =
      QFontMetricsF(font_).elidedText(stringValue(), Qt::ElideRight, frame.width());
  painter->drawText(frame, Qt::AlignVCenter | Qt::AlignLeft, text);
  painter->restore();
}

QSizeF TextFieldCell::cellSize() const {
  const QFontMetricsF metrics(font_);
  return {std::ceil(metrics.horizontalAdvance(stringValue())), std::ceil(metrics.height())};
}

void ImageCell::drawWithFrame(const QRectF& frame) {
  QPainter* painter = currentPainter();
  const QImage image = objectValue().value<QImage>();
  if (!painter || image.isNull()) return;
  QSizeF size = image.size();
  if (size.width() > frame.width() || size.height() > frame.height())
    size.scale(frame.size(), Qt::KeepAspectRatio);
  QRectF target(QPointF(), size);
  target.moveCenter(frame.center());
  painter->drawImage(target, image);
}

QSizeF ImageCell::cellSize() const {
  return objectValue().value<QImage>().size();
}

void ButtonCell::drawWithFrame(const QRectF& frame) {
  QPainter* painter = currentPainter();
  if (!painter) return;
  QStyleOptionButton option;
  option.rect = frame.toRect();
  option.text = title_;
  option.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
  option.state |= state() == 1    ? QStyle::State_On
                  : state() == -1 ? QStyle::State_NoChange
                                  : QStyle::State_Off;
  QApplication::style()->drawControl(QStyle::CE_CheckBox, &option, painter);
}

QSizeF ButtonCell::cellSize() const {
  return {kCheckBoxSide + QFontMetricsF(QApplication::font()).horizontalAdvance(title_),
          kCheckBoxSide};
}

void CellView::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  const auto* row = dynamic_cast<const TableRowView*>(superview());
  const bool selected = row && row->isSelected();
  cell_->setHighlighted(selected);
  cell_->setBackgroundStyle(selected ? BackgroundStyle::emphasized : BackgroundStyle::normal);
  cell_->setObjectValue(objectValue());
  cell_->drawWithFrame(bounds());
}

void CellBasedTableSource::setPrototypeCell(const QString& columnIdentifier,
                                            std::unique_ptr<Cell> cell) {
  prototypes_[columnIdentifier] = std::move(cell);
}

qsizetype CellBasedTableSource::numberOfRows(TableView&) {
  return count_ ? count_() : 0;
}

std::shared_ptr<View> CellBasedTableSource::viewFor(TableView& table, TableColumn* column,
                                                    qsizetype row) {
  if (!column) return nullptr;
  const QString identifier = kCellIdentifierPrefix + column->identifier();
  if (!table.hasViewFactory(identifier)) {
    const auto found = prototypes_.find(column->identifier());
    std::shared_ptr<Cell> prototype(found != prototypes_.end() ? found->second->clone()
                                                               : std::make_unique<TextFieldCell>());
    table.registerViewFactory(
        identifier, [prototype] { return std::make_shared<CellView>(prototype->clone()); });
  }
  auto view = std::static_pointer_cast<CellView>(table.makeView(identifier));
  view->setObjectValue(value_ ? value_(*column, row) : QVariant());
  view->setNeedsDisplay();
  return view;
}

} // namespace ui
