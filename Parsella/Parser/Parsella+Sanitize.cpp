// Text sanitising: decoration of pasted text (typographic dashes, tabs and runs of
// spaces, separator lines, leading bullets, emphasis markers, a sign-off phrase before
// the name) removed line by line, the line structure kept.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

bool isSpaceOrTab(QChar c) {
  return c == u' ' || c == u'\t';
}

bool isDash(QChar c) {
  return c == QChar(0x2013) || c == QChar(0x2014) || c == QChar(0x2212);
}

bool startsAndEndsWith(const QString& text, QStringView marker, qsizetype minimumLength) {
  return text::characterCount(text) > minimumLength && text.startsWith(marker) &&
         text.endsWith(marker);
}

} // namespace

QString Parsella::sanitize(const QString& string) const {
  const char* signature = "sanitize(string:)";
  debugLog(signature, [&] { return QStringLiteral(" Sanitizing string: ") + string; });
  if (string.isEmpty()) {
    debugLog(signature, [] { return QStringLiteral(" Early exit - empty string"); });
    return string;
  }
  const qsizetype length = text::characterCount(string);
  if (length <= 100) {
    debugLog(signature, [&] {
      return QStringLiteral(" Using short string optimization for length %1").arg(length);
    });
    return text::trimmedWhitespaceAndNewlines(sanitizeLines(collapseSpacingAndDashes(string)));
  }
  debugLog(signature,
           [&] { return QStringLiteral(" Using regex optimization for length %1").arg(length); });
  static const basis::Regex dashes(u"[\u2013\u2014\u2212]");
  static const basis::Regex spaces(u" {2,}");
  QString result = dashes.replacing(string, u"-");
  result.replace(u'\t', u' ');
  result = spaces.replacing(result, u" ");
  result = text::trimmedWhitespaceAndNewlines(sanitizeLines(result));
  debugLog(signature, [&] {
    return QStringLiteral(" Sanitized '") + string + QStringLiteral("' -> '") + result + u'\'';
  });
  return result;
}

QString Parsella::collapseSpacingAndDashes(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool inRun = false;
  for (const QChar c : text) {
    if (isSpaceOrTab(c)) {
      if (!inRun) out += u' ';
      inRun = true;
      continue;
    }
    inRun = false;
    out += isDash(c) ? QChar(u'-') : c;
  }
  return text::trimmedWhitespaceAndNewlines(out);
}

QString Parsella::sanitizeLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !basis::CharacterSet::newlines().contains(text[i].unicode())) continue;
    lines.append(sanitizeLine(text.mid(start, i - start)));
    start = i + 1;
  }
  return lines.join(u'\n');
}

QString Parsella::sanitizeLine(const QString& line) {
  QString result = text::trimmedSpacesAndTabs(line);
  if (result.isEmpty()) return QString();
  static const basis::Regex separator(u"^[\\-\\*_•·=]{3,}$");
  if (separator.hasMatch(result)) return QString();
  result = strippingEmphasisMarkers(result);
  static const QString kept = QStringLiteral("+@/(#&?");
  while (!result.isEmpty()) {
    const QStringView first = text::firstCharacter(result);
    if (text::isLetterCharacter(first) || text::isNumberCharacter(first) ||
        (first.size() == 1 && kept.contains(first[0])))
      break;
    result = text::trimmedSpacesAndTabs(QStringView(result).mid(first.size()));
  }
  result = strippingEmphasisMarkers(result);
  static const basis::Regex emphasis[] = {
      basis::Regex(uR"re(\*\*([^*\n]+)\*\*)re"),
      basis::Regex(uR"re(\*([^*\n]+)\*)re"),
      basis::Regex(uR"re(__([^_\n]+)__)re"),
      basis::Regex(uR"re(_([^_\n]+)_)re"),
  };
  for (const basis::Regex& regex : emphasis) result = regex.replacing(result, u"$1");
  if (auto after = textAfterClosingPhrase(result)) return *after;
  return result;
}

QString Parsella::strippingEmphasisMarkers(const QString& text) {
  QString result = text::trimmedWhitespaceAndNewlines(text);
  while (true) {
    if (startsAndEndsWith(result, u"**", 4)) {
      result = result.mid(2, result.size() - 4);
    } else if (startsAndEndsWith(result, u"*", 2)) {
      result = result.mid(1, result.size() - 2);
    } else if (startsAndEndsWith(result, u"__", 4)) {
      result = result.mid(2, result.size() - 4);
    } else if (startsAndEndsWith(result, u"_", 2)) {
      result = result.mid(1, result.size() - 2);
    } else {
      return result;
    }
    result = text::trimmedWhitespaceAndNewlines(result);
  }
}

std::optional<QString> Parsella::textAfterClosingPhrase(const QString& line) {
  static const QStringList phrases = {QStringLiteral("best regards,"),
                                      QStringLiteral("kind regards,"),
                                      QStringLiteral("regards,"),
                                      QStringLiteral("groet,"),
                                      QStringLiteral("groeten,"),
                                      QStringLiteral("cordiali saluti,"),
                                      QStringLiteral("a presto,"),
                                      QStringLiteral("abracos,"),
                                      QStringLiteral("atenciosamente,"),
                                      QStringLiteral("com os melhores cumprimentos,"),
                                      QStringLiteral("melhores cumprimentos,"),
                                      QStringLiteral("respeitosamente,"),
                                      QStringLiteral("saludos cordiales,"),
                                      QStringLiteral("atentamente,"),
                                      QStringLiteral("cordialmente,"),
                                      QStringLiteral("bien cordialement,"),
                                      QStringLiteral("cordialement,"),
                                      QStringLiteral("pozdrawiam,"),
                                      QStringLiteral("z powazaniem,"),
                                      QStringLiteral("z wyrazami szacunku,")};
  const QString folded = text::trimmedWhitespaceAndNewlines(text::foldedLower(line));
  for (const QString& phrase : phrases) {
    if (!folded.startsWith(phrase)) continue;
    const auto end = text::indexAfterCharacters(line, 0, phrase.size());
    if (!end) return std::nullopt;
    const QString rest = text::trimmedWhitespaceAndNewlines(QStringView(line).mid(*end));
    if (rest.isEmpty()) return std::nullopt;
    return rest;
  }
  return std::nullopt;
}

} // namespace zentact
