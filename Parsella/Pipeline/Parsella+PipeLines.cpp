// "|"-separated contact lines: websites among pipe components, phone components, e-mail
// addresses split by a pipe, the reading of a whole pipe line into the running results,
// and the repair of a name or company that swallowed a pipe-glued web address.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

namespace zentact {

namespace {

QStringList trimmedPipeComponents(const QString& line) {
  QStringList components;
  for (const QString& piece : line.split(u'|')) {
    const QString trimmed = text::trimmedWhitespaceAndNewlines(piece);
    if (!trimmed.isEmpty()) components.append(trimmed);
  }
  return components;
}

QString hostKey(const basis::Url& url) {
  QString host = text::trimmedWhitespaceAndNewlines(url.host().value_or(QString())).toLower();
  if (host.startsWith(u"www.")) host.remove(0, 4);
  return host;
}

// The label under which a new value is stored: "other", else the next free "other-n".
QString newLabel(const Parsella& parser, const LabelMap& values) {
  if (!values.contains(Parsella::otherKey())) return Parsella::otherKey();
  return parser.nextKey(Parsella::otherKey(), values.keys()).value_or(Parsella::otherKey());
}

// The line (between line breaks) that holds the position.
basis::TextRange lineAround(QStringView text, basis::TextRange range) {
  qsizetype start = range.location;
  while (start > 0 && !text::isNewlineCharacter(text.mid(start - 1, 1))) --start;
  qsizetype end = range.end();
  while (end < text.size() && !text::isNewlineCharacter(text.mid(end, 1))) ++end;
  return {start, end - start};
}

} // namespace

const QSet<QString>& Parsella::websiteLabelWords() {
  static const QSet<QString> words = {QStringLiteral("homepage"), QStringLiteral("portfolio"),
                                      QStringLiteral("site"),     QStringLiteral("url"),
                                      QStringLiteral("w"),        QStringLiteral("web"),
                                      QStringLiteral("website")};
  return words;
}

const QSet<QString>& Parsella::pipeContactLabelWords() {
  static const QSet<QString> words = {
      QStringLiteral("account"),  QStringLiteral("accounts"), QStringLiteral("admin"),
      QStringLiteral("billing"),  QStringLiteral("business"), QStringLiteral("contact"),
      QStringLiteral("customer"), QStringLiteral("e"),        QStringLiteral("email"),
      QStringLiteral("emails"),   QStringLiteral("fax"),      QStringLiteral("hello"),
      QStringLiteral("help"),     QStringLiteral("home"),     QStringLiteral("hr"),
      QStringLiteral("id"),       QStringLiteral("info"),     QStringLiteral("m"),
      QStringLiteral("dovi"),     QStringLiteral("mobile"),   QStringLiteral("office"),
      QStringLiteral("personal"), QStringLiteral("phone"),    QStringLiteral("pr"),
      QStringLiteral("ref"),      QStringLiteral("sales"),    QStringLiteral("service"),
      QStringLiteral("support"),  QStringLiteral("team"),     QStringLiteral("tel"),
      QStringLiteral("uid"),      QStringLiteral("work")};
  return words;
}

QString Parsella::pipeWebsiteCandidate(const QString& component) {
  const QString trimmed = text::trimmedWhitespaceAndNewlines(component);
  const qsizetype colon = trimmed.indexOf(u':');
  if (colon < 0) return trimmed;
  const QString label = normalizeSignatureToken(trimmed.left(colon));
  if (!websiteLabelWords().contains(label)) return trimmed;
  return text::trimmedWhitespaceAndNewlines(QStringView(trimmed).mid(colon + 1));
}

std::optional<basis::Url> Parsella::pipeDelimitedWebsiteURL(const QString& component) {
  QString candidate = pipeWebsiteCandidate(component);
  if (candidate.isEmpty() || candidate.contains(u'@')) return std::nullopt;
  const QString lower = candidate.toLower();
  if (!lower.startsWith(u"http://") && !lower.startsWith(u"https://"))
    candidate.prepend(QStringLiteral("https://"));
  const auto url = basis::Url::fromString(candidate);
  if (!url) return std::nullopt;
  const auto normalized = normalizedLinkURL(*url);
  if (!normalized) return std::nullopt;
  const QString host = normalized->host().value_or(QString()).toLower();
  if (!host.contains(u'.')) return std::nullopt;
  const QStringList labels = host.split(u'.');
  for (const QString& label : labels)
    if (label.isEmpty()) return std::nullopt;
  return normalized;
}

bool Parsella::pipeComponentLooksLikePhoneNumber(const QString& component) const {
  qsizetype digits = 0;
  text::forEachCharacter(component, [&](QStringView c) {
    if (text::isNumberCharacter(c)) ++digits;
    return true;
  });
  if (digits < 7) return false;
  if (component.startsWith(u'+')) return true;
  return cachedFirstMatch(enhancedPhoneRegex(), component, fullRange(component)) ||
         cachedFirstMatch(formattedContactNumberRegexp(), component, fullRange(component)) ||
         matchesPhoneShape(component);
}

std::optional<QString> Parsella::pipeVisibleEmailAddress(const QString& component) const {
  if (visibleEmailEvidenceTokenIsURLPathPayload(component)) return std::nullopt;
  return sanitizedVisibleEmailEvidenceIgnoringURLPath(component);
}

bool Parsella::pipeComponentIsWebsiteAmongContactData(const QString& component,
                                                      const QStringList& components) const {
  if (!pipeDelimitedWebsiteURL(component)) return false;
  if (signaturePipeComponentLooksLikeContactData(component)) return true;
  for (const QString& other : components) {
    if (other == component) continue;
    if (other.startsWith(u"mailto:", Qt::CaseInsensitive) || pipeVisibleEmailAddress(other) ||
        looksLikePhoneLine(other))
      return true;
  }
  return false;
}

std::optional<Parsella::PipeSplitEmail> Parsella::pipeSplitEmailCandidate(
    qsizetype index, const QStringList& components, const QString& text,
    basis::TextRange searchRange) const {
  if (index < 1 || index >= components.size()) return std::nullopt;
  const QString& previous = components[index - 1];
  const QString& component = components[index];
  if (previous.isEmpty() || !component.contains(u'@')) return std::nullopt;
  if (pipeDelimitedWebsiteURL(previous) ||
      pipeContactLabelWords().contains(normalizeSignatureToken(previous)))
    return std::nullopt;
  const QString joined = previous + u'|' + component;
  const basis::TextRange found =
      text::find(text, joined, 0, searchRange.location, searchRange.end());
  if (!found.isFound()) return std::nullopt;
  if (!surnameParticles(found.location, text)) {
    if (text::characterCount(previous) != 3 ||
        !text::isLowercaseCharacter(text::firstCharacter(previous)))
      return std::nullopt;
  }
  if (!rangeLiesInVisibleEmailEvidence(found, text)) return std::nullopt;
  const auto address = pipeVisibleEmailAddress(joined);
  if (!address) return std::nullopt;
  return PipeSplitEmail{*address, found, joined};
}

bool Parsella::parsePipeDelimitedContactLine(const QString& line, basis::TextRange searchRange,
                                             const QString& text, LinkSet& links,
                                             LabelMap& emailAddresses, LabelMap& phoneNumbers,
                                             RangeMap& ranges,
                                             const std::optional<QString>& baseText,
                                             const std::optional<QString>& originalText) const {
  const QStringList components = trimmedPipeComponents(line);
  if (components.isEmpty()) return false;

  auto isEmailKind = [&](const QString& c) {
    return c.startsWith(u"mailto:", Qt::CaseInsensitive) || pipeVisibleEmailAddress(c).has_value();
  };
  bool websiteAmongData = false;
  bool labelledValue = false;
  bool allContactData = true;
  bool anyEmail = false;
  bool anyPhone = false;
  for (qsizetype i = 0; i < components.size(); ++i) {
    const QString& c = components[i];
    if (pipeComponentIsWebsiteAmongContactData(c, components)) websiteAmongData = true;
    const bool email = isEmailKind(c);
    const bool phone = pipeComponentLooksLikePhoneNumber(c);
    if (i > 0 && pipeContactLabelWords().contains(normalizeSignatureToken(components[i - 1])) &&
        (email || phone))
      labelledValue = true;
    anyEmail = anyEmail || email;
    anyPhone = anyPhone || phone;
    if (!email && !phone) allContactData = false;
  }
  if (!websiteAmongData && !labelledValue && !(allContactData && anyEmail && anyPhone))
    return false;

  const bool mapping = originalText && *originalText != text;
  // Records the range, mapped into the original text when that differs; the entry is
  // dropped when mapping fails.
  auto record = [&](const ParsedRangeType& type, basis::TextRange range) {
    if (!mapping) {
      ranges[type] = range;
      return;
    }
    if (const auto mapped = mappedRange(text.mid(range.location, range.length), range.location,
                                        text, baseText, *originalText))
      ranges[type] = *mapped;
    else
      ranges.erase(type);
  };
  // Records the range, mapped as its text or else as the value itself; unmapped when both
  // fail.
  auto recordLeniently = [&](const ParsedRangeType& type, basis::TextRange range,
                             const QString& value) {
    if (mapping) {
      for (const QString& needle : {text.mid(range.location, range.length), value}) {
        if (const auto mapped =
                mappedRange(needle, range.location, text, baseText, *originalText)) {
          ranges[type] = *mapped;
          return;
        }
      }
    }
    ranges[type] = range;
  };
  auto existingLabel = [](const LabelMap& values, const QString& value) -> std::optional<QString> {
    for (auto it = values.begin(); it != values.end(); ++it)
      if (it.value() == value) return it.key();
    return std::nullopt;
  };

  bool handled = false;
  for (qsizetype i = 0; i < components.size(); ++i) {
    const QString& component = components[i];
    const basis::TextRange found =
        text::find(text, component, 0, searchRange.location, searchRange.end());
    if (!found.isFound()) continue;

    if (const auto split = pipeSplitEmailCandidate(i, components, text, searchRange)) {
      handled = true;
      if (existingLabel(emailAddresses, split->address)) continue;
      const QString label = newLabel(*this, emailAddresses);
      emailAddresses.insert(label, split->address);
      record(ParsedRangeType::emailAddress(label), split->range);
      continue;
    }

    if (component.toLower().startsWith(u"mailto:")) {
      const auto sanitized = sanitizeMailtoEmailAddress(component);
      const auto address =
          sanitized ? sanitizedVisibleEmailEvidenceIgnoringURLPath(*sanitized) : std::nullopt;
      if (!address) continue;
      const basis::TextRange occurrence =
          text::find(text, *address, text::CaseInsensitive, found.location, found.end());
      if (visibleEmailEvidenceTokenIsURLPathPayload(*address) &&
          !(occurrence.isFound() &&
            urlPathEmailTokenHostMatchesPrecedingName(*address, occurrence.location, text)))
        continue;
      basis::TextRange range = found;
      if (occurrence.isFound())
        range = occurrence;
      else if (const auto part = mailtoAddressRange(text, found))
        range = *part;
      handled = true;
      const auto label = existingLabel(emailAddresses, *address);
      const QString key = label.value_or(newLabel(*this, emailAddresses));
      if (!label) emailAddresses.insert(key, *address);
      recordLeniently(ParsedRangeType::emailAddress(key), range, *address);
      continue;
    }

    if (const auto hashed = hashLabelledEmailToken(found.location, found.end(), text)) {
      handled = true;
      if (existingLabel(emailAddresses, hashed->first)) continue;
      const QString label = newLabel(*this, emailAddresses);
      emailAddresses.insert(label, hashed->first);
      recordLeniently(ParsedRangeType::emailAddress(label), hashed->second, hashed->first);
      continue;
    }

    if (const auto address = pipeVisibleEmailAddress(component);
        address && rangeLiesInVisibleEmailEvidence(found, text)) {
      handled = true;
      if (existingLabel(emailAddresses, *address)) continue;
      const QString label = newLabel(*this, emailAddresses);
      emailAddresses.insert(label, *address);
      record(ParsedRangeType::emailAddress(label), found);
      continue;
    }

    if (pipeComponentLooksLikePhoneNumber(component)) {
      const QString number = sanitizePhoneNumber(component);
      if (digitsOnly(number).size() < 7) continue;
      handled = true;
      if (existingLabel(phoneNumbers, number)) continue;
      const QString label = newLabel(*this, phoneNumbers);
      phoneNumbers.insert(label, number);
      record(ParsedRangeType::phoneNumber(label), found);
      continue;
    }

    if (pipeComponentIsWebsiteAmongContactData(component, components)) {
      const auto url = pipeDelimitedWebsiteURL(component);
      if (!url) continue;
      links.insert(ParsedLink(QStringLiteral("Website"), *url));
      record(ParsedRangeType::link(*url), found);
      handled = true;
    }
  }
  return handled;
}

bool Parsella::lineHoldingComponentContainsOnlyLinks(const QString& component,
                                                     const QString& text) const {
  const basis::TextRange found =
      text::find(text, component, text::CaseInsensitive | text::DiacriticInsensitive);
  if (!found.isFound()) return false;
  const basis::TextRange line = lineAround(text, found);
  static const basis::CharacterSet splitters = basis::CharacterSet::whitespaceAndNewlines().united(
      basis::CharacterSet::fromCharacters(u"|"));
  static const basis::CharacterSet trimSet =
      basis::CharacterSet::fromCharacters(u" \t\r\n,;()<>[]{}\"'");
  qsizetype pieces = 0;
  const QStringView lineText = QStringView(text).mid(line.location, line.length);
  qsizetype from = 0;
  while (from < lineText.size()) {
    const basis::TextRange start = basis::findFirstNotOf(lineText, splitters, from);
    if (!start.isFound()) break;
    const basis::TextRange stop = basis::findFirstOf(lineText, splitters, start.location);
    const qsizetype end = stop.isFound() ? stop.location : lineText.size();
    from = end;
    const QString piece =
        trimmedStrings({lineText.mid(start.location, end - start.location).toString()}, trimSet)
            .first();
    if (piece.isEmpty()) continue;
    ++pieces;
    if (!pipeVisibleEmailAddress(piece) && !pipeDelimitedWebsiteURL(piece)) return false;
  }
  return pieces > 0;
}

void Parsella::reconcilePipeTokensWithLinks(const QString& text, std::optional<ParsedName>& name,
                                            std::optional<QString>& companyName,
                                            const LinkSet& links, RangeMap& ranges) const {
  if (!text.contains(u'|')) return;
  QSet<QString> hosts;
  for (const ParsedLink& link : links) {
    const QString host = hostKey(link.url());
    if (!host.isEmpty()) hosts.insert(host);
  }
  const QStringList tokens = whitespaceSeparatedWords(text);
  for (qsizetype t = 0; t < tokens.size(); ++t) {
    const QString& token = tokens[t];
    if (!token.contains(u'|')) continue;
    QStringList pieces;
    if (token == u"|") {
      if (t > 0) pieces.append(tokens[t - 1]);
      if (t + 1 < tokens.size()) pieces.append(tokens[t + 1]);
    } else {
      pieces = trimmedPipeComponents(token);
    }
    for (const QString& piece : pieces) {
      const auto url = pipeDelimitedWebsiteURL(piece);
      if (!url || !signaturePipeComponentLooksLikeContactData(piece)) continue;
      const QString host = hostKey(*url);
      if (host.isEmpty() || !hosts.contains(host)) continue;

      if (name) {
        const QString display = name->localizedString(nameOrder(), false);
        if (text::contains(display, piece, text::CaseInsensitive)) {
          QStringList kept;
          for (const QString& word : splitIntoWords(display)) {
            const QString bare = trimmedStrings({word}, basis::CharacterSet::punctuation()).first();
            if (bare.compare(piece, Qt::CaseInsensitive) != 0) kept.append(word);
          }
          const QString joined = text::trimmedWhitespaceAndNewlines(kept.join(u' '));
          if (!joined.isEmpty() && joined != display) {
            const ParsedName reparsed = parseName(joined);
            if (!reparsed.localizedString(nameOrder(), false).isEmpty()) {
              name = reparsed;
              ranges.erase(ParsedRangeType::name());
              addRange(ranges, ParsedRangeType::name(), joined, std::nullopt, text, std::nullopt,
                       text);
            }
          }
        }
      }

      if (companyName) {
        QString company = text::trimmedWhitespaceAndNewlines(*companyName).toLower();
        if (company.startsWith(u"www.")) company.remove(0, 4);
        const bool repeats = (!company.isEmpty() && company == host) ||
                             companyName->compare(piece, Qt::CaseInsensitive) == 0;
        if (repeats && !lineHoldingComponentContainsOnlyLinks(piece, text)) {
          companyName.reset();
          ranges.erase(ParsedRangeType::companyName());
        }
      }
    }
  }
}

std::optional<basis::TextRange> Parsella::mappedRange(const QString& value, qsizetype position,
                                                      const QString& text,
                                                      const std::optional<QString>& baseText,
                                                      const QString& originalText) {
  return correspondingRange(value, position, text, baseText, originalText);
}

} // namespace zentact
