#include "basis/text/Regex.h"

#include "basis/core/Error.h"
#include "basis/text/IcuText.h"

#include <unicode/parseerr.h>
#include <unicode/regex.h>
#include <unicode/utypes.h>

#include <limits>

namespace basis {

class Regex::Impl {
public:
  QString pattern;
  Options options = 0;
  // Null for the empty pattern, which matches nothing. RegexPattern is immutable once
  // compiled and documented safe to share between threads; matchers are per call.
  std::unique_ptr<icu::RegexPattern> compiled;
  qsizetype groups = 0;
  QChar everyMatchEndsWith; // null when the pattern gives no such promise

  // The matcher over the searched range, none when nothing in it can match.
  std::unique_ptr<icu::RegexMatcher> matcherOver(const icu::UnicodeString& input, QStringView text,
                                                 TextRange searched) const {
    qsizetype end = searched.end();
    if (!everyMatchEndsWith.isNull()) {
      const qsizetype last =
          text.mid(searched.location, searched.length).lastIndexOf(everyMatchEndsWith);
      if (last < 0) return nullptr;
      end = searched.location + last + 1;
    }
    auto m = matcher(input);
    UErrorCode status = U_ZERO_ERROR;
    m->region(static_cast<int32_t>(searched.location), static_cast<int32_t>(end), status);
    if (U_FAILURE(status)) return nullptr;
    return m;
  }

  std::unique_ptr<icu::RegexMatcher> matcher(const icu::UnicodeString& input) const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(compiled->matcher(input, status));
    if (U_FAILURE(status) || !m)
      throw basis::Exception(QStringLiteral("basis::Regex: cannot create a matcher"));
    return m;
  }
};

