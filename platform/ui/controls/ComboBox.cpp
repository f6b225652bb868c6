#include "ui/controls/ComboBox.h"

#include "ui/menus/Menu.h"
#include "ui/view/ViewHost.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>

namespace ui {

namespace {
constexpr double kButtonWidth = 18;
// The choice of an item of the list, sent to the box by its menu.
const QString kChooseListItem = QStringLiteral("_comboBoxItemChosen:");
} // namespace

QString ComboBoxDataSource::completedString(ComboBox& box, const QString& prefix) {
  for (qsizetype i = 0; i < numberOfItemsInComboBox(box); ++i) {
    const QString text = objectValueForItemAtIndex(box, i).toString();
    if (text.startsWith(prefix, Qt::CaseInsensitive)) return text;
  }
  return {};
}

qsizetype ComboBoxDataSource::indexOfItemWithStringValue(ComboBox& box, const QString& text) {
  for (qsizetype i = 0; i < numberOfItemsInComboBox(box); ++i)
    if (objectValueForItemAtIndex(box, i).toString() == text) return i;
  return -1;
}

// --- ComboBoxCell

QRectF ComboBoxCell::buttonRectForBounds(const QRectF& bounds) const {
  return {bounds.right() - kButtonWidth, bounds.top(), kButtonWidth, bounds.height()};
}

QRectF ComboBoxCell::drawingRectForBounds(const QRectF& bounds) const {
  return TextFieldCell::drawingRectForBounds(bounds).adjusted(0, 0, -kButtonWidth, 0);
}

void ComboBoxCell::drawWithFrame(const QRectF& frame, View* controlView) {
  TextFieldCell::drawWithFrame(frame.adjusted(0, 0, -kButtonWidth, 0), controlView);
  QPainter* painter = currentPainter();
  if (!painter) return;
  QStyleOptionButton button;
  button.rect = buttonRectForBounds(frame).toRect();
  button.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
  QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &button, painter);
  QStyleOption arrow;
  arrow.rect = button.rect.adjusted(4, 4, -4, -4);
  arrow.state = button.state;
  QApplication::style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter);
}

// --- ComboBox

ComboBox::ComboBox(const QRectF& frame) : TextField(frame, std::make_unique<ComboBoxCell>()) {
  setUsesSingleLineMode(true);
  setLineBreakMode(LineBreakMode::clipping);
  cell()->setScrollable(true);
}

void ComboBox::setComboDelegate(ComboBoxDelegate* delegate) {
  comboDelegate_ = delegate;
  setDelegate(delegate);
}

void ComboBox::addItemWithObjectValue(const QVariant& value) {
  items_.append(value);
}

void ComboBox::addItemsWithObjectValues(const QVariantList& values) {
  items_.append(values);
}

void ComboBox::insertItemWithObjectValue(const QVariant& value, qsizetype index) {
  items_.insert(std::clamp<qsizetype>(index, 0, items_.size()), value);
  if (selected_ >= index) ++selected_;
}

void ComboBox::removeItemAtIndex(qsizetype index) {
  if (index < 0 || index >= items_.size()) return;
  items_.removeAt(index);
  if (selected_ == index)
    selected_ = -1;
  else if (selected_ > index)
    --selected_;
}

void ComboBox::removeItemWithObjectValue(const QVariant& value) {
  removeItemAtIndex(items_.indexOf(value));
}

void ComboBox::removeAllItems() {
  items_.clear();
  selected_ = -1;
}

qsizetype ComboBox::numberOfItems() const {
  if (!usesDataSource_) return items_.size();
  return dataSource_ ? dataSource_->numberOfItemsInComboBox(const_cast<ComboBox&>(*this)) : 0;
}

QVariant ComboBox::itemObjectValueAtIndex(qsizetype index) const {
  if (index < 0 || index >= numberOfItems()) return {};
  if (!usesDataSource_) return items_[index];
  return dataSource_->objectValueForItemAtIndex(const_cast<ComboBox&>(*this), index);
}

QString ComboBox::textOf(qsizetype index) const {
  return itemObjectValueAtIndex(index).toString();
}

