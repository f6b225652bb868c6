#include "basis/time/ISO8601DateFormatter.h"

#include "basis/time/DateFormatter.h"

namespace basis {

namespace {

QString patternFor(ISO8601DateFormatter::Options o) {
  using F = ISO8601DateFormatter;
  const QString dash = (o & F::withDashSeparatorInDate) ? QStringLiteral("-") : QString();
  const QString colon = (o & F::withColonSeparatorInTime) ? QStringLiteral(":") : QString();
  QString date;
  if (o & F::withWeekOfYear) {
    // Week dates count ISO weeks of the week-based year; the day is 1 (Monday) to 7.
    date = QStringLiteral("YYYY") + dash + QStringLiteral("'W'ww");
    if (o & F::withDay) date += dash + QStringLiteral("e");
  } else if (o & F::withYear) {
    date = QStringLiteral("yyyy");
    if (o & F::withMonth) {
      date += dash + QStringLiteral("MM");
      if (o & F::withDay) date += dash + QStringLiteral("dd");
    } else if (o & F::withDay) {
      date += dash + QStringLiteral("DDD");
    }
  } else if (o & F::withMonth) {
    date = QStringLiteral("MM");
    if (o & F::withDay) date += dash + QStringLiteral("dd");
  } else if (o & F::withDay) {
    date = QStringLiteral("dd");
  }
  QString time;
  if (o & F::withTime) {
    time = QStringLiteral("HH") + colon + QStringLiteral("mm") + colon + QStringLiteral("ss");
    if (o & F::withFractionalSeconds) time += QStringLiteral(".SSS");
  }
  if (o & F::withTimeZone)
    time += (o & F::withColonSeparatorInTimeZone) ? QStringLiteral("XXX") : QStringLiteral("XX");
  if (date.isEmpty()) return time;
  if (time.isEmpty()) return date;
  return date +
         ((o & F::withSpaceBetweenDateAndTime) ? QStringLiteral(" ") : QStringLiteral("'T'")) +
         time;
}

} // namespace

ISO8601DateFormatter::ISO8601DateFormatter(Options options, const TimeZone& zone)
    : options_(options), zone_(zone) {
  rebuild();
}

ISO8601DateFormatter::ISO8601DateFormatter(const ISO8601DateFormatter& other)
    : options_(other.options_),
      zone_(other.zone_),
      formatter_(std::make_unique<DateFormatter>(*other.formatter_)) {}

ISO8601DateFormatter& ISO8601DateFormatter::operator=(const ISO8601DateFormatter& other) {
  if (this != &other) {
    options_ = other.options_;
    zone_ = other.zone_;
    formatter_ = std::make_unique<DateFormatter>(*other.formatter_);
  }
  return *this;
}

ISO8601DateFormatter::~ISO8601DateFormatter() = default;

void ISO8601DateFormatter::setOptions(Options options) {
  options_ = options;
  rebuild();
}

void ISO8601DateFormatter::setTimeZone(const TimeZone& zone) {
  zone_ = zone;
  formatter_->setTimeZone(zone);
}

QString ISO8601DateFormatter::pattern() const {
  return formatter_->dateFormat();
}

void ISO8601DateFormatter::rebuild() {
  auto formatter = std::make_unique<DateFormatter>();
  formatter->setLocale(Locale::enUSPOSIX());
  // ISO weeks start on Monday and the first week holds the year's first Thursday.
  Calendar calendar(Calendar::Identifier::iso8601);
  formatter->setCalendar(calendar);
  formatter->setTimeZone(zone_);
  formatter->setDateFormat(patternFor(options_));
  formatter_ = std::move(formatter);
}

QString ISO8601DateFormatter::string(Date date) const {
  return formatter_->string(date);
}

std::optional<Date> ISO8601DateFormatter::date(const QString& text) const {
  return formatter_->date(text);
}

QString ISO8601DateFormatter::string(Date date, const TimeZone& zone, Options options) {
  return ISO8601DateFormatter(options, zone).string(date);
}

} // namespace basis
