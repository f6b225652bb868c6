#include "basis/time/Locale.h"

#include "basis/time/TimeIcu.h"

#include <unicode/dcfmtsym.h>
#include <unicode/ulocdata.h>

#include <mutex>

namespace basis {

using time_detail::aliasOf;
using time_detail::toQString;

struct Locale::Impl {
  QString identifier;
  icu::Locale icu;
};

namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; "C"/"POSIX" -> "en_US_POSIX"; empty stays empty.
QString identifierFromEnvironmentValue(QString value) {
  const int at = int(value.indexOf(QLatin1Char('@')));
  if (at >= 0) value.truncate(at);
  const int dot = int(value.indexOf(QLatin1Char('.')));
  if (dot >= 0) value.truncate(dot);
  if (value == QLatin1String("C") || value == QLatin1String("POSIX"))
    return QStringLiteral("en_US_POSIX");
  return value;
}

QStringList languageEntries() {
  QStringList result;
  for (const QString& entry :
       qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    const QString id = identifierFromEnvironmentValue(entry);
    if (!id.isEmpty()) result.append(id);
  }
  return result;
}

QString environmentIdentifier() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString id = identifierFromEnvironmentValue(qEnvironmentVariable(name));
    if (!id.isEmpty()) return id;
  }
  const QStringList languages = languageEntries();
  return languages.isEmpty() ? QStringLiteral("en_US_POSIX") : languages.first();
}

// "de_DE" -> "de-DE"; "en_US_POSIX" -> "en-US" (the POSIX variant is a formatting detail,
// not a language preference).
QString languageTag(const QString& identifier) {
  const icu::Locale locale(identifier.toUtf8().constData());
  UErrorCode status = U_ZERO_ERROR;
  const std::string tag = icu::Locale(locale.getBaseName()).toLanguageTag<std::string>(status);
  if (U_FAILURE(status)) return identifier;
  QString result = QString::fromStdString(tag);
  const int posix = int(result.indexOf(QLatin1String("-u-va-posix")));
  if (posix >= 0) result.truncate(posix);
  return result;
}

struct CurrentState {
  std::mutex mutex;
  std::optional<Locale> current;
};
CurrentState& currentState() {
  static CurrentState state;
  return state;
}

std::optional<QString> nonEmptyUnlessEqual(const icu::UnicodeString& name, const QString& code) {
  const QString text = toQString(name);
  if (text.isEmpty() || text == code) return std::nullopt;
  return text;
}

} // namespace

Locale::Locale(const QString& identifier) {
  auto impl = std::make_shared<Impl>();
  impl->identifier = identifier;
  // ICU reads both "_" and "-" separated forms; a BCP 47 tag goes through its own parser.
  if (identifier.contains(QLatin1Char('-'))) {
    UErrorCode status = U_ZERO_ERROR;
    impl->icu = icu::Locale::forLanguageTag(identifier.toStdString(), status);
    if (U_FAILURE(status)) impl->icu = icu::Locale(identifier.toUtf8().constData());
  } else {
    impl->icu = icu::Locale(identifier.toUtf8().constData());
  }
  impl_ = std::move(impl);
}

Locale Locale::enUSPOSIX() {
  static const Locale locale(QStringLiteral("en_US_POSIX"));
  return locale;
}

Locale Locale::system() {
  return Locale(environmentIdentifier());
}

Locale Locale::current() {
  {
    auto& state = currentState();
    std::lock_guard lock(state.mutex);
    if (state.current) return *state.current;
  }
  return system();
}

void Locale::setCurrent(const Locale& locale) {
  auto& state = currentState();
  std::lock_guard lock(state.mutex);
  state.current = locale;
}

void Locale::resetCurrent() {
  auto& state = currentState();
  std::lock_guard lock(state.mutex);
  state.current.reset();
}

QStringList Locale::preferredLanguages() {
  QStringList result;
  auto add = [&](const QString& identifier) {
    const QString tag = languageTag(identifier);
    if (!tag.isEmpty() && !result.contains(tag)) result.append(tag);
  };
  for (const QString& entry : languageEntries()) add(entry);
  add(current().identifier());
  if (result.isEmpty()) result.append(QStringLiteral("en-US"));
  return result;
}

QStringList Locale::isoRegionCodes() {
  QStringList result;
  for (const char* const* code = icu::Locale::getISOCountries(); *code; ++code)
    result.append(QString::fromLatin1(*code));
  return result;
}

QString Locale::identifier() const {
  return impl_->identifier;
}

QString Locale::languageCode() const {
  return QString::fromLatin1(impl_->icu.getLanguage());
}

std::optional<QString> Locale::regionCode() const {
  const char* region = impl_->icu.getCountry();
  if (!region || !*region) return std::nullopt;
  return QString::fromLatin1(region);
}

std::optional<QString> Locale::scriptCode() const {
  const char* script = impl_->icu.getScript();
  if (!script || !*script) return std::nullopt;
  return QString::fromLatin1(script);
}

std::optional<QString> Locale::localizedStringForIdentifier(const QString& identifier) const {
  icu::UnicodeString name;
  Locale(identifier).impl_->icu.getDisplayName(impl_->icu, name);
  return nonEmptyUnlessEqual(name, identifier);
}

std::optional<QString> Locale::localizedStringForLanguageCode(const QString& languageCode) const {
  icu::UnicodeString name;
  icu::Locale(languageCode.toUtf8().constData()).getDisplayLanguage(impl_->icu, name);
  return nonEmptyUnlessEqual(name, languageCode);
}

std::optional<QString> Locale::localizedStringForRegionCode(const QString& regionCode) const {
  icu::UnicodeString name;
  icu::Locale(("und_" + regionCode.toStdString()).c_str()).getDisplayCountry(impl_->icu, name);
  return nonEmptyUnlessEqual(name, regionCode);
}

bool Locale::usesMetricSystem() const {
  UErrorCode status = U_ZERO_ERROR;
  const UMeasurementSystem system = ulocdata_getMeasurementSystem(impl_->icu.getName(), &status);
  return U_FAILURE(status) || system != UMS_US;
}

namespace {
std::unique_ptr<icu::Calendar> weekDataCalendar(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), locale, status));
  if (U_FAILURE(status)) return nullptr;
  return calendar;
}
} // namespace

int Locale::firstWeekday() const {
  auto calendar = weekDataCalendar(impl_->icu);
  UErrorCode status = U_ZERO_ERROR;
  return calendar ? int(calendar->getFirstDayOfWeek(status)) : 1;
}

int Locale::minimumDaysInFirstWeek() const {
  auto calendar = weekDataCalendar(impl_->icu);
  return calendar ? int(calendar->getMinimalDaysInFirstWeek()) : 1;
}

QString Locale::decimalSeparator() const {
  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(impl_->icu, status);
  if (U_FAILURE(status)) return QStringLiteral(".");
  return toQString(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
}

QString Locale::groupingSeparator() const {
  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(impl_->icu, status);
  if (U_FAILURE(status)) return QStringLiteral(",");
  return toQString(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
}

namespace time_detail {
const icu::Locale& IcuAccess::locale(const Locale& locale) {
  return locale.impl_->icu;
}
} // namespace time_detail

} // namespace basis