namespace {

uint32_t icuFlags(Regex::Options options) {
  uint32_t flags = 0;
  if (options & Regex::CaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
  if (options & Regex::AllowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
  if (options & Regex::IgnoreMetacharacters) flags |= UREGEX_LITERAL;
  if (options & Regex::DotMatchesLineSeparators) flags |= UREGEX_DOTALL;
  if (options & Regex::AnchorsMatchLines) flags |= UREGEX_MULTILINE;
  if (options & Regex::UseUnixLineSeparators) flags |= UREGEX_UNIX_LINES;
  if (options & Regex::UseUnicodeWordBoundaries) flags |= UREGEX_UWORD;
  return flags;
}

RegexMatch currentMatch(icu::RegexMatcher& m) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t groups = m.groupCount();
  std::vector<TextRange> ranges;
  ranges.reserve(static_cast<size_t>(groups) + 1);
  for (int32_t g = 0; g <= groups; ++g) {
    const int32_t start = m.start(g, status);
    const int32_t end = m.end(g, status);
    ranges.push_back(start < 0 ? TextRange{} : TextRange{start, end - start});
  }
  return RegexMatch(std::move(ranges));
}

} // namespace

QString RegexMatch::captured(QStringView text, qsizetype group) const {
  const TextRange r = range(group);
  if (!r.isFound() || !r.isWithin(text.size())) return QString();
  return text.mid(r.location, r.length).toString();
}

Regex::Regex(QStringView pattern, Options options) : Regex(pattern, options, QChar()) {}

Regex::Regex(QStringView pattern, Options options, QChar everyMatchEndsWith) {
  auto impl = std::make_shared<Impl>();
  impl->pattern = pattern.toString();
  impl->options = options;
  impl->everyMatchEndsWith = everyMatchEndsWith;
  if (!pattern.isEmpty()) {
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    impl->compiled.reset(icu::RegexPattern::compile(icu_text::alias(pattern), icuFlags(options),
                                                    parseError, status));
    if (U_FAILURE(status) || !impl->compiled) {
      const qsizetype offset = parseError.offset >= 0 ? parseError.offset : kNotFound;
      throw RegexError(QStringLiteral("Invalid regular expression \"%1\" at offset %2: %3")
                           .arg(impl->pattern, QString::number(offset),
                                QString::fromLatin1(u_errorName(status))),
                       impl->pattern, offset);
    }
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> probe(impl->compiled->matcher(status));
    if (U_FAILURE(status) || !probe)
      throw basis::Exception(QStringLiteral("basis::Regex: cannot create a matcher"));
    impl->groups = probe->groupCount();
  }
  impl_ = std::move(impl);
}

std::optional<Regex> Regex::tryCompile(QStringView pattern, Options options) {
  try {
    return Regex(pattern, options);
  } catch (const RegexError&) {
    return std::nullopt;
  }
}

const QString& Regex::pattern() const {
  return impl_->pattern;
}
Regex::Options Regex::options() const {
  return impl_->options;
}
qsizetype Regex::numberOfCaptureGroups() const {
  return impl_->groups;
}

void Regex::forEachMatch(QStringView text, std::optional<TextRange> range,
                         const std::function<bool(const RegexMatch&)>& visit) const {
  if (!impl_->compiled) return;
  const TextRange searched = range.value_or(TextRange{0, text.size()});
  if (!searched.isWithin(text.size())) return;
  const icu::UnicodeString input = icu_text::alias(text);
  auto m = impl_->matcherOver(input, text, searched);
  if (!m) return;
  UErrorCode status = U_ZERO_ERROR;
  while (U_SUCCESS(status) && m->find(status)) {
    if (!visit(currentMatch(*m))) return;
  }
}

qsizetype Regex::countMatches(QStringView text, qsizetype limit,
                              std::optional<TextRange> range) const {
  if (!impl_->compiled || limit <= 0) return 0;
  const TextRange searched = range.value_or(TextRange{0, text.size()});
  if (!searched.isWithin(text.size())) return 0;
  const icu::UnicodeString input = icu_text::alias(text);
  auto m = impl_->matcherOver(input, text, searched);
  if (!m) return 0;
  qsizetype count = 0;
  UErrorCode status = U_ZERO_ERROR;
  while (count < limit && U_SUCCESS(status) && m->find(status)) ++count;
  return count;
}

std::optional<RegexMatch> Regex::firstMatch(QStringView text,
                                            std::optional<TextRange> range) const {
  std::optional<RegexMatch> first;
  forEachMatch(text, range, [&](const RegexMatch& match) {
    first = match;
    return false;
  });
  return first;
}

std::vector<RegexMatch> Regex::allMatches(QStringView text, std::optional<TextRange> range) const {
  std::vector<RegexMatch> matches;
  forEachMatch(text, range, [&](const RegexMatch& match) {
    matches.push_back(match);
    return true;
  });
  return matches;
}

bool Regex::matchesEntirely(QStringView text) const {
  if (!impl_->compiled) return false;
  const icu::UnicodeString input = icu_text::alias(text);
  auto m = impl_->matcher(input);
  UErrorCode status = U_ZERO_ERROR;
  const bool matched = m->matches(status);
  return U_SUCCESS(status) && matched;
}

QString Regex::expandTemplate(QStringView text, const RegexMatch& match,
                              QStringView replacementTemplate) const {
  QString out;
  out.reserve(replacementTemplate.size());
  const qsizetype n = replacementTemplate.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = replacementTemplate[i];
    if (c == u'\\' && i + 1 < n) {
      out.append(replacementTemplate[++i]);
    } else if (c == u'$' && i + 1 < n && replacementTemplate[i + 1].isDigit() &&
               replacementTemplate[i + 1].unicode() < 0x80) {
      // The first digit always belongs to the reference; further digits only while the
      // number still names an existing group ("$10" with one group is group 1, then "0").
      qsizetype group = replacementTemplate[++i].unicode() - u'0';
      while (i + 1 < n && replacementTemplate[i + 1].unicode() >= u'0' &&
             replacementTemplate[i + 1].unicode() <= u'9') {
        const qsizetype longer = group * 10 + (replacementTemplate[i + 1].unicode() - u'0');
        if (longer > impl_->groups) break;
        group = longer;
        ++i;
      }
      if (group < match.numberOfRanges()) out.append(match.captured(text, group));
    } else {
      out.append(c);
    }
  }
  return out;
}

QString Regex::replacing(QStringView text, QStringView replacementTemplate,
                         std::optional<TextRange> range) const {
  QString out;
  qsizetype copied = 0;
  forEachMatch(text, range, [&](const RegexMatch& match) {
    const TextRange whole = match.range();
    out.append(text.mid(copied, whole.location - copied));
    out.append(expandTemplate(text, match, replacementTemplate));
    copied = whole.end();
    return true;
  });
  if (copied == 0 && out.isEmpty()) return text.toString();
  out.append(text.mid(copied));
  return out;
}

QString Regex::escapedPattern(QStringView text) {
  static const QString metacharacters = QStringLiteral("\\^$.|?*+()[]{}-/#&~ \t\n\r");
  QString out;
  out.reserve(text.size() * 2);
  for (const QChar c : text) {
    if (metacharacters.contains(c)) out.append(u'\\');
    out.append(c);
  }
  return out;
}

} // namespace basis
