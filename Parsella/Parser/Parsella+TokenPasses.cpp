// The link pass and the token e-mail pass of a single-line text: websites (pipe tokens
// after the last ">", then the link detector over the whole text) and e-mail addresses
// written in tokens, pipe lists, "mailto:" values and "label#address" forms.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/links/LinkDetector.h"

namespace zentact {

namespace {

const basis::CharacterSet& tokenSeparators() {
  static const basis::CharacterSet set = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u";,"));
  return set;
}

struct Token {
  QString text;
  basis::TextRange range;
};

// The tokens of what follows the last ">" (the whole text without one).
std::vector<Token> tokensAfterLastAngleBracket(const QString& text) {
  const qsizetype start = text.lastIndexOf(u'>') + 1;
  std::vector<Token> tokens;
  qsizetype from = start;
  while (from < text.size()) {
    const basis::TextRange begin = basis::findFirstNotOf(text, tokenSeparators(), from);
    if (!begin.isFound()) break;
    const basis::TextRange stop = basis::findFirstOf(text, tokenSeparators(), begin.location);
    const qsizetype end = stop.isFound() ? stop.location : text.size();
    tokens.push_back(
        {text.mid(begin.location, end - begin.location), {begin.location, end - begin.location}});
    from = end;
  }
  return tokens;
}

// Whether every scalar of the character is in the set.
bool isWhollyIn(QStringView character, const basis::CharacterSet& set) {
  for (qsizetype i = 0; i < character.size(); ++i) {
    if (character[i].isLowSurrogate()) continue;
    if (!set.containsScalarAt(character, i)) return false;
  }
  return !character.isEmpty();
}

bool holdsAnyOf(QStringView character, const basis::CharacterSet& set) {
  for (qsizetype i = 0; i < character.size(); ++i) {
    if (character[i].isLowSurrogate()) continue;
    if (set.containsScalarAt(character, i)) return true;
  }
  return false;
}

basis::TextRange trimmedRange(basis::TextRange range, QStringView text) {
  static const basis::CharacterSet trim =
      basis::CharacterSet::fromCharacters(u" \t\r\n,;:()<>[]{}|\"'");
  qsizetype start = range.location;
  qsizetype end = range.end();
  while (start < end && isWhollyIn(text::firstCharacter(text.mid(start, end - start)), trim))
    start += text::firstCharacter(text.mid(start, end - start)).size();
  while (end > start && isWhollyIn(text::lastCharacter(text.mid(start, end - start)), trim))
    end -= text::lastCharacter(text.mid(start, end - start)).size();
  return {start, end - start};
}

QStringList nonEmptyPipeParts(QStringView text) {
  QStringList parts;
  for (QStringView part : text.split(u'|', Qt::SkipEmptyParts)) parts.append(part.toString());
  return parts;
}

} // namespace

void Parsella::recordLinkRange(const basis::Url& url, basis::TextRange range,
                               const QString& matched, const QString& text,
                               const std::optional<QString>& baseText,
                               const std::optional<QString>& originalText, RangeMap& ranges) {
  const ParsedRangeType key = ParsedRangeType::link(url);
  if (!originalText || *originalText == text) {
    ranges[key] = range;
    return;
  }
  if (const auto found = correspondingRange(matched, range.location, text, baseText, *originalText))
    ranges[key] = *found;
  else
    ranges.erase(key);
}

void Parsella::detectLinks(const QString& text, LinkSet& links, RangeMap& ranges,
                           const std::optional<QString>& baseText,
                           const std::optional<QString>& originalText) const {
  // Pipe-glued websites written after a formatted address.
  for (const Token& token : tokensAfterLastAngleBracket(text)) {
    if (!token.text.contains(u'|')) continue;
    for (const QString& part : nonEmptyPipeParts(token.text)) {
      const QString piece = text::trimmedWhitespaceAndNewlines(part);
      const auto url = pipeDelimitedWebsiteURL(piece);
      if (!url) continue;
      const basis::TextRange found =
          text::find(text, piece, 0, token.range.location, token.range.end());
      if (!found.isFound()) continue;
      links.insert(ParsedLink(QStringLiteral("Website"), *url));
      recordLinkRange(*url, found, piece, text, baseText, originalText, ranges);
    }
  }
  for (const basis::DetectedLink& detected : basis::detectLinks(text))
    recordDetectedLink(detected, text, links, ranges, baseText, originalText);
}

