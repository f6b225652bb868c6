// Value range location: where a value found in a working copy of the text stands in the
// source text, and the final passes that (re)locate stored e-mail addresses and the name.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

namespace {

// Occurrences of the value that lie wholly before the position, not overlapping.
qsizetype occurrencesBefore(const QString& value, qsizetype position, const QString& working) {
  qsizetype count = 0;
  qsizetype from = 0;
  while (true) {
    const basis::TextRange found = text::find(working, value, 0, from, position);
    if (!found.isFound()) return count;
    ++count;
    from = found.end();
  }
}

bool isBlankCharacter(QStringView character) {
  return text::isWhitespaceCharacter(character) || text::isNewlineCharacter(character);
}

} // namespace

std::optional<basis::TextRange> Parsella::correspondingRange(const QString& value,
                                                             qsizetype position,
                                                             const QString& working,
                                                             const std::optional<QString>& context,
                                                             const QString& target) {
  const qsizetype n = occurrencesBefore(value, position, working);
  basis::TextRange region{0, target.size()};
  if (context) {
    const basis::TextRange block = text::find(target, *context);
    if (block.isFound()) region = block;
  }
  const basis::TextRange first = text::find(target, value, 0, region.location, region.end());
  if (!first.isFound()) return std::nullopt;
  basis::TextRange current = first;
  for (qsizetype i = 0; i < n; ++i) {
    current = text::find(target, value, 0, current.end(), region.end());
    if (!current.isFound()) return first;
  }
  return current;
}

std::optional<basis::TextRange> Parsella::exactCorrespondingRange(const QString& value,
                                                                  qsizetype position,
                                                                  const QString& working,
                                                                  const QString& target) {
  const qsizetype n = occurrencesBefore(value, position, working);
  qsizetype from = 0;
  for (qsizetype i = 0; i <= n; ++i) {
    const basis::TextRange found = text::find(target, value, 0, from);
    if (!found.isFound()) return std::nullopt;
    if (i == n) return found;
    from = found.end();
  }
  return std::nullopt;
}

std::optional<basis::TextRange> Parsella::caseInsensitiveRange(const QString& needle,
                                                               const QString& text, qsizetype lower,
                                                               qsizetype upper) {
  const basis::TextRange found = text::find(text, needle, text::CaseInsensitive, lower, upper);
  if (!found.isFound()) return std::nullopt;
  return found;
}

bool Parsella::isEnclosedInAngleBrackets(basis::TextRange range, QStringView text) {
  if (range.location <= 0 || range.end() > text.size()) return false;
  qsizetype before = range.location;
  while (before > 0 && isBlankCharacter(text.mid(before - 1, 1))) --before;
  if (before == 0 || text[before - 1] != u'<') return false;
  qsizetype after = range.end();
  while (after < text.size() && isBlankCharacter(text.mid(after, 1))) ++after;
  return after < text.size() && text[after] == u'>';
}

std::optional<basis::TextRange> Parsella::angleBracketedRange(const QString& needle,
                                                              const QString& text) {
  // Folded once: the needle may occur many times before its bracketed occurrence.
  const text::FoldedSearch search(text, text::CaseInsensitive | text::DiacriticInsensitive);
  qsizetype from = 0;
  while (true) {
    const basis::TextRange found = search.find(needle, from);
    if (!found.isFound()) return std::nullopt;
    if (found.location > 0 && found.end() < text.size() && isEnclosedInAngleBrackets(found, text))
      return found;
    from = found.end();
  }
}

void Parsella::recordEmailAddressRanges(const LabelMap& emailAddresses,
                                        const std::optional<QString>& text, RangeMap& ranges) {
  if (!text) return;
  for (auto it = emailAddresses.constBegin(); it != emailAddresses.constEnd(); ++it) {
    const ParsedRangeType key = ParsedRangeType::emailAddress(it.key());
    if (it.key() != otherKey() && ranges.count(key) != 0) continue;
    auto range = angleBracketedRange(it.value(), *text);
    if (!range) {
      const basis::TextRange plain =
          text::find(*text, it.value(), text::CaseInsensitive | text::DiacriticInsensitive);
      if (plain.isFound()) range = plain;
    }
    if (range) ranges.insert_or_assign(key, *range);
  }
}

void Parsella::refineNameRange(const std::optional<ParsedName>& name,
                               const std::optional<QString>& text, RangeMap& ranges) {
  if (!text || ranges.empty() || ranges.count(ParsedRangeType::name()) == 0 || !name) return;
  QStringList parts;
  for (const auto* part : {&name->prefix(), &name->firstName(), &name->middleName(),
                           &name->lastName(), &name->suffix()})
    if (*part) parts.append(**part);
  const QString nameText = parts.join(u' ');
  if (nameText.isEmpty()) return;
  const QString collapsed = text::collapsedWhitespace(*text);
  const basis::TextRange found =
      text::find(collapsed, nameText, text::CaseInsensitive | text::DiacriticInsensitive);
  if (!found.isFound()) return;
  const qsizetype a = text::charactersBetween(collapsed, 0, found.location);
  const qsizetype b = text::charactersBetween(collapsed, 0, found.end());
  std::optional<qsizetype> start;
  std::optional<qsizetype> end;
  qsizetype count = 0;
  qsizetype index = 0;
  const QString& source = *text;
  while (index <= source.size()) {
    if (count == a && !start) start = index;
    if (count == b && !end) end = index;
    if (index == source.size()) break;
    const QStringView c = text::firstCharacter(QStringView(source).mid(index));
    if (isBlankCharacter(c)) {
      while (index < source.size() &&
             isBlankCharacter(text::firstCharacter(QStringView(source).mid(index))))
        index += text::firstCharacter(QStringView(source).mid(index)).size();
    } else {
      index += c.size();
    }
    ++count;
  }
  if (!start || !end || *start >= *end) return;
  ranges.insert_or_assign(ParsedRangeType::name(), basis::TextRange{*start, *end - *start});
}

} // namespace zentact
