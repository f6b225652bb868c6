#pragma once
// ui::ComboBox: a text field with a list of values to choose from. The list is the
// box's own items, or a data source's when usesDataSource is set. The button at the
// trailing end pops the list up as a menu; a chosen item becomes the selection and the
// field's value, and the action goes out. With completes set, typing at the end of the
// text completes it with the first item that starts with it (ignoring case), the added
// part selected so that typing on replaces it.
//
// Threads: main thread only.

#include "ui/controls/TextField.h"

namespace ui {

class ComboBox;

class ComboBoxDataSource {
public:
  virtual ~ComboBoxDataSource() = default;
  virtual qsizetype numberOfItemsInComboBox(ComboBox& box) = 0;
  virtual QVariant objectValueForItemAtIndex(ComboBox& box, qsizetype index) = 0;
  // The completion of a typed prefix; the default is the first item that starts with it.
  virtual QString completedString(ComboBox& box, const QString& prefix);
  // The item whose text is the string; -1 for none.
  virtual qsizetype indexOfItemWithStringValue(ComboBox& box, const QString& text);
};

class ComboBoxDelegate : public TextFieldDelegate {
public:
  virtual void comboBoxWillPopUp(ComboBox& box) { (void)box; }
  virtual void comboBoxWillDismiss(ComboBox& box) { (void)box; }
  virtual void comboBoxSelectionDidChange(ComboBox& box) { (void)box; }
};

// Leaves room for the button beside the text and draws it.
class ComboBoxCell : public TextFieldCell {
public:
  std::unique_ptr<Cell> clone() const override { return std::make_unique<ComboBoxCell>(*this); }
  QRectF buttonRectForBounds(const QRectF& bounds) const;
  QRectF drawingRectForBounds(const QRectF& bounds) const override;
  void drawWithFrame(const QRectF& frame, View* controlView = nullptr) override;
};

class ComboBox : public TextField {
public:
  explicit ComboBox(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("NSComboBox"); }

  // --- items of the box itself
  void addItemWithObjectValue(const QVariant& value);
  void addItemsWithObjectValues(const QVariantList& values);
  void insertItemWithObjectValue(const QVariant& value, qsizetype index);
  void removeItemAtIndex(qsizetype index);
  void removeItemWithObjectValue(const QVariant& value);
  void removeAllItems();
  const QVariantList& objectValues() const { return items_; }

  // --- the list, from the items or the data source
  bool usesDataSource() const { return usesDataSource_; }
  void setUsesDataSource(bool uses) { usesDataSource_ = uses; }
  ComboBoxDataSource* dataSource() const { return dataSource_; }
  void setDataSource(ComboBoxDataSource* source) { dataSource_ = source; }
  qsizetype numberOfItems() const;
  // An invalid value outside the list.
  QVariant itemObjectValueAtIndex(qsizetype index) const;
  qsizetype indexOfItemWithObjectValue(const QVariant& value) const;
  // Tells the box the data source's items changed.
  void reloadData();
  void noteNumberOfItemsChanged() { reloadData(); }

  // --- selection
  qsizetype indexOfSelectedItem() const { return selected_; }
  QVariant objectValueOfSelectedItem() const { return itemObjectValueAtIndex(selected_); }
  // Selects the item and shows its text (-1, or an index outside the list, selects none).
  void selectItemAtIndex(qsizetype index);
  void selectItemWithObjectValue(const QVariant& value);
  void deselectItemAtIndex(qsizetype index);

  bool completes() const { return completes_; }
  void setCompletes(bool completes) { completes_ = completes; }
  int numberOfVisibleItems() const { return visibleItems_; }
  void setNumberOfVisibleItems(int count) { visibleItems_ = std::max(1, count); }
  ComboBoxDelegate* comboDelegate() const { return comboDelegate_; }
  // Also the field's delegate.
  void setComboDelegate(ComboBoxDelegate* delegate);

  // Shows the list under the box; answers whether an item was chosen.
  bool popUpList();

  void mouseDown(const Event& event) override;
  void textDidChange(TextView& editor) override;
  void textDidEndEditing(TextView& editor, int movement) override;
  const ActionTable& actionTable() const override;

private:
  void itemChosen(const ActionSender& sender);
  QString textOf(qsizetype index) const;
  QVariantList items_;
  ComboBoxDataSource* dataSource_ = nullptr;
  ComboBoxDelegate* comboDelegate_ = nullptr;
  bool usesDataSource_ = false;
  bool completes_ = false;
  int visibleItems_ = 5;
  qsizetype selected_ = -1;
  // The length of the text at the last change: completion runs only as text grows.
  qsizetype lastLength_ = 0;
};

} // namespace ui
