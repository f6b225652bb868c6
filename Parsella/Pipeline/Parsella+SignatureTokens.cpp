// Signature tokens, hosts and registrable domains: the normalised forms in which the
// signature heuristics compare names, companies, e-mail domains and link hosts.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Pipeline/Orderings.h"
#include "Parsella/Text/TextTools.h"

#include "basis/text/CaseMapping.h"

namespace zentact {

namespace {

bool isTwoLetterLabel(const QString& label) {
  if (text::characterCount(label) != 2) return false;
  const bool letters = text::allCharacters(label, text::isLetterCharacter);
  return letters;
}

QString lastPieceAfterAt(const QString& address) {
  const QStringList pieces = address.split(u'@', Qt::SkipEmptyParts);
  return pieces.isEmpty() ? QString() : pieces.last();
}

} // namespace

QString Parsella::normalizeSignatureToken(const QString& text) {
  QString replaced = text;
  static const std::pair<const char16_t*, const char16_t*> kReplacements[] = {
      {u"ä", u"ae"}, {u"ö", u"oe"}, {u"ü", u"ue"}, {u"Ä", u"ae"},
      {u"Ö", u"oe"}, {u"Ü", u"ue"}, {u"ß", u"ss"}};
  for (const auto& [from, to] : kReplacements)
    replaced.replace(QString::fromUtf16(from), QString::fromUtf16(to));
  const QString folded = text::foldedLower(replaced);
  QString out;
  out.reserve(folded.size());
  text::forEachCharacter(folded, [&](QStringView c) {
    if (text::isLetterCharacter(c) || text::isNumberCharacter(c)) out += c;
    return true;
  });
  return out;
}

std::optional<QString> Parsella::normalizeDomainHost(const std::optional<QString>& host) {
  if (!host) return std::nullopt;
  QString cleaned = text::trimmedWhitespaceAndNewlines(*host).toLower();
  if (cleaned.isEmpty()) return std::nullopt;
  if (cleaned.startsWith(u"www.")) cleaned.remove(0, 4);
  return cleaned;
}

std::optional<QString> Parsella::registrableDomain(const QString& host) {
  QString cleaned = text::trimmedWhitespaceAndNewlines(host).toLower();
  if (cleaned.isEmpty()) return std::nullopt;
  if (cleaned.startsWith(u"www.")) cleaned.remove(0, 4);
  const QStringList labels = cleaned.split(u'.', Qt::SkipEmptyParts);
  if (labels.size() < 2) return cleaned;
  qsizetype n = 2;
  if (labels.size() == 2) {
    n = 2;
  } else if (labels.size() >= 4 && isMultiLabelPublicSuffix(labels.mid(labels.size() - 3))) {
    n = 4;
  } else if (isMultiLabelPublicSuffix(labels.mid(labels.size() - 2)) ||
             isGenericSecondLevelCountrySuffix(labels.mid(labels.size() - 2))) {
    n = 3;
  }
  return labels.mid(std::max<qsizetype>(0, labels.size() - n)).join(u'.');
}

bool Parsella::isMultiLabelPublicSuffix(const QStringList& labels) {
  static const QSet<QString> pairs = {
      QStringLiteral("ac.in"),  QStringLiteral("ac.jp"),   QStringLiteral("ac.uk"),
      QStringLiteral("ad.jp"),  QStringLiteral("asn.au"),  QStringLiteral("co.il"),
      QStringLiteral("co.in"),  QStringLiteral("co.jp"),   QStringLiteral("co.uk"),
      QStringLiteral("co.nz"),  QStringLiteral("com.ar"),  QStringLiteral("com.au"),
      QStringLiteral("com.br"), QStringLiteral("com.my"),  QStringLiteral("com.sg"),
      QStringLiteral("ed.jp"),  QStringLiteral("edu.au"),  QStringLiteral("edu.in"),
      QStringLiteral("edu.sg"), QStringLiteral("firm.in"), QStringLiteral("gen.in"),
      QStringLiteral("go.jp"),  QStringLiteral("gov.au"),  QStringLiteral("gov.in"),
      QStringLiteral("gov.sg"), QStringLiteral("gr.jp"),   QStringLiteral("id.au"),
      QStringLiteral("lg.jp"),  QStringLiteral("me.uk"),   QStringLiteral("mil.in"),
      QStringLiteral("net.au"), QStringLiteral("net.in"),  QStringLiteral("ne.jp"),
      QStringLiteral("nhs.uk"), QStringLiteral("nic.in"),  QStringLiteral("net.sg"),
      QStringLiteral("org.au"), QStringLiteral("org.in"),  QStringLiteral("or.jp"),
      QStringLiteral("org.uk"), QStringLiteral("org.sg"),  QStringLiteral("per.sg"),
      QStringLiteral("plc.uk"), QStringLiteral("res.in"),  QStringLiteral("sch.uk")};
  static const QSet<QString> japaneseLocalGovernment = {
      QStringLiteral("city"), QStringLiteral("metro"), QStringLiteral("pref")};
  static const QSet<QString> japaneseExclusions = {
      QStringLiteral("ac"), QStringLiteral("ad"), QStringLiteral("co"),
      QStringLiteral("ed"), QStringLiteral("go"), QStringLiteral("gr"),
      QStringLiteral("lg"), QStringLiteral("ne"), QStringLiteral("or")};
  QStringList lower;
  for (const QString& label : labels) lower.append(label.toLower());
  if (lower.size() == 2) return pairs.contains(lower[0] + u'.' + lower[1]);
  if (lower.size() == 3) {
    if (lower[0] == u"k12" && lower[2] == u"us" && isTwoLetterLabel(lower[1])) return true;
    return japaneseLocalGovernment.contains(lower[0]) && lower[2] == u"jp" &&
           !japaneseExclusions.contains(lower[1]);
  }
  return false;
}

bool Parsella::isGenericSecondLevelCountrySuffix(const QStringList& labels) {
  static const QSet<QString> generic = {
      QStringLiteral("ac"),  QStringLiteral("edu"), QStringLiteral("gen"), QStringLiteral("go"),
      QStringLiteral("gov"), QStringLiteral("id"),  QStringLiteral("mil"), QStringLiteral("ne"),
      QStringLiteral("or"),  QStringLiteral("res"), QStringLiteral("sch")};
  return labels.size() == 2 && generic.contains(labels[0].toLower()) &&
         isTwoLetterLabel(labels[1].toLower());
}

std::optional<QString> Parsella::normalizedRegistrableDomainStem(const QString& domain) {
  const QStringList labels = domain.split(u'.', Qt::SkipEmptyParts);
  if (labels.isEmpty()) return std::nullopt;
  const QString stem = normalizeSignatureToken(labels.first());
  if (stem.isEmpty()) return std::nullopt;
  return stem;
}

std::optional<QString> Parsella::normalizedRegistrableDomainStemOfHost(const QString& host) {
  const auto domain = registrableDomain(host);
  if (!domain) return std::nullopt;
  return normalizedRegistrableDomainStem(*domain);
}

QSet<QString> Parsella::normalizedLinkDomainStems(const std::vector<ParsedLink>& links) {
  QSet<QString> stems;
  for (const ParsedLink& link : links) {
    const auto host = link.url().host();
    if (!host || !emailDomainLabelsAreValid(*host)) continue;
    const auto domain = registrableDomain(*host);
    if (!domain) continue;
    const QStringList labels = domain->split(u'.', Qt::SkipEmptyParts);
    if (labels.isEmpty()) continue;
    const QString token = normalizeSignatureToken(labels.first());
    if (!token.isEmpty()) stems.insert(token);
  }
  return stems;
}

QSet<QString> Parsella::normalizedEmailLocalParts(const LabelMap& emailAddresses) {
  QSet<QString> parts;
  for (const QString& address : emailAddresses) {
    const QStringList pieces = address.split(u'@', Qt::SkipEmptyParts);
    if (pieces.isEmpty()) continue;
    parts.insert(normalizeSignatureToken(pieces.first()));
  }
  return parts;
}

std::optional<QString> Parsella::sharedEmailAndLinkDomain(const LabelMap& emailAddresses,
                                                          const std::vector<ParsedLink>& links) {
  QSet<QString> emailDomains;
  for (const QString& address : emailAddresses)
    if (auto domain = registrableDomain(lastPieceAfterAt(address))) emailDomains.insert(*domain);
  QSet<QString> linkDomains;
  for (const ParsedLink& link : links)
    if (const auto host = link.url().host())
      if (auto domain = registrableDomain(*host)) linkDomains.insert(*domain);
  QStringList shared;
  for (const QString& domain : emailDomains)
    if (linkDomains.contains(domain)) shared.append(domain);
  if (shared.isEmpty()) return std::nullopt;
  sortLongestFirst(shared);
  return shared.first();
}

bool Parsella::looksLikeBareDomain(const QString& text) {
  return text.contains(u'.') && !text.contains(u' ') && !text.contains(u'@') &&
         registrableDomain(text).has_value();
}

QStringList Parsella::whitespaceSeparatedWords(QStringView text) {
  return splitIntoWords(text);
}

QStringList Parsella::letterDigitRuns(QStringView text) {
  return text::runsOfCharacters(
      text, [](QStringView c) { return text::isLetterCharacter(c) || text::isNumberCharacter(c); });
}

QString Parsella::restoringLeadingCompanySymbol(const QString& text) const {
  const QString s = sanitize(text);
  const QString t = text::trimmedWhitespaceAndNewlines(text);
  if (s.isEmpty() || t.isEmpty()) return s;
  const QStringView c = text::firstCharacter(t);
  if (c != u"." && c != u"*") return s;
  if (c == u"*" && t.endsWith(u'*') && text::characterCount(t) >= 2) return s;
  const QString rest = t.mid(c.size());
  const QStringView restFirst = text::firstCharacter(rest);
  if (rest.isEmpty() || !(text::isLetterCharacter(restFirst) || text::isNumberCharacter(restFirst)))
    return s;
  if (s.startsWith(c)) return s;
  const QString key = normalizeSignatureToken(s);
  if (!key.isEmpty() && key == normalizeSignatureToken(rest)) return c.toString() + s;
  return s;
}

} // namespace zentact
