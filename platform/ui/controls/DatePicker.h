#pragma once
// ui::DatePicker: a date (and time) shown as fields, in the order and form the locale
// gives the chosen elements, with a stepper beside them (textFieldAndStepper), alone
// (textField), or as a month grid (clockAndCalendar, date only). One field is selected
// at a time: the arrow keys and the stepper step it (wrapping within the next larger
// unit, as the original does), digits type it, Left, Right and Tab move between fields.
// Every change is clamped to minDate … maxDate, offered to the delegate, and sends the
// action.
//
// Threads: main thread only.

#include "ui/controls/Control.h"

#include "basis/time/Calendar.h"
#include "basis/time/Date.h"
#include "basis/time/Locale.h"
#include "basis/time/TimeZone.h"

#include <QColor>

#include <optional>

namespace ui {

class DatePicker;

class DatePickerDelegate {
public:
  virtual ~DatePickerDelegate() = default;
  // May change the proposed date (and interval, in range mode) before it is taken.
  virtual void validateProposedDateValue(DatePicker& picker, basis::Date& date, double& interval) {
    (void)picker, (void)date, (void)interval;
  }
};

class DatePicker : public Control {
public:
  enum class Style { textFieldAndStepper = 0, clockAndCalendar = 1, textField = 2 };
  enum class Mode { single = 0, range = 1 };
  // The original platform's element flags.
  enum Elements : unsigned {
    kHourMinute = 0x000c,
    kHourMinuteSecond = 0x000e,
    kTimeZone = 0x0010,
    kYearMonth = 0x00c0,
    kYearMonthDay = 0x00e0,
    kEra = 0x0100,
  };
  // One field of the text: its unit (the half-day field steps hours by 12) and where it
  // stands in the displayed text.
  struct Field {
    basis::CalendarUnit unit;
    bool halfDay = false;
    // The pattern letter the field is written with ('h' for a 12-hour clock, …).
    char16_t letter = 0;
    qsizetype start = 0;
    qsizetype length = 0;
  };

  explicit DatePicker(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("NSDatePicker"); }

  basis::Date dateValue() const { return date_; }
  void setDateValue(basis::Date date);
  double timeInterval() const { return interval_; }
  void setTimeInterval(double interval);
  std::optional<basis::Date> minDate() const { return min_; }
  void setMinDate(std::optional<basis::Date> date);
  std::optional<basis::Date> maxDate() const { return max_; }
  void setMaxDate(std::optional<basis::Date> date);

  Style datePickerStyle() const { return style_; }
  void setDatePickerStyle(Style style);
  Mode datePickerMode() const { return mode_; }
  void setDatePickerMode(Mode mode) { mode_ = mode; }
  unsigned datePickerElements() const { return elements_; }
  void setDatePickerElements(unsigned elements);
  basis::Calendar calendar() const { return calendar_; }
  void setCalendar(const basis::Calendar& calendar);
  basis::TimeZone timeZone() const { return calendar_.timeZone(); }
  void setTimeZone(const basis::TimeZone& zone);
  std::optional<basis::Locale> locale() const { return locale_; }
  void setLocale(std::optional<basis::Locale> locale);
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws) { drawsBackground_ = draws; }
  QColor backgroundColor() const { return background_; }
  void setBackgroundColor(const QColor& color) { background_ = color; }
  QColor textColor() const { return textColor_; }
  void setTextColor(const QColor& color) { textColor_ = color; }
  bool isBezeled() const { return bezeled_; }
  void setBezeled(bool bezeled) { bezeled_ = bezeled; }
  DatePickerDelegate* delegate() const { return delegate_; }
  void setDelegate(DatePickerDelegate* delegate) { delegate_ = delegate; }

  // --- the fields
  QString displayedText() const;
  const std::vector<Field>& fields() const;
  int selectedField() const;
  void selectField(int index);
  // Steps the selected field up (+1) or down (-1) and sends the action.
  void stepSelectedField(int direction);

  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  QSizeF intrinsicContentSize() const override { return cellSizeForBounds({}); }
  bool isFlipped() const override { return true; }
  bool acceptsFirstResponder() const override { return isEnabled(); }
  void keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;
  void draw(const QRectF& dirtyRect) override;
  // The stepper (text-and-stepper style) and the day cell of the month grid at a point.
  QRectF stepperRect() const;
  std::optional<basis::Date> dayAtPoint(const QPointF& point) const;

private:
  // Clamps, asks the delegate, stores and sends the action when the date changed.
  void propose(basis::Date date);
  void relayOut() const;
  basis::Locale effectiveLocale() const;
  basis::Date firstOfMonth() const;
  QRectF gridCell(int index) const;

  basis::Date date_;
  double interval_ = 0;
  std::optional<basis::Date> min_, max_;
  Style style_ = Style::textFieldAndStepper;
  Mode mode_ = Mode::single;
  unsigned elements_ = kYearMonthDay | kHourMinuteSecond;
  basis::Calendar calendar_ = basis::Calendar::current();
  std::optional<basis::Locale> locale_;
  bool drawsBackground_ = true;
  bool bezeled_ = true;
  QColor background_;
  QColor textColor_;
  DatePickerDelegate* delegate_ = nullptr;
  int selected_ = 0;
  // Digits typed into the selected field so far.
  QString typed_;
  // The text and its fields, made again when the date or the settings change.
  mutable QString text_;
  mutable std::vector<Field> fields_;
  mutable bool stale_ = true;
};

} // namespace ui
