#include "Fundex/String/StringPatterns.h"

#include "basis/links/LinkDetector.h"
#include "basis/url/Url.h"

namespace zentact::strings {
namespace {

std::optional<basis::Url> parsedUrl(const QString& text) {
  return basis::Url::fromString(text);
}

bool hasScheme(const QString& text, QStringView scheme) {
  const auto url = parsedUrl(text);
  return url && url->scheme() == scheme;
}

} // namespace

bool isEmailAddress(QStringView text) {
  if (text.isEmpty()) return false;
  const auto link = basis::firstLink(text);
  return link && link->isEmailAddress();
}

bool isLink(QStringView text) {
  return !text.isEmpty() && basis::firstLink(text).has_value();
}

bool isURL(QStringView text) {
  if (text.isEmpty()) return false;
  const auto link = basis::firstLink(text);
  if (link && link->range.length == text.size()) return true;
  static const basis::Regex shape(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*://.*$"));
  return shape.hasMatch(text);
}

bool isValidEmail(QStringView text) {
  static const basis::Regex expression(QString::fromUtf8(
      R"re(^(?:[\p{L}0-9!#$%\&'*+/=?\^_`{|}~-]+(?:\.[\p{L}0-9!#$%\&'*+/=?\^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[\p{L}0-9](?:[a-z0-9-]*[\p{L}0-9])?\.)+[\p{L}0-9](?:[\p{L}0-9-]*[\p{L}0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[\p{L}0-9-]*[\p{L}0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\])$)re"));
  return expression.hasMatch(text);
}

bool isValidUrl(const QString& text) {
  return parsedUrl(text).has_value();
}

bool isValidSchemedUrl(const QString& text) {
  const auto url = parsedUrl(text);
  return url && url->scheme().has_value();
}

bool isValidHttpsUrl(const QString& text) {
  return hasScheme(text, u"https");
}

bool isValidHttpUrl(const QString& text) {
  return hasScheme(text, u"http");
}

bool isValidFileUrl(const QString& text) {
  const auto url = parsedUrl(text);
  return url && url->isFileUrl();
}

bool matches(QStringView text, QStringView pattern) {
  const auto regex = basis::Regex::tryCompile(pattern);
  return regex && regex->hasMatch(text);
}

bool matches(QStringView text, const basis::Regex& regex) {
  return regex.hasMatch(text);
}

QStringList matchesForRegexInText(QStringView text, QStringView pattern) {
  QStringList out;
  const auto regex = basis::Regex::tryCompile(pattern);
  if (!regex) return out;
  for (const auto& match : regex->allMatches(text)) out.append(match.captured(text));
  return out;
}

QString& removingRegexMatches(QString& text, QStringView pattern, QStringView replacementTemplate) {
  if (const auto regex = basis::Regex::tryCompile(pattern, basis::Regex::CaseInsensitive)) {
    text = regex->replacing(text, replacementTemplate);
  }
  return text;
}

QString replacingOccurrences(QStringView text, const basis::Regex& regex,
                             QStringView replacementTemplate,
                             std::optional<basis::TextRange> range) {
  return regex.replacing(text, replacementTemplate, range);
}

QString regexEscaped(QStringView text) {
  return basis::Regex::escapedPattern(text);
}

} // namespace zentact::strings
