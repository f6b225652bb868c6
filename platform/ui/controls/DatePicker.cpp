#include "ui/controls/DatePicker.h"

#include "ui/events/Event.h"
#include "ui/view/ViewHost.h"
#include "ui/window/Window.h"

#include "basis/time/DateFormatter.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>

namespace ui {

namespace {

constexpr double kStepperWidth = 15;
constexpr double kTextInset = 4;
constexpr double kGridHeader = 20;
constexpr double kGridCell = 24;

// The unit a pattern letter writes; none for letters that are shown but not edited.
std::optional<basis::CalendarUnit> unitOf(char16_t letter) {
  switch (letter) {
    case u'y':
    case u'Y':
    case u'u':
      return basis::CalendarUnit::year;
    case u'M':
    case u'L':
      return basis::CalendarUnit::month;
    case u'd':
      return basis::CalendarUnit::day;
    case u'H':
    case u'h':
    case u'k':
    case u'K':
    case u'a':
    case u'b':
    case u'B':
      return basis::CalendarUnit::hour;
    case u'm':
      return basis::CalendarUnit::minute;
    case u's':
      return basis::CalendarUnit::second;
    default:
      return std::nullopt;
  }
}

// The date with one unit set and the others kept; none when no such date exists (the
// 30th of February).
std::optional<basis::Date> withUnit(const basis::Calendar& calendar, basis::CalendarUnit unit,
                                    long long value, basis::Date date) {
  using U = basis::CalendarUnit;
  basis::DateComponents components = calendar.components(
      basis::CalendarUnits{U::era, U::year, U::month, U::day, U::hour, U::minute, U::second}, date);
  components.setValue(unit, value);
  const auto set = calendar.date(components);
  if (!set || calendar.component(unit, *set) != value) return std::nullopt;
  return set;
}

bool isHalfDay(char16_t letter) {
  return letter == u'a' || letter == u'b' || letter == u'B';
}

} // namespace

DatePicker::DatePicker(const QRectF& frame)
    : Control(frame),
      date_(basis::Date::now()),
      background_(QApplication::palette().color(QPalette::Base)),
      textColor_(QApplication::palette().color(QPalette::Text)) {}

void DatePicker::setDateValue(basis::Date date) {
  typed_.clear();
  date_ = date;
  if (min_ && date_ < *min_) date_ = *min_;
  if (max_ && date_ > *max_) date_ = *max_;
  stale_ = true;
  setNeedsDisplay();
}

void DatePicker::setTimeInterval(double interval) {
  interval_ = std::max(0.0, interval);
}

void DatePicker::setMinDate(std::optional<basis::Date> date) {
  min_ = date;
  setDateValue(date_);
}

void DatePicker::setMaxDate(std::optional<basis::Date> date) {
  max_ = date;
  setDateValue(date_);
}

void DatePicker::setDatePickerStyle(Style style) {
  style_ = style;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void DatePicker::setDatePickerElements(unsigned elements) {
  elements_ = elements;
  selected_ = 0;
  stale_ = true;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void DatePicker::setCalendar(const basis::Calendar& calendar) {
  calendar_ = calendar;
  stale_ = true;
  setNeedsDisplay();
}

void DatePicker::setTimeZone(const basis::TimeZone& zone) {
  calendar_.setTimeZone(zone);
  stale_ = true;
  setNeedsDisplay();
}

void DatePicker::setLocale(std::optional<basis::Locale> locale) {
  locale_ = std::move(locale);
  stale_ = true;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

basis::Locale DatePicker::effectiveLocale() const {
  return locale_.value_or(calendar_.locale().value_or(basis::Locale::current()));
}

void DatePicker::relayOut() const {
  if (!stale_) return;
  stale_ = false;
  QString skeleton;
  if ((elements_ & kEra) == kEra) skeleton += u'G';
  if ((elements_ & kYearMonthDay) == kYearMonthDay)
    skeleton += QStringLiteral("yMd");
  else if ((elements_ & kYearMonth) == kYearMonth)
    skeleton += QStringLiteral("yM");
  if ((elements_ & kHourMinuteSecond) == kHourMinuteSecond)
    skeleton += QStringLiteral("jms");
  else if ((elements_ & kHourMinute) == kHourMinute)
    skeleton += QStringLiteral("jm");
  if ((elements_ & kTimeZone) == kTimeZone) skeleton += u'z';
  const basis::Locale locale = effectiveLocale();
  const QString pattern =
      basis::DateFormatter::dateFormatFromTemplate(skeleton, locale).value_or(skeleton);
  basis::DateFormatter formatter;
  formatter.setLocale(locale);
  formatter.setCalendar(calendar_);
  formatter.setTimeZone(calendar_.timeZone());
  text_.clear();
  fields_.clear();
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern[i];
    if (c == u'\'') {
      // A quoted literal; two quotes stand for one.
      qsizetype end = i + 1;
      while (end < pattern.size()) {
        if (pattern[end] == u'\'' && end + 1 < pattern.size() && pattern[end + 1] == u'\'') {
          text_ += u'\'';
          end += 2;
          continue;
        }
        if (pattern[end] == u'\'') break;
        text_ += pattern[end++];
      }
      if (end == i + 1 && end < pattern.size()) text_ += u'\'';
      i = end + 1;
      continue;
    }
    if (!c.isLetter() || c.unicode() > 0x7f) {
      text_ += c;
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < pattern.size() && pattern[end] == c) ++end;
    formatter.setDateFormat(pattern.mid(i, end - i));
    const QString part = formatter.string(date_);
    if (const auto unit = unitOf(c.unicode()))
      fields_.push_back({*unit, isHalfDay(c.unicode()), c.unicode(), text_.size(), part.size()});
    text_ += part;
    i = end;
  }
}

QString DatePicker::displayedText() const {
  relayOut();
  return text_;
}

const std::vector<DatePicker::Field>& DatePicker::fields() const {
  relayOut();
  return fields_;
}

int DatePicker::selectedField() const {
  return std::clamp(selected_, 0, std::max(0, static_cast<int>(fields().size()) - 1));
}

void DatePicker::selectField(int index) {
  typed_.clear();
  if (index >= 0 && index < static_cast<int>(fields().size())) selected_ = index;
  setNeedsDisplay();
}

void DatePicker::propose(basis::Date date) {
  if (min_ && date < *min_) date = *min_;
  if (max_ && date > *max_) date = *max_;
  double interval = interval_;
  if (delegate_) delegate_->validateProposedDateValue(*this, date, interval);
  const bool changed = date != date_ || interval != interval_;
  date_ = date;
  interval_ = mode_ == Mode::range ? std::max(0.0, interval) : interval_;
  stale_ = true;
  setNeedsDisplay();
  if (changed) sendAction();
}

void DatePicker::stepSelectedField(int direction) {
  if (!isEnabled() || fields().empty()) return;
  typed_.clear();
  const Field& field = fields()[static_cast<size_t>(selectedField())];
  const long long amount = field.halfDay ? 12 * direction : direction;
  if (const auto stepped = calendar_.dateByAdding(field.unit, amount, date_, true))
    propose(*stepped);
}

void DatePicker::keyDown(const Event& event) {
  const int count = static_cast<int>(fields().size());
  switch (event.keyCode) {
    case Event::kKeyUpArrow:
      return stepSelectedField(1);
    case Event::kKeyDownArrow:
      return stepSelectedField(-1);
    case Event::kKeyLeftArrow:
      return selectField(std::max(0, selectedField() - 1));
    case Event::kKeyRightArrow:
      return selectField(std::min(count - 1, selectedField() + 1));
    case Event::kKeyTab:
      // Tab moves through the fields, then on along the key-view loop.
      if (!(event.modifierFlags & Event::kShift) && selectedField() + 1 < count)
        return selectField(selectedField() + 1);
      if ((event.modifierFlags & Event::kShift) && selectedField() > 0)
        return selectField(selectedField() - 1);
      break;
    default:
      break;
  }
  if (count > 0 && event.characters.size() == 1 && event.characters[0].isDigit() && isEnabled()) {
    const Field field = fields()[static_cast<size_t>(selectedField())];
    if (field.halfDay) return;
    typed_ += event.characters;
    long long value = typed_.toLongLong();
    // A 12-hour field keeps the half of the day.
    if (field.letter == u'h' || field.letter == u'K') {
      if (value > 12 || (field.letter == u'K' && value > 11)) {
        typed_.clear();
        return;
      }
      if (value == 12 && field.letter == u'h') value = 0;
      if (calendar_.component(basis::CalendarUnit::hour, date_) >= 12) value += 12;
    }
    const QString kept = typed_;
    if (const auto set = withUnit(calendar_, field.unit, value, date_)) propose(*set);
    typed_ = kept;
    const qsizetype digits = field.unit == basis::CalendarUnit::year ? 4 : 2;
    if (typed_.size() >= digits) selectField(std::min(count - 1, selectedField() + 1));
    return;
  }
  Control::keyDown(event);
}

QRectF DatePicker::stepperRect() const {
  if (style_ != Style::textFieldAndStepper) return {};
  return {bounds().right() - kStepperWidth, bounds().top(), kStepperWidth, bounds().height()};
}

basis::Date DatePicker::firstOfMonth() const {
  basis::DateComponents components = calendar_.components(
      basis::CalendarUnits{basis::CalendarUnit::year, basis::CalendarUnit::month}, date_);
  components.day = 1;
  return calendar_.date(components).value_or(date_);
}

QRectF DatePicker::gridCell(int index) const {
  const double width = bounds().width() / 7;
  const double height = (bounds().height() - kGridHeader) / 6;
  return {bounds().left() + (index % 7) * width,
          bounds().top() + kGridHeader + (index / 7) * height, width, height};
}

std::optional<basis::Date> DatePicker::dayAtPoint(const QPointF& point) const {
  if (style_ != Style::clockAndCalendar || point.y() < bounds().top() + kGridHeader) return {};
  for (int index = 0; index < 42; ++index) {
    if (!gridCell(index).contains(point)) continue;
    const basis::Date first = firstOfMonth();
    const long long lead =
        (calendar_.component(basis::CalendarUnit::weekday, first) - calendar_.firstWeekday() + 7) %
        7;
    const long long day = index - lead + 1;
    const auto days = calendar_.range(basis::CalendarUnit::day, basis::CalendarUnit::month, first);
    if (!days || day < days->lower || day >= days->upper) return {};
    return withUnit(calendar_, basis::CalendarUnit::day, day, date_);
  }
  return {};
}

void DatePicker::mouseDown(const Event& event) {
  if (!isEnabled()) return;
  const QPointF point = convertPointFrom(event.locationInWindow, nullptr);
  if (window()) window()->makeFirstResponder(this);
  if (style_ == Style::clockAndCalendar) {
    if (const auto day = dayAtPoint(point)) propose(*day);
    return;
  }
  const QRectF stepper = stepperRect();
  if (stepper.contains(point)) return stepSelectedField(point.y() < stepper.center().y() ? 1 : -1);
  // The field under the click becomes the selected one.
  const QFontMetricsF metrics(font());
  const double x = point.x() - bounds().left() - kTextInset;
  const QString text = displayedText();
  for (size_t i = 0; i < fields().size(); ++i) {
    const Field& field = fields()[i];
    const double left = metrics.horizontalAdvance(text.left(field.start));
    const double right = metrics.horizontalAdvance(text.left(field.start + field.length));
    if (x >= left - 2 && x <= right + 2) return selectField(static_cast<int>(i));
  }
}

QSizeF DatePicker::cellSizeForBounds(const QRectF& bounds) const {
  (void)bounds;
  if (style_ == Style::clockAndCalendar) return {7 * kGridCell, kGridHeader + 6 * kGridCell};
  const QFontMetricsF metrics(font());
  // Room for the widest text the fields can show: the current one with some slack for
  // longer month or period names.
  const double text =
      std::ceil(metrics.horizontalAdvance(displayedText()) + metrics.averageCharWidth());
  const double stepper = style_ == Style::textFieldAndStepper ? kStepperWidth + 2 : 0;
  return {text + 2 * kTextInset + stepper, std::max(22.0, std::ceil(metrics.height()) + 6)};
}

void DatePicker::draw(const QRectF& dirtyRect) {
  (void)dirtyRect;
  QPainter* painter = currentPainter();
  if (!painter) return;
  painter->save();
  painter->setFont(font());
  const QPalette palette = QApplication::palette();
  if (style_ == Style::clockAndCalendar) {
    if (drawsBackground_) painter->fillRect(bounds(), background_);
    basis::DateFormatter title;
    title.setLocale(effectiveLocale());
    title.setCalendar(calendar_);
    title.setTimeZone(calendar_.timeZone());
    title.setLocalizedDateFormatFromTemplate(QStringLiteral("yMMMM"));
    painter->setPen(textColor_);
    painter->drawText(QRectF(bounds().left(), bounds().top(), bounds().width(), kGridHeader),
                      Qt::AlignCenter, title.string(date_));
    const basis::Date first = firstOfMonth();
    const long long lead =
        (calendar_.component(basis::CalendarUnit::weekday, first) - calendar_.firstWeekday() + 7) %
        7;
    const auto days = calendar_.range(basis::CalendarUnit::day, basis::CalendarUnit::month, first);
    const long long today = calendar_.component(basis::CalendarUnit::day, date_);
    for (long long day = days ? days->lower : 1; days && day < days->upper; ++day) {
      const QRectF cell = gridCell(static_cast<int>(lead + day - 1));
      if (day == today)
        painter->fillRect(cell.adjusted(1, 1, -1, -1), palette.color(QPalette::Highlight));
      painter->setPen(day == today ? palette.color(QPalette::HighlightedText) : textColor_);
      painter->drawText(cell, Qt::AlignCenter, QString::number(day));
    }
    painter->restore();
    return;
  }
  QRectF field = bounds();
  const QRectF stepper = stepperRect();
  if (!stepper.isNull()) field.setRight(stepper.left() - 2);
  if (drawsBackground_) painter->fillRect(field, background_);
  if (bezeled_) {
    QStyleOptionFrame frame;
    frame.rect = field.toRect();
    frame.lineWidth = 1;
    frame.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    QApplication::style()->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, painter);
  }
  const QString text = displayedText();
  const QFontMetricsF metrics(font());
  const QRectF textRect = field.adjusted(kTextInset, 0, -kTextInset, 0);
  // The selected field is highlighted while the picker has the focus.
  if (window() && window()->firstResponder() == this && !fields().empty()) {
    const Field& selected = fields()[static_cast<size_t>(selectedField())];
    const double left = metrics.horizontalAdvance(text.left(selected.start));
    const double width = metrics.horizontalAdvance(text.mid(selected.start, selected.length));
    painter->fillRect(QRectF(textRect.left() + left, textRect.center().y() - metrics.height() / 2,
                             width, metrics.height()),
                      palette.color(QPalette::Highlight));
  }
  painter->setPen(isEnabled() ? textColor_ : palette.color(QPalette::Disabled, QPalette::Text));
  painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
  if (!stepper.isNull()) {
    QStyleOptionSpinBox spin;
    spin.rect = stepper.toRect();
    spin.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    spin.frame = false;
    spin.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    spin.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    QApplication::style()->drawComplexControl(QStyle::CC_SpinBox, &spin, painter);
  }
  painter->restore();
}

} // namespace ui
