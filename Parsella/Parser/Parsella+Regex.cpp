// Regular-expression access for the detectors (cached and guarded queries, capture
// groups) and the recording of where a found value lies in the source text.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Pipeline/RegexMatchCache.h"
#include "Parsella/Text/TextTools.h"

namespace zentact {

namespace {

bool isUsable(const Parsella::Expression& regex) {
  return regex && !regex->pattern().isEmpty();
}

} // namespace

std::optional<basis::RegexMatch> Parsella::cachedFirstMatch(const Expression& regex,
                                                            const QString& text,
                                                            basis::TextRange range) const {
  if (!isUsable(regex)) return std::nullopt;
  debugLog("cachedFirstMatch(for:in:options:range:)", [&] {
    return QStringLiteral(" Requesting first cached match for pattern: ") + regex->pattern();
  });
  RegexMatchCache& cache = RegexMatchCache::shared();
  const auto key =
      RegexMatchCache::CacheKey::make(RegexMatchCache::CacheKind::firstMatch, *regex, text, range);
  const auto lookup = cache.lookupFirstMatch(key);
  if (lookup.entry && lookup.entry->pattern == regex->pattern() &&
      lookup.entry->regularExpressionOptions == regex->options() && lookup.entry->text == text)
    return lookup.entry->value;
  auto result = regex->firstMatch(text, range);
  cache.store(result, key, *regex, text, lookup.generation);
  return result;
}

std::vector<basis::RegexMatch> Parsella::cachedMatches(const Expression& regex, const QString& text,
                                                       basis::TextRange range) const {
  if (!isUsable(regex)) return {};
  debugLog("cachedMatches(for:in:options:range:)", [&] {
    return QStringLiteral(" Requesting cached matches for pattern: ") + regex->pattern();
  });
  RegexMatchCache& cache = RegexMatchCache::shared();
  const auto key =
      RegexMatchCache::CacheKey::make(RegexMatchCache::CacheKind::matches, *regex, text, range);
  const auto lookup = cache.lookupMatches(key);
  std::vector<basis::RegexMatch> result;
  if (lookup.entry && lookup.entry->pattern == regex->pattern() &&
      lookup.entry->regularExpressionOptions == regex->options() && lookup.entry->text == text) {
    result = lookup.entry->value;
  } else {
    result = regex->allMatches(text, range);
    cache.store(result, key, *regex, text, lookup.generation);
  }
  debugLog("cachedMatches(for:in:options:range:)",
           [&] { return QStringLiteral(" Returning %1 cached matches").arg(result.size()); });
  return result;
}

qsizetype Parsella::safeNumberOfMatches(const Expression& regex, const QString& text,
                                        basis::TextRange range) const {
  if (!isUsable(regex)) return 0;
  qsizetype count = 0;
  regex->forEachMatch(text, range, [&](const basis::RegexMatch&) {
    ++count;
    return true;
  });
  return count;
}

std::optional<basis::RegexMatch> Parsella::safeFirstMatch(const Expression& regex,
                                                          const QString& text,
                                                          basis::TextRange range) const {
  if (!isUsable(regex)) return std::nullopt;
  return regex->firstMatch(text, range);
}

QString Parsella::safeStringByReplacingMatches(const Expression& regex, const QString& text,
                                               basis::TextRange range,
                                               const QString& replacementTemplate) const {
  if (!isUsable(regex)) return text;
  return regex->replacing(text, replacementTemplate, range);
}

basis::TextRange Parsella::safeRegexGroupRange(const basis::RegexMatch& match, qsizetype group) {
  if (group < 0 || group >= match.numberOfRanges()) return {};
  return match.range(group);
}

std::optional<QString> Parsella::safeRegexGroupString(const basis::RegexMatch& match,
                                                      qsizetype group, QStringView text) {
  const basis::TextRange r = safeRegexGroupRange(match, group);
  if (!r.isFound() || !r.isWithin(text.size())) return std::nullopt;
  return text.mid(r.location, r.length).toString();
}

void Parsella::addRange(RangeMap& ranges, const ParsedRangeType& type, const QString& matchedText,
                        const std::optional<basis::RegexMatch>& match,
                        const std::optional<QString>& text, const std::optional<QString>& baseText,
                        const std::optional<QString>& originalText) const {
  const char* signature = "addRange(to:type:matchedText:match:text:baseText:originalText:)";
  auto record = [&](basis::TextRange range, const char* message) {
    ranges.insert_or_assign(type, range);
    debugLog(signature, [&] { return QStringLiteral(" ") + QString::fromLatin1(message); });
  };
  debugLog(signature, [&] {
    return QStringLiteral(" Adding range for type ") + type.description() +
           QStringLiteral(", matchedText: '") + matchedText + u'\'';
  });

  const QString& searched = text ? *text : matchedText;
  if (match && match->range().length > 0 && match->range().isWithin(searched.size())) {
    if (originalText && baseText && *originalText != *baseText) {
      debugLog(signature,
               [] { return QStringLiteral(" Mapping range from baseText to originalText"); });
      const basis::TextRange direct = text::find(*originalText, matchedText);
      if (direct.isFound()) return record(direct, "Direct range mapping successful");
      const basis::TextRange baseInOriginal = text::find(*originalText, *baseText);
      const basis::TextRange valueInBase = text::find(*baseText, matchedText);
      if (baseInOriginal.isFound() && valueInBase.isFound()) {
        const qsizetype f = text::charactersBetween(*baseText, 0, valueInBase.location);
        const qsizetype g = text::characterCount(
            QStringView(*baseText).mid(valueInBase.location, valueInBase.length));
        const auto start = text::indexAfterCharacters(*originalText, baseInOriginal.location, f);
        const auto end =
            start ? text::indexAfterCharacters(*originalText, *start, g) : std::nullopt;
        if (!start || !end || *start >= *end) {
          if (debugLogging()) writeDebugLine(QStringLiteral("Error: Calculated range is invalid"));
          return;
        }
        return record({*start, *end - *start}, "Mapped range through baseText successfully");
      }
    } else {
      return record(match->range(), "Used direct string range");
    }
  }

  const QString& target = originalText ? *originalText
                          : baseText   ? *baseText
                          : text       ? *text
                                       : matchedText;
  const text::SearchOptions insensitive = text::CaseInsensitive | text::DiacriticInsensitive;
  const basis::TextRange direct = text::find(target, matchedText, insensitive);
  if (direct.isFound()) return record(direct, "Found direct string match");
  const QString collapsedTarget = text::collapsedWhitespace(target);
  const basis::TextRange fuzzy =
      text::find(collapsedTarget, text::collapsedWhitespace(matchedText), insensitive);
  if (!fuzzy.isFound()) return;
  debugLog(signature, [] { return QStringLiteral(" Found fuzzy match after normalization"); });
  const qsizetype e = text::charactersBetween(collapsedTarget, 0, fuzzy.location);
  const qsizetype d = text::charactersBetween(collapsedTarget, 0, fuzzy.end());
  const qsizetype count = text::characterCount(target);
  if (e >= count || d > count) return;
  const auto start = text::indexAfterCharacters(target, 0, e);
  const auto end = text::indexAfterCharacters(target, 0, d);
  if (!start || !end) return;
  record({*start, *end - *start}, "Added approximate range mapping");
}

} // namespace zentact
