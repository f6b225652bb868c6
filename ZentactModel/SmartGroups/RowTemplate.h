#pragma once
// The rows of the smart-group predicate editor, as plain models: each row template
// holds the state of its controls (pop-ups, date pickers, text fields) and turns a
// stored comparison predicate into that state (setPredicate) and back
// (predicateWithSubpredicates). The interface layer draws the controls and writes the
// user's choices into these models; the model never draws.
//
// RowTemplate is the editor's plain row: a pop-up of left key paths, a pop-up of
// operators and one right-hand view, configured by the editor's description. The
// templates of DateRowTemplates.h and OtherRowTemplates.h add controls and wording.
//
// Threads: interface objects; the main thread.

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"
#include "basis/time/TimeZone.h"
#include "basis/values/Value.h"
#include "predicate/Predicate.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zentact {

// What controls share for drawing; copied when a template makes a control like another.
struct ControlStyle {
  QRectF frame;
  int controlSize = 0;
  QString font;
  bool drawsBackground = true;
  std::optional<QColor> backgroundColor;
  std::optional<QColor> textColor;
  // The control's delegate, as the interface layer set it (not owned).
  std::weak_ptr<void> delegate;
};

class PopUpButtonModel {
public:
  // A separator is an item without a title.
  struct Item {
    std::optional<QString> title;
    bool isSeparator() const { return !title; }
  };
  // A pop-up (not pull-down) button with these titles and a zero frame.
  explicit PopUpButtonModel(const QStringList& titles = {});

  QList<Item> items;
  int selectedIndex = 0;
  bool pullsDown = false;
  ControlStyle style;

  qsizetype numberOfItems() const { return items.size(); }
  void setTitle(qsizetype index, const QString& title);
  void appendSeparator() { items.append(Item{}); }
  // The selection stays on the item it was on.
  void insertSeparator(qsizetype index) {
    items.insert(index, Item{});
    if (selectedIndex >= index) ++selectedIndex;
  }
  // Between item indices and entry indices (items that are not separators); -1 for
  // none.
  qsizetype entryIndexOfItem(qsizetype index) const;
  qsizetype itemIndexOfEntry(qsizetype entry) const;
  // Selects the item when the index is inside the list; otherwise nothing changes.
  void selectItemAtIndex(qsizetype index);
};

class DatePickerModel {
public:
  enum class Elements { yearMonthDay, hourMinute, yearMonthDayHourMinute };
  basis::Date dateValue{0};
  std::optional<basis::Date> minDate, maxDate;
  Elements elements = Elements::yearMonthDay;
  int datePickerStyle = 0;
  int datePickerMode = 0;
  std::optional<basis::Calendar> calendar;
  std::optional<QString> locale;
  std::optional<basis::TimeZone> timeZone;
  ControlStyle style;

  // Every setting of the other picker, in the order the row templates copy them.
  void copySettingsFrom(const DatePickerModel& other);
};

class TextFieldModel {
public:
  basis::Value objectValue;
  ControlStyle style;
};

// One view of a row, in order.
struct RowView {
  std::shared_ptr<PopUpButtonModel> popUp;
  std::shared_ptr<DatePickerModel> datePicker;
  std::shared_ptr<TextFieldModel> textField;
  bool operator==(const RowView&) const = default;
};

class RowTemplate {
public:
  enum class RightView { textField, datePicker };
  struct Configuration {
    QStringList leftKeyPaths;
    QList<predicate::Operator> operators;
    RightView rightView = RightView::textField;
    predicate::Modifier modifier = predicate::Modifier::Direct;
    predicate::Options options = 0;
  };
  explicit RowTemplate(Configuration configuration);
  virtual ~RowTemplate() = default;

  const Configuration& configuration() const { return configuration_; }
  virtual QList<RowView> templateViews();
  // Shows a stored row; a predicate the row cannot show leaves it as it was.
  virtual void setPredicate(const predicate::PredicatePtr& predicate);
  // The row as a comparison predicate: the selected key path and operator, the
  // right-hand view's value as the constant.
  virtual predicate::PredicatePtr predicateWithSubpredicates(
      const QList<predicate::PredicatePtr>& subpredicates = {});
  // 1.0 when the row can show the predicate (its key path and operator are offered).
  virtual double matchForPredicate(const predicate::PredicatePtr& predicate);

protected:
  // The platform row's behaviour, for the templates that refine it.
  QList<RowView> baseTemplateViews() const;
  void baseSetPredicate(const predicate::PredicatePtr& predicate);
  predicate::PredicatePtr basePredicate() const;
  double baseMatchForPredicate(const predicate::PredicatePtr& predicate) const;

  // The operator pop-up (the second view).
  PopUpButtonModel& operatorPopUp() { return *operatorPopUp_; }
  // The base row's last view.
  RowView lastBaseView() const { return baseTemplateViews().last(); }

  Configuration configuration_;
  std::shared_ptr<PopUpButtonModel> leftPopUp_;
  std::shared_ptr<PopUpButtonModel> operatorPopUp_;
  std::shared_ptr<TextFieldModel> rightField_;
  std::shared_ptr<DatePickerModel> rightPicker_;
};

// A comparison predicate, or null for any other predicate.
std::shared_ptr<const predicate::ComparisonPredicate> asComparison(
    const predicate::PredicatePtr& p);
// left <operator> constant, with no modifier and no options.
predicate::PredicatePtr directComparison(const predicate::ExpressionPtr& left,
                                         predicate::Operator op, const basis::KeyValue& constant);

} // namespace zentact
