#pragma once
// Cells: lightweight drawers of one value, for cell-based tables. A cell has an object
// value, a highlight (the row is selected) and a background style that tells it whether
// it sits on an emphasized selection (light text) or the normal background.
//
// CellBasedTableSource puts cell-based data onto a view-based table: per column a
// prototype cell, per (column, row) an object value, each shown by a view drawing a copy
// of the prototype.
//
// Threads: main thread only.

#include "ui/tables/TableView.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <functional>
#include <memory>

namespace ui {

enum class BackgroundStyle { normal, emphasized };

class Cell {
public:
  virtual ~Cell() = default;
  virtual std::unique_ptr<Cell> clone() const = 0;
  QVariant objectValue() const { return value_; }
  void setObjectValue(const QVariant& value) { value_ = value; }
  QString stringValue() const { return value_.toString(); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  BackgroundStyle backgroundStyle() const { return style_; }
  void setBackgroundStyle(BackgroundStyle style) { style_ = style; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // Draws into the current painter within the frame (top-down coordinates).
  virtual void drawWithFrame(const QRectF& frame) = 0;
  virtual QSizeF cellSize() const = 0;

private:
  QVariant value_;
  bool highlighted_ = false;
  bool enabled_ = true;
  BackgroundStyle style_ = BackgroundStyle::normal;
};

class TextFieldCell : public Cell {
public:
  std::unique_ptr<Cell> clone() const override { return std::make_unique<TextFieldCell>(*this); }
  QColor textColor() const { return textColor_; }
  void setTextColor(const QColor& color) { textColor_ = color; }
  QFont font() const { return font_; }
  void setFont(const QFont& font) { font_ = font; }
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws) { drawsBackground_ = draws; }
  QColor backgroundColor() const { return background_; }
  void setBackgroundColor(const QColor& color) { background_ = color; }
  // The colour the text is drawn in: light on an emphasized background.
  QColor effectiveTextColor() const;
  void drawWithFrame(const QRectF& frame) override;
  QSizeF cellSize() const override;

private:
  QColor textColor_{Qt::black};
  QColor background_{Qt::white};
  QFont font_;
  bool drawsBackground_ = false;
};

class ImageCell : public Cell {
public:
  std::unique_ptr<Cell> clone() const override { return std::make_unique<ImageCell>(*this); }
  // The object value is a QImage; it is drawn scaled down proportionally to fit.
  void drawWithFrame(const QRectF& frame) override;
  QSizeF cellSize() const override;
};

// A check box: the object value is its state (0 off, 1 on, -1 mixed).
class ButtonCell : public Cell {
public:
  std::unique_ptr<Cell> clone() const override { return std::make_unique<ButtonCell>(*this); }
  QString title() const { return title_; }
  void setTitle(const QString& title) { title_ = title; }
  int state() const { return objectValue().toInt(); }
  void drawWithFrame(const QRectF& frame) override;
  QSizeF cellSize() const override;

private:
  QString title_;
};

// A view showing one cell; its highlight follows its row's selection.
class CellView : public TableCellView {
public:
  explicit CellView(std::unique_ptr<Cell> cell) : cell_(std::move(cell)) {}
  bool isFlipped() const override { return true; }
  Cell& cell() const { return *cell_; }
  void draw(const QRectF& dirtyRect) override;

private:
  std::unique_ptr<Cell> cell_;
};

class CellBasedTableSource : public TableViewDataSource {
public:
  using Count = std::function<qsizetype()>;
  using ObjectValue = std::function<QVariant(TableColumn& column, qsizetype row)>;
  CellBasedTableSource(Count count, ObjectValue value)
      : count_(std::move(count)), value_(std::move(value)) {}
  // The cell a column's values are drawn with (a text cell when none is set); set it
  // before the table first shows the column.
  void setPrototypeCell(const QString& columnIdentifier, std::unique_ptr<Cell> cell);

  qsizetype numberOfRows(TableView& table) override;
  std::shared_ptr<View> viewFor(TableView& table, TableColumn* column, qsizetype row) override;

private:
  Count count_;
  ObjectValue value_;
  std::map<QString, std::unique_ptr<Cell>> prototypes_;
};

} // namespace ui
