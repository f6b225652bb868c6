#include "basis/time/RelativeDateTimeFormatter.h"

#include "basis/time/TimeIcu.h"

#include <unicode/rbnf.h>
#include <unicode/reldatefmt.h>

#include <mutex>

namespace basis {

struct RelativeDateTimeFormatter::Impl {
  explicit Impl(const Locale& l, DateTimeStyle style) : locale(l), dateTimeStyle(style) {}
  Locale locale;
  DateTimeStyle dateTimeStyle;
  mutable std::mutex mutex;
  std::unique_ptr<icu::RelativeDateTimeFormatter> icu;
};

namespace {

UDisplayContext capitalizationOf(RelativeDateTimeFormatter::Context context) {
  using C = RelativeDateTimeFormatter::Context;
  switch (context) {
    case C::beginningOfSentence:
      return UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE;
    case C::middleOfSentence:
      return UDISPCTX_CAPITALIZATION_FOR_MIDDLE_OF_SENTENCE;
    case C::standalone:
      return UDISPCTX_CAPITALIZATION_FOR_STANDALONE;
    case C::listItem:
      return UDISPCTX_CAPITALIZATION_FOR_UI_LIST_OR_MENU;
    case C::unknown:
      break;
  }
  return UDISPCTX_CAPITALIZATION_NONE;
}

URelativeDateTimeUnit icuUnit(RelativeDateTimeFormatter::Unit unit) {
  using U = RelativeDateTimeFormatter::Unit;
  switch (unit) {
    case U::year:
      return UDAT_REL_UNIT_YEAR;
    case U::quarter:
      return UDAT_REL_UNIT_QUARTER;
    case U::month:
      return UDAT_REL_UNIT_MONTH;
    case U::week:
      return UDAT_REL_UNIT_WEEK;
    case U::day:
      return UDAT_REL_UNIT_DAY;
    case U::hour:
      return UDAT_REL_UNIT_HOUR;
    case U::minute:
      return UDAT_REL_UNIT_MINUTE;
    case U::second:
      break;
  }
  return UDAT_REL_UNIT_SECOND;
}

} // namespace

RelativeDateTimeFormatter::RelativeDateTimeFormatter(const Locale& locale, UnitsStyle unitsStyle,
                                                     DateTimeStyle dateTimeStyle, Context context)
    : impl_(std::make_unique<Impl>(locale, dateTimeStyle)) {
  const icu::Locale& icuLocale = time_detail::IcuAccess::locale(locale);
  UErrorCode status = U_ZERO_ERROR;
  icu::NumberFormat* numbers = nullptr;
  if (unitsStyle == UnitsStyle::spellOut)
    numbers = new icu::RuleBasedNumberFormat(icu::URBNF_SPELLOUT, icuLocale, status);
  if (U_FAILURE(status)) {
    delete numbers;
    numbers = nullptr;
    status = U_ZERO_ERROR;
  }
  const UDateRelativeDateTimeFormatterStyle style =
      unitsStyle == UnitsStyle::shortStyle    ? UDAT_STYLE_SHORT
      : unitsStyle == UnitsStyle::abbreviated ? UDAT_STYLE_NARROW
                                              : UDAT_STYLE_LONG;
  impl_->icu = std::make_unique<icu::RelativeDateTimeFormatter>(icuLocale, numbers, style,
                                                                capitalizationOf(context), status);
  if (U_FAILURE(status)) {
    // Capitalization needs break data; without it the words stay as the locale writes them.
    status = U_ZERO_ERROR;
    impl_->icu = std::make_unique<icu::RelativeDateTimeFormatter>(icuLocale, status);
    if (U_FAILURE(status)) impl_->icu.reset();
  }
}

RelativeDateTimeFormatter::~RelativeDateTimeFormatter() = default;

Locale RelativeDateTimeFormatter::locale() const {
  return impl_->locale;
}

QString RelativeDateTimeFormatter::string(double offset, Unit unit) const {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->icu) return {};
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text;
  if (impl_->dateTimeStyle == DateTimeStyle::named) {
    impl_->icu->format(offset, icuUnit(unit), text, status);
  } else {
    impl_->icu->formatNumeric(offset, icuUnit(unit), text, status);
  }
  if (U_FAILURE(status)) return {};
  return time_detail::toQString(text);
}

QString RelativeDateTimeFormatter::string(const DateComponents& c) const {
  std::optional<long long> weeks = c.weekOfMonth ? c.weekOfMonth : c.weekOfYear;
  const std::pair<const std::optional<long long>*, Unit> fields[] = {
      {&c.year, Unit::year},     {&c.month, Unit::month}, {&weeks, Unit::week},
      {&c.day, Unit::day},       {&c.hour, Unit::hour},   {&c.minute, Unit::minute},
      {&c.second, Unit::second},
  };
  const std::pair<const std::optional<long long>*, Unit>* smallestGiven = nullptr;
  for (const auto& field : fields) {
    if (!*field.first) continue;
    if (**field.first != 0) return string(double(**field.first), field.second);
    smallestGiven = &field;
  }
  if (smallestGiven) return string(0, smallestGiven->second);
  return string(0, Unit::second);
}

} // namespace basis
