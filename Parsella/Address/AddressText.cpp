#include "Parsella/Address/AddressText.h"

#include "basis/text/CaseMapping.h"

namespace zentact::address {

namespace {

// Calls f(scalar, index, length) for each scalar of the text.
template <class F>
void forEachScalar(const QString& text, F&& f) {
  for (qsizetype i = 0; i < text.size();) {
    char32_t scalar = text[i].unicode();
    qsizetype length = 1;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
      length = 2;
    }
    if (!f(scalar, i, length)) return;
    i += length;
  }
}

} // namespace

QString trimmed(const QString& text) {
  return basis::trimmed(text, basis::CharacterSet::whitespaceAndNewlines());
}

bool isBlank(const std::optional<QString>& text) {
  return !text || isBlank(*text);
}

std::optional<QString> value(const AddressComponents& components, const QString& key) {
  const auto it = components.constFind(key);
  if (it == components.constEnd()) return std::nullopt;
  return *it;
}

QString keepingOnly(const QString& text, const basis::CharacterSet& set) {
  QString out;
  out.reserve(text.size());
  forEachScalar(text, [&](char32_t scalar, qsizetype index, qsizetype length) {
    if (set.contains(scalar)) out.append(text.mid(index, length));
    return true;
  });
  return out;
}

QString tokenKey(const QString& text) {
  return keepingOnly(basis::toLower(text), basis::CharacterSet::alphanumerics());
}

bool containsAny(const QString& text, const basis::CharacterSet& set) {
  bool found = false;
  forEachScalar(text, [&](char32_t scalar, qsizetype, qsizetype) {
    found = set.contains(scalar);
    return !found;
  });
  return found;
}

bool hasDecimalDigit(const QString& text) {
  return containsAny(text, basis::CharacterSet::decimalDigits());
}

bool hasLetter(const QString& text) {
  return containsAny(text, basis::CharacterSet::letters());
}

bool consistsOf(const QString& text, const basis::CharacterSet& set) {
  if (text.isEmpty()) return false;
  bool all = true;
  forEachScalar(text, [&](char32_t scalar, qsizetype, qsizetype) {
    all = set.contains(scalar);
    return all;
  });
  return all;
}

QStringList splitAtAny(const QString& text, const QString& separators) {
  QStringList pieces;
  QString current;
  for (const QChar c : text) {
    if (separators.contains(c)) {
      if (!current.isEmpty()) pieces.append(current);
      current.clear();
    } else {
      current.append(c);
    }
  }
  if (!current.isEmpty()) pieces.append(current);
  return pieces;
}

QStringList splitAt(const QString& text, const basis::CharacterSet& set) {
  QStringList pieces;
  QString current;
  forEachScalar(text, [&](char32_t scalar, qsizetype index, qsizetype length) {
    if (set.contains(scalar)) {
      if (!current.isEmpty()) pieces.append(current);
      current.clear();
    } else {
      current.append(text.mid(index, length));
    }
    return true;
  });
  if (!current.isEmpty()) pieces.append(current);
  return pieces;
}

QString foldedKey(const QString& text) {
  const QString folded =
      basis::folded(text, basis::FoldCase | basis::FoldDiacritics, QStringLiteral("en_US_POSIX"));
  return keepingOnly(basis::toLower(folded), basis::CharacterSet::alphanumerics());
}

basis::Exception decodingFailure(const QString& detail) {
  return basis::Exception(
      QStringLiteral(
          "The data couldn\u2019t be read because it isn\u2019t in the correct format (") +
      detail + QStringLiteral(")."));
}

bool equalIgnoringCase(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace zentact::address
