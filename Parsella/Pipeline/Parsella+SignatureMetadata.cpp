// Signature metadata segments: legal boilerplate, acronyms, contact labels and web
// addresses among the "|"-separated pieces of a signature line.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CaseMapping.h"

namespace zentact {

namespace {

bool isLabelPrefix(const QString& token) {
  return Parsella::contactLabelWords().contains(token) && token != u"e" && token != u"emails";
}

} // namespace

bool Parsella::looksLikeLegalMetadataSegment(const QString& segment) {
  static const QStringList phrases = {QStringLiteral("register court"),
                                      QStringLiteral("registered office"),
                                      QStringLiteral("aufsichtsrat")};
  static const QSet<QString> words = {
      QStringLiteral("hrb"),   QStringLiteral("nip"),  QStringLiteral("registergericht"),
      QStringLiteral("regon"), QStringLiteral("sitz"), QStringLiteral("vorstand")};
  static const QSet<QString> triggers = {QStringLiteral("license"), QStringLiteral("register"),
                                         QStringLiteral("tva"), QStringLiteral("vat")};
  static const QSet<QString> companions = {
      QStringLiteral("court"), QStringLiteral("id"),     QStringLiteral("no"),
      QStringLiteral("nr"),    QStringLiteral("number"), QStringLiteral("office"),
      QStringLiteral("tax"),   QStringLiteral("uid"),    QStringLiteral("ust")};
  const QString folded = text::foldedLower(segment);
  for (const QString& phrase : phrases)
    if (folded.contains(phrase)) return true;
  const QStringList tokens = letterDigitRuns(folded);
  bool trigger = false;
  for (const QString& token : tokens) {
    if (words.contains(token)) return true;
    if (triggers.contains(token)) trigger = true;
  }
  if (!trigger) return false;
  for (const QString& token : tokens) {
    if (companions.contains(token)) return true;
    for (QChar c : token)
      if (c.isDigit()) return true;
  }
  return folded.contains(u':');
}

bool Parsella::pipeMetadataComponentLooksLikeStandaloneAcronym(const QString& component) {
  const QString t = text::trimmedWhitespaceAndNewlines(component);
  const qsizetype count = text::characterCount(t);
  if (count < 2 || count > 5 || t.contains(u'.')) return false;
  const bool ok = text::allCharacters(
      t, [](QStringView c) { return text::isUppercaseCharacter(c) || text::isNumberCharacter(c); });
  return ok;
}

bool Parsella::pipeMetadataComponentIsStandaloneContactLabel(const QString& component) {
  return Parsella::contactLabelWords().contains(normalizeSignatureToken(component));
}

QString Parsella::valueAfterContactLabel(const QString& component) {
  const qsizetype colon = component.indexOf(u':');
  if (colon < 0) return component;
  const QString label =
      normalizeSignatureToken(text::trimmedWhitespaceAndNewlines(component.left(colon)));
  if (!isLabelPrefix(label)) return component;
  const QString value = text::trimmedWhitespaceAndNewlines(QStringView(component).mid(colon + 1));
  return value.isEmpty() ? component : value;
}

bool Parsella::looksLikeWebAddress(const QString& component, bool allowingUppercase) {
  const QString t = text::trimmedWhitespaceAndNewlines(component);
  if (t.isEmpty()) return false;
  const QString lower = basis::toLower(t);
  for (const char16_t* prefix : {u"http://", u"https://", u"www."})
    if (lower.startsWith(QStringView(prefix))) return true;
  const QStringList pieces = lower.split(u'/', Qt::SkipEmptyParts);
  const QString host = pieces.isEmpty() ? lower : pieces.first();
  const QStringList labels = host.split(u'.');
  if (labels.size() < 2) return false;
  for (const QString& label : labels) {
    if (label.isEmpty()) return false;
    const bool ok = text::allCharacters(label, text::isLabelCharacter);
    if (!ok) return false;
  }
  if (!allowingUppercase && t != lower) return false;
  const bool letters = text::allCharacters(labels.last(), text::isLetterCharacter);
  return letters;
}

bool Parsella::looksLikeTitleCaseWords(const QString& line) {
  static const QSet<QString> connectives = {QStringLiteral("and"), QStringLiteral("for"),
                                            QStringLiteral("of"), QStringLiteral("the"),
                                            QStringLiteral("to")};
  const QStringList words = whitespaceSeparatedWords(line);
  if (words.isEmpty() || words.size() > 4) return false;
  bool counted = false;
  for (const QString& word : words) {
    QStringList letters;
    text::forEachCharacter(word, [&](QStringView c) {
      if (text::isLetterCharacter(c)) letters.append(c.toString());
      return true;
    });
    if (letters.isEmpty()) continue;
    counted = true;
    const QString joined = letters.join(QString());
    if (connectives.contains(basis::toLower(joined))) continue;
    if (basis::toUpper(joined) == joined) continue;
    const QString rest = letters.mid(1).join(QString());
    if (text::isUppercaseCharacter(letters.first()) && basis::toLower(rest) == rest) continue;
    return false;
  }
  return counted;
}

QString Parsella::strippingLegalMetadata(const QString& pipeLine) {
  QStringList pieces;
  for (const QString& piece : pipeLine.split(u'|')) {
    const QString t = text::trimmedWhitespaceAndNewlines(piece);
    if (!t.isEmpty()) pieces.append(t);
  }
  if (pieces.size() >= 2) {
    for (qsizetype i = 1; i < pieces.size(); ++i)
      if (looksLikeLegalMetadataSegment(pieces[i])) return pieces.first();
  }
  return pipeLine;
}

} // namespace zentact
