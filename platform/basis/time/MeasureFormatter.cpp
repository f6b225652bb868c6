#include "basis/time/MeasureFormatter.h"

#include "basis/time/TimeIcu.h"

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numfmt.h>

#include <mutex>

namespace basis {

struct MeasureFormatter::Impl {
  mutable std::mutex mutex;
  std::unique_ptr<icu::MeasureFormat> icu;
};

namespace {

icu::MeasureUnit* createUnit(MeasureFormatter::Unit unit, UErrorCode& status) {
  using U = MeasureFormatter::Unit;
  switch (unit) {
    case U::year:
      return icu::MeasureUnit::createYear(status);
    case U::month:
      return icu::MeasureUnit::createMonth(status);
    case U::week:
      return icu::MeasureUnit::createWeek(status);
    case U::day:
      return icu::MeasureUnit::createDay(status);
    case U::hour:
      return icu::MeasureUnit::createHour(status);
    case U::minute:
      return icu::MeasureUnit::createMinute(status);
    case U::second:
      return icu::MeasureUnit::createSecond(status);
    case U::millisecond:
      break;
  }
  return icu::MeasureUnit::createMillisecond(status);
}

} // namespace

MeasureFormatter::MeasureFormatter(const Locale& locale, Width width, int maximumFractionDigits)
    : impl_(std::make_unique<Impl>()) {
  const icu::Locale& icuLocale = time_detail::IcuAccess::locale(locale);
  const UMeasureFormatWidth icuWidth = width == Width::shortWidth ? UMEASFMT_WIDTH_SHORT
                                       : width == Width::narrow   ? UMEASFMT_WIDTH_NARROW
                                       : width == Width::numeric  ? UMEASFMT_WIDTH_NUMERIC
                                                                  : UMEASFMT_WIDTH_WIDE;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> numbers;
  if (maximumFractionDigits >= 0) {
    numbers.reset(icu::NumberFormat::createInstance(icuLocale, status));
    if (U_SUCCESS(status))
      numbers->setMaximumFractionDigits(maximumFractionDigits);
    else
      numbers.reset();
    status = U_ZERO_ERROR;
  }
  if (numbers) {
    impl_->icu =
        std::make_unique<icu::MeasureFormat>(icuLocale, icuWidth, numbers.release(), status);
  } else {
    impl_->icu = std::make_unique<icu::MeasureFormat>(icuLocale, icuWidth, status);
  }
  if (U_FAILURE(status)) impl_->icu.reset();
}

MeasureFormatter::~MeasureFormatter() = default;

QString MeasureFormatter::string(double amount, Unit unit) const {
  return string(std::vector<Measure>{{amount, unit}});
}

QString MeasureFormatter::string(const std::vector<Measure>& measures) const {
  if (measures.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  std::vector<icu::Measure> icuMeasures;
  icuMeasures.reserve(measures.size());
  for (const Measure& m : measures) {
    icuMeasures.emplace_back(icu::Formattable(m.amount), createUnit(m.unit, status), status);
    if (U_FAILURE(status)) return {};
  }
  std::lock_guard lock(impl_->mutex);
  if (!impl_->icu) return {};
  icu::UnicodeString text;
  icu::FieldPosition position;
  impl_->icu->formatMeasures(icuMeasures.data(), int32_t(icuMeasures.size()), text, position,
                             status);
  if (U_FAILURE(status)) return {};
  return time_detail::toQString(text);
}

} // namespace basis
