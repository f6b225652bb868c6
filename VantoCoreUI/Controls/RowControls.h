#pragma once
// Small controls of the application's windows:
//
// - TriStateCheckboxCell / TriStateCheckbox: a checkbox for table rows that cycles off,
//   on and mixed (Command reaches mixed, or off from mixed), drawn with the shared
//   checkbox image in the selected-text colour while its row is selected.
// - StyledTextFieldCell: a text cell that draws its text in the selected-text colour
//   while its row (or, outside a table, the cell itself) is selected.
// - InboxTableView: a table whose delegate may take keys before the table does.
// - InputInterceptingTextField: a field whose delegate may swallow typed text.
// - LinkButton: a button that shows the pointing hand.
// - RolloverButton: shows its alternate image while the pointer is over it.
//
// Main thread only.

#include "VantoCoreUI/Controls/FormTextFields.h"

#include "ui/controls/Cell.h"
#include "ui/controls/Control.h"
#include "ui/events/Cursor.h"
#include "ui/tables/TableView.h"

#include <memory>

namespace ui {
class Image;
}

namespace zentact {

// The colour text and check marks take in a selected row.
QColor selectedMenuItemTextColor();

class TriStateCheckboxCell : public ui::ButtonCell {
public:
  std::unique_ptr<ui::Cell> clone() const override {
    return std::make_unique<TriStateCheckboxCell>(*this);
  }
  bool allowsMixedState() const { return true; }
  // From the state (0 off, 1 on, -1 mixed) and whether Command is held.
  static int nextState(int state, bool commandHeld);
  // The row view holding the control (its superview's superview), if any.
  ui::TableRowView* rowView() const;
  bool isSelected() const;
  bool ignoreSelection() const { return ignoreSelection_; }
  void setIgnoreSelection(bool ignore) { ignoreSelection_ = ignore; }
  double insetSize() const { return insetSize_; }
  void setInsetSize(double inset) { insetSize_ = inset; }
  QColor backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const QColor& color) { backgroundColor_ = color; }
  // The colour the box is drawn in: the selected-text colour in a selected row, else
  // the cell's background colour.
  QColor drawingColor() const;
  void drawWithFrame(const QRectF& frame, ui::View* controlView = nullptr) override;

private:
  bool ignoreSelection_ = false;
  double insetSize_ = 0;
  QColor backgroundColor_;
};

class TriStateCheckbox : public ui::Button {
public:
  explicit TriStateCheckbox(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("TriStateCheckbox"); }
  TriStateCheckboxCell& checkboxCell() { return cell_; }
  State nextState() const override;
  // The bounds, cut to what its scroll view shows.
  QRectF visibleBounds() const;
  void draw(const QRectF& dirtyRect) override;
  // The check-mark cursor over the visible bounds while enabled and shown.
  void resetCursorRects() override;

  // A new image of the same size holding the image's bitmaps at the scales 1 to 4; a
  // drawing picks the bitmap of the painter's scale (the largest for larger scales).
  static std::shared_ptr<ui::Image> multiresolutionImageFromPDF(const ui::Image& image);
  // Made once from the image named "checkmark_cursor" (a drawn check mark when the
  // application has none), hot spot (7, 11).
  static ui::Cursor checkmarkCursor();

private:
  TriStateCheckboxCell cell_;
};

class StyledTextFieldCell : public ui::TextFieldCell {
public:
  std::unique_ptr<ui::Cell> clone() const override {
    return std::make_unique<StyledTextFieldCell>(*this);
  }
  bool ignoreSelection() const { return ignoreSelection_; }
  void setIgnoreSelection(bool ignore) { ignoreSelection_ = ignore; }
  ui::TableRowView* rowView() const;
  bool isSelected() const;
  // While selected: the text with its first character's attributes over all of it,
  // coloured for the selection.
  basis::AttributedString displayedAttributedString() const;
  void drawInteriorWithFrame(const QRectF& frame, ui::View* controlView = nullptr) override;

private:
  bool ignoreSelection_ = false;
};

class InboxTableView;

class InboxTableViewDelegate : public ui::TableViewDelegate {
public:
  // True consumes the key.
  virtual bool handleKey(InboxTableView& table, QChar key, unsigned modifierFlags) = 0;
};

class InboxTableView : public ui::TableView {
public:
  using TableView::TableView;
  QString className() const override { return QStringLiteral("InboxTableView"); }
  // The first unit of the characters ignoring modifiers, lower-cased; 0 without one.
  static QChar firstCharacterOfEvent(const ui::Event& event);
  void keyDown(const ui::Event& event) override;
};

class InputInterceptingTextField;

class InputInterceptingTextFieldDelegate : public ui::TextFieldDelegate {
public:
  // True when the delegate took the typed text (which then does not go in).
  virtual bool handleInsert(InputInterceptingTextField& field, const QString& text) = 0;
};

class InputInterceptingTextField : public AutoSelectTextField {
public:
  using AutoSelectTextField::AutoSelectTextField;
  QString className() const override { return QStringLiteral("InputInterceptingTextField"); }
  bool shouldChangeTextInRange(ui::TextView& editor, basis::TextRange range,
                               const std::optional<QString>& replacement) override;
};

class LinkButton : public ui::Button {
public:
  using Button::Button;
  QString className() const override { return QStringLiteral("LinkButton"); }
  void resetCursorRects() override;
};

class RolloverButton : public ui::Button {
public:
  explicit RolloverButton(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("RolloverButton"); }
  bool isMouseOver() const { return mouseOver_; }
  void mouseEntered(const ui::Event& event);
  void mouseExited(const ui::Event& event);
  void setHidden(bool hidden) override;
  void draw(const QRectF& dirtyRect) override;

private:
  bool mouseOver_ = false;
};

} // namespace zentact
