#include "basis/time/DateIntervalFormatter.h"

#include "basis/time/TimeIcu.h"

#include <unicode/dtitvfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace basis {

using time_detail::IcuAccess;

namespace {

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
  switch (style) {
    case DateFormatter::Style::none:
      return icu::DateFormat::kNone;
    case DateFormatter::Style::shortStyle:
      return icu::DateFormat::kShort;
    case DateFormatter::Style::mediumStyle:
      return icu::DateFormat::kMedium;
    case DateFormatter::Style::longStyle:
      return icu::DateFormat::kLong;
    case DateFormatter::Style::fullStyle:
      return icu::DateFormat::kFull;
  }
  return icu::DateFormat::kNone;
}

// The fields of the locale's own pattern for the styles, so that an interval looks like
// a date of the same styles ("06.03.–09.03.2024" in German, "Mar 5 – 9, 2024" in English).
icu::UnicodeString skeletonOf(DateFormatter::Style dateStyle, DateFormatter::Style timeStyle,
                              const Locale& locale) {
  std::unique_ptr<icu::DateFormat> styled(icu::DateFormat::createDateTimeInstance(
      icuStyle(dateStyle), icuStyle(timeStyle), IcuAccess::locale(locale)));
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get());
  if (!simple) return {};
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString skeleton = icu::DateTimePatternGenerator::staticGetSkeleton(pattern, status);
  return U_FAILURE(status) ? icu::UnicodeString() : skeleton;
}

} // namespace

DateIntervalFormatter::DateIntervalFormatter()
    : locale_(Locale::current()),
      zone_(TimeZone::defaultZone()),
      calendar_(Calendar::Identifier::gregorian) {}

QString DateIntervalFormatter::string(Date from, Date to) const {
  if (dateStyle_ == Style::none && timeStyle_ == Style::none) return {};
  const icu::UnicodeString skeleton = skeletonOf(dateStyle_, timeStyle_, locale_);
  if (skeleton.isEmpty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateIntervalFormat> format(
      icu::DateIntervalFormat::createInstance(skeleton, IcuAccess::locale(locale_), status));
  if (U_FAILURE(status) || !format) return {};
  format->setTimeZone(*IcuAccess::zone(zone_));
  std::unique_ptr<icu::Calendar> start = IcuAccess::calendar(calendar_);
  start->adoptTimeZone(IcuAccess::zone(zone_).release());
  std::unique_ptr<icu::Calendar> end(start->clone());
  start->setTime(time_detail::toUDate(from), status);
  end->setTime(time_detail::toUDate(to), status);
  icu::UnicodeString text;
  icu::FieldPosition position;
  format->format(*start, *end, text, position, status);
  if (U_FAILURE(status)) return {};
  return time_detail::toQString(text);
}

} // namespace basis
