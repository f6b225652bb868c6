// Word splitting and token lists shared by the name, job-title and company heuristics.
#include "Parsella/Parser/Parsella.h"

#include "Parsella/Text/TextTools.h"

#include "basis/text/CharacterSet.h"

namespace zentact {

namespace {

QStringList splitWords(QStringView text, bool atCommas) {
  QStringList words;
  QString current;
  text::forEachCharacter(text, [&](QStringView c) {
    const bool separator = text::isWhitespaceCharacter(c) || text::isNewlineCharacter(c) ||
                           (atCommas && (c == u"," || c == u";"));
    if (separator) {
      if (!current.isEmpty()) words.append(current);
      current.clear();
    } else {
      current += c;
    }
    return true;
  });
  if (!current.isEmpty()) words.append(current);
  return words;
}

} // namespace

QStringList Parsella::splitIntoWords(QStringView text) {
  return splitWords(text, false);
}

QStringList Parsella::splitIntoWordsAtCommas(QStringView text) {
  return splitWords(text, true);
}

QStringList Parsella::nonEmptyStrings(const QStringList& strings) {
  QStringList out;
  for (const QString& s : strings)
    if (!s.isEmpty()) out.append(s);
  return out;
}

QStringList Parsella::trimmedStrings(const QStringList& strings, const basis::CharacterSet& set) {
  QStringList out;
  for (const QString& s : strings) out.append(basis::trimmed(s, set));
  return out;
}

QStringList Parsella::sanitizedStrings(const QStringList& strings) const {
  QStringList out;
  for (const QString& s : strings) out.append(sanitize(s));
  return out;
}

bool Parsella::containsNonPunctuation(QStringView text) {
  return basis::findFirstNotOf(text, basis::CharacterSet::punctuation()).isFound();
}

const QSet<QString>& Parsella::contactLabelWords() {
  static const QSet<QString> labels = {
      QStringLiteral("cell"),      QStringLiteral("direct"), QStringLiteral("e"),
      QStringLiteral("email"),     QStringLiteral("emails"), QStringLiteral("fax"),
      QStringLiteral("homepage"),  QStringLiteral("dovi"),   QStringLiteral("mobile"),
      QStringLiteral("m"),         QStringLiteral("office"), QStringLiteral("phone"),
      QStringLiteral("portfolio"), QStringLiteral("site"),   QStringLiteral("tel"),
      QStringLiteral("telephone"), QStringLiteral("t"),      QStringLiteral("url"),
      QStringLiteral("w"),         QStringLiteral("web"),    QStringLiteral("website")};
  return labels;
}

bool Parsella::containsContactLabelToken(const QStringList& tokens) const {
  const QSet<QString>& labels = contactLabelWords();
  for (const QString& token : tokens) {
    if (looksLikeInlineContactData(token)) return true;
    if (labels.contains(normalizeSignatureToken(token))) return true;
  }
  return false;
}

bool Parsella::looksLikeInlineContactData(const QString& token) const {
  const QString trimmed = text::trimmedWhitespaceAndNewlines(token);
  if (trimmed.isEmpty()) return false;
  if (signaturePipeComponentLooksLikeContactData(trimmed)) return true;
  const QString lower = trimmed.toLower();
  for (const char16_t* prefix : {u"mailto:", u"http://", u"https://", u"www."})
    if (lower.startsWith(QStringView(prefix))) return true;
  if (trimmed.contains(u'@')) return true;
  const QStringList pieces = trimmed.split(u'/', Qt::SkipEmptyParts);
  const QString host = pieces.isEmpty() ? trimmed : pieces.first();
  const QStringList labels = host.split(u'.');
  if (labels.size() < 2) return false;
  for (qsizetype i = 0; i < labels.size(); ++i) {
    const QString& label = labels[i];
    const bool last = i + 1 == labels.size();
    if (!last && label.isEmpty()) return false;
    const bool ok = text::allCharacters(label, [&](QStringView c) {
      return last ? text::isLetterCharacter(c) : text::isLabelCharacter(c);
    });
    if (!ok) return false;
  }
  return true;
}

} // namespace zentact
