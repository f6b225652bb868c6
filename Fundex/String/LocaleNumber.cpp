#include "Fundex/String/LocaleNumber.h"

#include <unicode/fmtable.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>
#include <unicode/unistr.h>

#include <memory>

namespace zentact::strings::detail {

std::optional<LocaleNumber> parseLocaleNumber(QStringView text, qsizetype from,
                                              const basis::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale icuLocale(locale.identifier().toUtf8().constData());
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icuLocale, status));
  if (U_FAILURE(status) || !format) return std::nullopt;
  format->setLenient(false);
  const icu::UnicodeString view(false, reinterpret_cast<const UChar*>(text.utf16()),
                                static_cast<int32_t>(text.size()));
  icu::Formattable result;
  icu::ParsePosition position(static_cast<int32_t>(from));
  format->parse(view, result, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() == static_cast<int32_t>(from))
    return std::nullopt;
  const double value = result.getDouble(status);
  if (U_FAILURE(status)) return std::nullopt;
  return LocaleNumber{value, position.getIndex()};
}

} // namespace zentact::strings::detail
