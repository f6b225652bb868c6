#include "Fundex/Locale/LocaleExtensions.h"

#include "basis/time/DateFormatter.h"

#include <mutex>

namespace zentact {

QString countryCode(const basis::Locale& locale) {
  return locale.regionCode().value_or(QString()).toLower();
}
QString lowercaseCountryCode(const basis::Locale& locale) {
  return countryCode(locale);
}

QString countryCode() {
  static const QString code = countryCode(basis::Locale::current());
  return code;
}

QString currentCountryCode() {
  static const QString code = countryCode(basis::Locale::current());
  return code;
}

std::optional<QString> flagEmoji(const QString& regionCode) {
  if (!basis::Locale::isoRegionCodes().contains(regionCode)) return std::nullopt;
  QString flag;
  for (const char32_t scalar : regionCode.toUcs4()) {
    const char32_t indicator = scalar + 127397;
    if (indicator > 0x10FFFF) continue;
    flag += QString::fromUcs4(&indicator, 1);
  }
  return flag;
}

namespace {

struct KeyboardSource {
  std::mutex lock;
  KeyboardInputSourceProvider provider;
};

KeyboardSource& keyboardSource() {
  static KeyboardSource source;
  return source;
}

} // namespace

void setKeyboardInputSourceProvider(KeyboardInputSourceProvider provider) {
  std::lock_guard guard(keyboardSource().lock);
  keyboardSource().provider = std::move(provider);
}

bool isRTLKeyboardActive() {
  KeyboardInputSourceProvider provider;
  {
    std::lock_guard guard(keyboardSource().lock);
    provider = keyboardSource().provider;
  }
  const std::optional<QString> identifier = provider ? provider() : std::nullopt;
  if (!identifier) return false;
  for (const char* script : {"Arabic", "Hebrew", "Farsi", "Urdu"})
    if (identifier->contains(QLatin1String(script), Qt::CaseSensitive)) return true;
  return false;
}

bool is24HourTimeFormat() {
  const auto pattern =
      basis::DateFormatter::dateFormatFromTemplate(QStringLiteral("j"), basis::Locale::current());
  return pattern && !pattern->contains(u'a');
}

} // namespace zentact
