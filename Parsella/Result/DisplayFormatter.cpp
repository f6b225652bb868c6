#include "Parsella/Result/DisplayFormatter.h"

#include "basis/text/CaseMapping.h"

#include <QStringList>

namespace zentact::display {

namespace {

bool isEastAsianScalar(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF)       // Hangul Jamo
         || (c >= 0x3040 && c <= 0x30FF)    // Hiragana, Katakana
         || (c >= 0x3400 && c <= 0x4DBF)    // Han extension A
         || (c >= 0x4E00 && c <= 0x9FFF)    // Han
         || (c >= 0xAC00 && c <= 0xD7AF)    // Hangul syllables
         || (c >= 0xF900 && c <= 0xFAFF)    // Han compatibility
         || (c >= 0x20000 && c <= 0x2FA1F); // Han supplementary planes
}

// Whether every letter of the text is Han, Hangul or Kana (and there is one).
bool isEastAsianName(const QString& text) {
  bool any = false;
  for (char32_t c : text.toUcs4()) {
    if (isEastAsianScalar(c)) {
      any = true;
    } else if (QChar::isLetter(c)) {
      return false;
    }
  }
  return any;
}

void appendNonEmpty(QStringList& list, const QString& text) {
  const QString t = text.trimmed();
  if (!t.isEmpty()) list.append(t);
}

QString joinedNonEmpty(const QStringList& parts, const QString& separator) {
  QStringList kept;
  for (const QString& p : parts) appendNonEmpty(kept, p);
  return kept.join(separator);
}

enum class AddressStyle { us, gb, de, fr, jp, other };

AddressStyle styleFor(const QString& country) {
  const QString c = basis::folded(country.trimmed(), basis::FoldCase | basis::FoldDiacritics);
  static const QStringList us = {QStringLiteral("us"), QStringLiteral("usa"),
                                 QStringLiteral("united states"),
                                 QStringLiteral("united states of america")};
  static const QStringList gb = {QStringLiteral("gb"),
                                 QStringLiteral("uk"),
                                 QStringLiteral("united kingdom"),
                                 QStringLiteral("great britain"),
                                 QStringLiteral("england"),
                                 QStringLiteral("scotland"),
                                 QStringLiteral("wales")};
  static const QStringList de = {QStringLiteral("de"), QStringLiteral("germany"),
                                 QStringLiteral("deutschland")};
  static const QStringList fr = {QStringLiteral("fr"), QStringLiteral("france")};
  static const QStringList jp = {QStringLiteral("jp"), QStringLiteral("japan"),
                                 QStringLiteral("日本")};
  if (us.contains(c)) return AddressStyle::us;
  if (gb.contains(c)) return AddressStyle::gb;
  if (de.contains(c)) return AddressStyle::de;
  if (fr.contains(c)) return AddressStyle::fr;
  if (jp.contains(c)) return AddressStyle::jp;
  return AddressStyle::other;
}

} // namespace

std::optional<QString> fullName(const NameParts& parts) {
  QString result;
  if (isEastAsianName(parts.family + parts.given + parts.middle)) {
    const QString core = joinedNonEmpty({parts.family, parts.middle, parts.given}, QString());
    result = joinedNonEmpty({parts.prefix, core, parts.suffix}, QStringLiteral(" "));
  } else {
    result = joinedNonEmpty({parts.prefix, parts.given, parts.middle, parts.family, parts.suffix},
                            QStringLiteral(" "));
  }
  if (result.isEmpty()) return std::nullopt;
  return result;
}

QString postalAddressLines(const AddressParts& a) {
  const QString space = QStringLiteral(" ");
  QStringList lines;
  switch (styleFor(a.country)) {
    case AddressStyle::us:
      lines = {a.street, a.subLocality,
               joinedNonEmpty({a.city, joinedNonEmpty({a.state, a.postalCode}, space)},
                              QStringLiteral(", ")),
               a.country};
      break;
    case AddressStyle::gb:
      lines = {a.street, a.subLocality, a.city, a.state, a.postalCode, a.country};
      break;
    case AddressStyle::de:
    case AddressStyle::fr:
      lines = {a.street, a.subLocality, joinedNonEmpty({a.postalCode, a.city}, space), a.state,
               a.country};
      break;
    case AddressStyle::jp:
      lines = {a.postalCode, joinedNonEmpty({a.state, a.city, a.subLocality}, QString()), a.street,
               a.country};
      break;
    case AddressStyle::other:
      lines = {a.street, a.subLocality, joinedNonEmpty({a.city, a.state, a.postalCode}, space),
               a.country};
      break;
  }
  return joinedNonEmpty(lines, QStringLiteral("\n"));
}

} // namespace zentact::display