void Parsella::recordDetectedLink(const basis::DetectedLink& detected, const QString& text,
                                  LinkSet& links, RangeMap& ranges,
                                  const std::optional<QString>& baseText,
                                  const std::optional<QString>& originalText) const {
  const auto scheme = detected.url.scheme();
  if (!scheme) return;
  const QString lowerScheme = scheme->toLower();
  if (lowerScheme != u"http" && lowerScheme != u"https") return;
  const basis::TextRange range = detected.range;
  if (linkMatchIsInsideEmailToken(range, text) || matchStartIsInsideURL(range.location, text))
    return;
  const QString matched = text.mid(range.location, range.length);
  if (matched.contains(u'|')) {
    bool recorded = false;
    for (const QString& part : nonEmptyPipeParts(matched)) {
      const QString piece = text::trimmedWhitespaceAndNewlines(part);
      const auto url = pipeDelimitedWebsiteURL(piece);
      if (!url) continue;
      const basis::TextRange found = text::find(text, piece, 0, range.location, range.end());
      if (!found.isFound()) continue;
      links.insert(ParsedLink(QStringLiteral("Website"), *url));
      recordLinkRange(*url, found, piece, text, baseText, originalText, ranges);
      recorded = true;
    }
    if (recorded) return;
  }
  basis::Url url = normalizedLinkURL(detected.url).value_or(detected.url);
  // A bare host comes back as "http"; only a link written with "http://" keeps it.
  if (url.scheme() == u"http" && !matched.startsWith(u"http://")) {
    if (const auto secure =
            basis::Url::fromString(QStringLiteral("https") + url.absoluteString().mid(4)))
      url = *secure;
  }
  links.insert(ParsedLink(QStringLiteral("Website"), url));
  recordLinkRange(url, range, matched, text, baseText, originalText, ranges);
}

std::optional<QString> Parsella::displayNameBeforeAngleBracket(qsizetype position,
                                                               const QString& text) const {
  if (position <= 0 || position > text.size()) return std::nullopt;
  const qsizetype bracket = text.lastIndexOf(u'<', position - 1);
  if (bracket < 0) return std::nullopt;
  const QString cleaned = sanitize(text.left(bracket));
  if (cleaned.isEmpty()) return std::nullopt;
  return cleaned;
}

bool Parsella::slashLocalPartMatchesDisplayName(const QString& address,
                                                const QString& displayName) {
  const qsizetype at = address.indexOf(u'@');
  if (at <= 0) return false;
  const QStringView local = QStringView(address).left(at);
  const qsizetype slash = local.indexOf(u'/');
  if (slash < 0) return false;
  const QStringView segment = local.mid(slash + 1);
  for (QChar c : {QChar(u'/'), QChar(u'?'), QChar(u'#'), QChar(u'.')})
    if (segment.contains(c)) return false;
  const QList<QStringView> labels = local.left(slash).split(u'.');
  if (labels.size() < 2) return false;
  QStringList normalizedLabels;
  for (QStringView label : labels) {
    if (label.isEmpty() || !text::allCharacters(label, text::isLabelCharacter)) return false;
    normalizedLabels.append(normalizeSignatureToken(label.toString()));
  }
  QStringList words;
  for (const QString& word : text::runsOfCharacters(displayName, text::isLabelCharacter)) {
    const QString normalized = normalizeSignatureToken(word);
    if (!normalized.isEmpty()) words.append(normalized);
  }
  if (words.size() < normalizedLabels.size()) return false;
  const QString rest = normalizedLabels.mid(1).join(QString());
  for (qsizetype j = 0; j + 1 < words.size(); ++j)
    if (words[j] == normalizedLabels.first() && words.mid(j + 1).join(QString()) == rest)
      return true;
  return false;
}

basis::TextRange Parsella::cutGluedEmailSuffix(basis::TextRange range, const QString& text) {
  const qsizetype at = text.indexOf(u'@', range.location);
  if (at < 0 || at >= range.end()) return range;
  for (QChar separator : {QChar(u'|'), QChar(u':')}) {
    const qsizetype found = text.indexOf(separator, at);
    if (found < 0 || found + 1 >= range.end()) continue;
    const QStringView before = QStringView(text).mid(range.location, found - range.location);
    const QStringView after = QStringView(text).mid(found + 1, range.end() - found - 1);
    if (!before.contains(u'.')) continue;
    if (after.contains(u'.') || text::contains(after, u"http://", text::CaseInsensitive) ||
        text::contains(after, u"https://", text::CaseInsensitive))
      return {range.location, found - range.location};
  }
  return range;
}