qsizetype ComboBox::indexOfItemWithObjectValue(const QVariant& value) const {
  for (qsizetype i = 0; i < numberOfItems(); ++i)
    if (itemObjectValueAtIndex(i) == value) return i;
  return -1;
}

void ComboBox::reloadData() {
  if (selected_ >= numberOfItems()) selected_ = -1;
}

void ComboBox::selectItemAtIndex(qsizetype index) {
  if (index < 0 || index >= numberOfItems()) index = -1;
  const bool changed = index != selected_;
  selected_ = index;
  if (index >= 0) setObjectValue(itemObjectValueAtIndex(index));
  if (changed && comboDelegate_) comboDelegate_->comboBoxSelectionDidChange(*this);
}

void ComboBox::selectItemWithObjectValue(const QVariant& value) {
  selectItemAtIndex(indexOfItemWithObjectValue(value));
}

void ComboBox::deselectItemAtIndex(qsizetype index) {
  if (index == selected_ && index >= 0) selectItemAtIndex(-1);
}

const ActionTable& ComboBox::actionTable() const {
  static const ActionTable table(&TextField::actionTable(),
                                 {{kChooseListItem, ui::action(&ComboBox::itemChosen)}});
  return table;
}

bool ComboBox::popUpList() {
  if (!isEnabled()) return false;
  Menu menu;
  for (qsizetype i = 0; i < numberOfItems(); ++i) {
    MenuItem* item = menu.addItem(textOf(i), kChooseListItem, QString());
    item->setTarget(this);
    item->setTag(static_cast<int>(i));
    if (i == selected_) item->setState(MenuItem::State::on);
  }
  if (comboDelegate_) comboDelegate_->comboBoxWillPopUp(*this);
  const bool chosen = menu.popUp(QPointF(0, bounds().bottom()), this);
  if (comboDelegate_) comboDelegate_->comboBoxWillDismiss(*this);
  return chosen;
}

void ComboBox::itemChosen(const ActionSender& sender) {
  auto* const* item = std::any_cast<MenuItem*>(&sender);
  if (!item) return;
  selectItemAtIndex((*item)->tag());
  sendAction();
}

void ComboBox::mouseDown(const Event& event) {
  const QPointF point = convertPointFrom(event.locationInWindow, nullptr);
  if (static_cast<ComboBoxCell*>(cell())->buttonRectForBounds(bounds()).contains(point)) {
    popUpList();
    return;
  }
  TextField::mouseDown(event);
}

void ComboBox::textDidChange(TextView& editor) {
  const QString typed = editor.string();
  const bool grew = typed.size() > lastLength_;
  lastLength_ = typed.size();
  const basis::TextRange caret = editor.selectedRange();
  if (completes_ && grew && caret.length == 0 && caret.location == typed.size() &&
      !typed.isEmpty()) {
    QString completion;
    if (usesDataSource_ && dataSource_) {
      completion = dataSource_->completedString(*this, typed);
    } else {
      for (qsizetype i = 0; i < numberOfItems() && completion.isEmpty(); ++i)
        if (textOf(i).startsWith(typed, Qt::CaseInsensitive)) completion = textOf(i);
    }
    if (completion.size() > typed.size() && completion.startsWith(typed, Qt::CaseInsensitive)) {
      // The typed letters stay as typed; the rest comes from the item, selected.
      editor.setString(typed + completion.mid(typed.size()));
      editor.setSelectedRange({typed.size(), completion.size() - typed.size()});
    }
  }
  TextField::textDidChange(editor);
}

void ComboBox::textDidEndEditing(TextView& editor, int movement) {
  lastLength_ = 0;
  TextField::textDidEndEditing(editor, movement);
  const QString text = stringValue();
  qsizetype index = -1;
  if (usesDataSource_ && dataSource_) {
    index = dataSource_->indexOfItemWithStringValue(*this, text);
  } else {
    for (qsizetype i = 0; i < numberOfItems() && index < 0; ++i)
      if (textOf(i) == text) index = i;
  }
  if (index != selected_) {
    selected_ = index;
    if (comboDelegate_) comboDelegate_->comboBoxSelectionDidChange(*this);
  }
}

} // namespace ui
