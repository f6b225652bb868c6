#include "basis/time/ISO8601DateFormatter.h"

#include "basis/time/DateFormatter.h"

namespace basis {

namespace {

// The platform's composition: each field present adds itself, a date separator only
// after an earlier date field, the date-time separator only after a date; the day is
// the weekday (two digits) in a week date, the day of the month with a month, and the
// day of the year otherwise.
QString patternFor(ISO8601DateFormatter::Options o) {
  using F = ISO8601DateFormatter;
  const bool week = o & F::withWeekOfYear;
  QString pattern;
  const auto dateField = [&](const QString& field) {
    if (!pattern.isEmpty() && (o & F::withDashSeparatorInDate)) pattern += u'-';
    pattern += field;
  };
  if (o & F::withYear) pattern += week ? QStringLiteral("YYYY") : QStringLiteral("yyyy");
  if (o & F::withMonth) dateField(QStringLiteral("MM"));
  if (week) dateField(QStringLiteral("'W'ww"));
  if (o & F::withDay)
    dateField(week                 ? QStringLiteral("ee")
              : (o & F::withMonth) ? QStringLiteral("dd")
                                   : QStringLiteral("DDD"));
  if (o & F::withTime) {
    if (!pattern.isEmpty())
      pattern += (o & F::withSpaceBetweenDateAndTime) ? QStringLiteral(" ") : QStringLiteral("'T'");
    const QString colon = (o & F::withColonSeparatorInTime) ? QStringLiteral(":") : QString();
    pattern += QStringLiteral("HH") + colon + QStringLiteral("mm") + colon + QStringLiteral("ss");
    if (o & F::withFractionalSeconds) pattern += QStringLiteral(".SSS");
  }
  // "Z" for GMT, else the offset, with seconds only when it has them.
  if (o & F::withTimeZone)
    pattern +=
        (o & F::withColonSeparatorInTimeZone) ? QStringLiteral("XXXXX") : QStringLiteral("XXXX");
  return pattern;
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