void Parsella::detectTokenEmailAddresses(const QString& text, LabelMap& emailAddresses,
                                         RangeMap& ranges, const std::optional<QString>& baseText,
                                         const std::optional<QString>& originalText) const {
  auto add = [&](const QString& address, basis::TextRange range, const QString& visible) {
    for (const QString& value : emailAddresses)
      if (value == address) return;
    const QString key = nextKey(otherKey(), emailAddresses.keys()).value_or(otherKey());
    emailAddresses.insert(key, address);
    const ParsedRangeType type = ParsedRangeType::emailAddress(key);
    if (!originalText || *originalText == text) {
      ranges[type] = range;
    } else if (const auto found =
                   correspondingRange(visible, range.location, text, baseText, *originalText)) {
      ranges[type] = *found;
    } else {
      ranges.erase(type);
    }
  };

  for (const Token& token : tokensAfterLastAngleBracket(text)) {
    const QStringList parts = nonEmptyPipeParts(token.text);
    bool anyURL = false;
    for (const QString& part : parts) anyURL = anyURL || pipeDelimitedWebsiteURL(part).has_value();
    std::vector<basis::TextRange> candidates;
    auto partRange = [&](const QString& part) {
      const basis::TextRange found =
          text::find(text, part, 0, token.range.location, token.range.end());
      if (found.isFound()) candidates.push_back(found);
    };
    if (!anyURL) {
      bool allAddresses = parts.size() >= 2;
      for (const QString& part : parts)
        allAddresses = allAddresses && part.contains(u'@') && part.contains(u'.');
      if (allAddresses)
        for (const QString& part : parts) partRange(part);
      else
        candidates.push_back(token.range);
    } else if (parts.size() < 2) {
      candidates.push_back(token.range);
    } else {
      const QStringList pieces = parts;
      for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pipeDelimitedWebsiteURL(pieces[i])) continue;
        if (const auto split = pipeSplitEmailCandidate(i, pieces, text, token.range))
          candidates.push_back(split->range);
        else if (pieces[i].contains(u'@') && pieces[i].contains(u'.'))
          partRange(pieces[i]);
      }
    }

    for (basis::TextRange candidate : candidates) {
      candidate = trimmedRange(candidate, text);
      for (const char16_t* marker : {u"|https://", u"|http://", u":https://", u":http://"}) {
        const basis::TextRange found =
            text::find(text, marker, text::CaseInsensitive, candidate.location, candidate.end());
        if (found.isFound()) {
          candidate.length = found.location - candidate.location;
          break;
        }
      }
      candidate = cutGluedEmailSuffix(candidate, text);
      const QString c = text.mid(candidate.location, candidate.length);
      if (!c.contains(u'@') || !c.contains(u'.')) continue;
      const auto displayName = displayNameBeforeAngleBracket(candidate.location, text);

      if (c.toLower().startsWith(u"mailto:")) {
        const auto a = sanitizeMailtoEmailAddress(c);
        if (!a) continue;
        std::optional<QString> address;
        if (!visibleEmailEvidenceTokenIsURLPathPayload(*a)) {
          address = sanitizedVisibleEmailEvidenceIgnoringURLPath(*a);
        } else if (const auto e = sanitizedVisibleEmailEvidenceIgnoringURLPath(*a)) {
          const basis::TextRange inC = text::find(c, *e, text::CaseInsensitive);
          if (inC.isFound() && urlPathEmailTokenHostMatchesPrecedingName(
                                   *e, candidate.location + inC.location, text))
            address = e;
          else if (displayName && slashLocalPartMatchesDisplayName(*e, *displayName))
            address = e;
        }
        if (!address) continue;
        const auto visible = mailtoAddressRange(text, candidate);
        const basis::TextRange range = visible.value_or(candidate);
        add(*address, range, text.mid(range.location, range.length));
        continue;
      }

      static const basis::CharacterSet boundaries =
          basis::CharacterSet::whitespaceAndNewlines().united(
              basis::CharacterSet::fromCharacters(u"<>;,|:()[]{}\"'"));
      const basis::TextRange around = text::widenedRange(
          text, candidate, [](QStringView ch) { return holdsAnyOf(ch, boundaries); });
      const QString aroundText = text.mid(around.location, around.length);
      if (const qsizetype hash = aroundText.indexOf(u'#'); !aroundText.isEmpty() && hash >= 0) {
        qsizetype valueStart = hash + 1;
        while (valueStart < aroundText.size() && aroundText[valueStart] == u'#') ++valueStart;
        const QString label = aroundText.left(hash);
        const QString value = aroundText.mid(valueStart);
        if (emailKeyValueLabelAllowsHashSeparator(label) &&
            !visibleEmailEvidenceTokenIsURLPathPayload(value)) {
          if (const auto address = sanitizedVisibleEmailEvidenceIgnoringURLPath(value)) {
            add(*address, {around.location + valueStart, value.size()}, value);
            continue;
          }
        }
      }
      auto takeVisible = [&]() {
        if (const auto address = sanitizedVisibleEmailEvidenceIgnoringURLPath(c))
          add(*address, candidate, c);
      };
      if (rangeLiesInVisibleEmailEvidence(candidate, text)) {
        takeVisible();
      } else if (visibleEmailEvidenceTokenIsURLPathPayload(c) && displayName) {
        const QString joined = *displayName + u' ' + c;
        if (urlPathEmailTokenHostMatchesPrecedingName(c, displayName->size() + 1, joined) ||
            slashLocalPartMatchesDisplayName(c, *displayName))
          takeVisible();
      }
    }
  }
}

} // namespace zentact
