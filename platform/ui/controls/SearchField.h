#pragma once
// ui::SearchField: a text field for a search string, with a magnifier at its leading
// end and a cancel button at its trailing end while it holds text. The cancel button
// and Escape clear the field and send the action.
//
// When the action goes out: with sendsWholeSearchString, only on Return (or the
// cancel); else with sendsSearchStringImmediately, at every change; else a short pause
// (kSearchDelay) after the last change, on the main queue. The delegate hears when a
// search starts (the text stops being empty) and ends (it becomes empty).
//
// Threads: main thread only.

#include "ui/controls/TextField.h"

#include "basis/dispatch/DispatchWorkItem.h"

namespace ui {

class SearchField;

class SearchFieldDelegate : public TextFieldDelegate {
public:
  virtual void searchFieldDidStartSearching(SearchField& field) { (void)field; }
  virtual void searchFieldDidEndSearching(SearchField& field) { (void)field; }
};

// Leaves room for the magnifier and the cancel button beside the text.
class SearchFieldCell : public TextFieldCell {
public:
  std::unique_ptr<Cell> clone() const override { return std::make_unique<SearchFieldCell>(*this); }
  QRectF searchButtonRectForBounds(const QRectF& bounds) const;
  QRectF cancelButtonRectForBounds(const QRectF& bounds) const;
  QRectF drawingRectForBounds(const QRectF& bounds) const override;
  void drawWithFrame(const QRectF& frame, View* controlView = nullptr) override;
};

class SearchField : public TextField {
public:
  // Seconds after the last change before the action goes out.
  static constexpr double kSearchDelay = 0.3;

  explicit SearchField(const QRectF& frame = QRectF());
  ~SearchField() override;
  QString className() const override { return QStringLiteral("NSSearchField"); }

  SearchFieldCell* searchCell() const { return static_cast<SearchFieldCell*>(cell()); }
  bool sendsWholeSearchString() const { return sendsWhole_; }
  void setSendsWholeSearchString(bool whole) { sendsWhole_ = whole; }
  bool sendsSearchStringImmediately() const { return immediately_; }
  void setSendsSearchStringImmediately(bool immediately) { immediately_ = immediately; }
  SearchFieldDelegate* searchDelegate() const { return searchDelegate_; }
  // Also the field's delegate.
  void setSearchDelegate(SearchFieldDelegate* delegate);
  void setStringValue(const QString& text) override;

  // Empties the field (and its editor) and sends the action.
  void cancelSearch();

  void mouseDown(const Event& event) override;
  void keyDown(const Event& event) override;
  void textDidChange(TextView& editor) override;
  // Return sends the action at once, so a pending one is dropped.
  void textDidEndEditing(TextView& editor, int movement) override;

private:
  // Tells the delegate when the search starts or ends.
  void searchingMayHaveChanged();
  basis::WorkItemPtr pending_;
  SearchFieldDelegate* searchDelegate_ = nullptr;
  bool sendsWhole_ = false;
  bool immediately_ = false;
  bool searching_ = false;
};

} // namespace ui
