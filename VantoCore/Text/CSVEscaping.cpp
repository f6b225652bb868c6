#include "VantoCore/Text/CSVEscaping.h"

#include "Fundex/String/StringBasics.h"

namespace zentact {

namespace {

// A leading "=" makes spreadsheets evaluate the field; the apostrophe makes it text.
QString defusedFormula(const QString& value) {
  return value.startsWith(u'=') ? u'\'' + value : value;
}

QString quotedIfNeeded(const QString& value) {
  static const char16_t* const quoting[] = {u"\"", u",", u"\n", u"\r"};
  bool needsQuotes = false;
  for (const char16_t* character : quoting)
    needsQuotes = needsQuotes || strings::contains(value, QStringView(character), true);
  if (!needsQuotes) return value;
  QString doubled = value;
  doubled.replace(u'"', QStringLiteral("\"\""));
  return u'"' + doubled + u'"';
}

} // namespace

QString quotedForCSV(const QString& value) {
  return quotedIfNeeded(defusedFormula(value));
}

QString escapedForCSV(const QString& value) {
  QString text = value;
  text.replace(QChar(0x201A), u',');
  text.replace(QChar(0x2039), u',');
  text.replace(QChar(0x203A), u',');
  text.replace(QChar(0x202F), u' ');
  text.replace(QChar(0x00A0), u' ');
  return quotedForCSV(text);
}

QString escapedForCSV(const std::optional<QString>& value) {
  return value ? escapedForCSV(*value) : QString();
}

const basis::DateFormatter& csvFormatter() {
  static const basis::DateFormatter formatter = [] {
    basis::DateFormatter f;
    f.setDateFormat(QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZZZZZ"));
    f.setLocale(basis::Locale::enUSPOSIX());
    f.setTimeZone(*basis::TimeZone::forSecondsFromGMT(0));
    return f;
  }();
  return formatter;
}

QString formattedForCSV(basis::Date date, const basis::DateFormatter& formatter) {
  return formatter.string(date);
}

} // namespace zentact
