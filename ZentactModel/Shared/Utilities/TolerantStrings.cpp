#include "TolerantStrings.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/Collator.h"
#include "basis/text/Graphemes.h"
#include "basis/time/Locale.h"

namespace zentact {

bool usesSwedishCollation(const basis::Locale& locale) {
  return locale.identifier().startsWith(QLatin1String("sv"));
}

bool isJapaneseLanguage(const basis::Locale& locale) {
  const QString language = locale.languageCode().toLower();
  return language == QLatin1String("ja") || language == QLatin1String("jpn");
}

const QHash<QString, QString>& japaneseKanaFoldingMap() {
  static const QHash<QString, QString> map = [] {
    // Pairs of code points: from, to.
    static constexpr char16_t kPairs[][2] = {
        {0x3041, 0x3042}, {0x3043, 0x3044}, {0x3045, 0x3046}, {0x3047, 0x3048}, {0x3049, 0x304A},
        {0x304C, 0x304B}, {0x304E, 0x304D}, {0x3050, 0x304F}, {0x3052, 0x3051}, {0x3054, 0x3053},
        {0x3056, 0x3055}, {0x3058, 0x3057}, {0x305A, 0x3059}, {0x305C, 0x305B}, {0x305E, 0x305D},
        {0x3060, 0x305F}, {0x3062, 0x3061}, {0x3063, 0x3064}, {0x3065, 0x3064}, {0x3067, 0x3066},
        {0x3069, 0x3068}, {0x3070, 0x306F}, {0x3071, 0x306F}, {0x3073, 0x3072}, {0x3074, 0x3072},
        {0x3076, 0x3075}, {0x3077, 0x3075}, {0x3079, 0x3078}, {0x307A, 0x3078}, {0x307C, 0x307B},
        {0x307D, 0x307B}, {0x3083, 0x3084}, {0x3085, 0x3086}, {0x3087, 0x3088}, {0x308E, 0x308F},
    };
    QHash<QString, QString> result;
    for (const auto& pair : kPairs) result.insert(QString(QChar(pair[0])), QString(QChar(pair[1])));
    return result;
  }();
  return map;
}

QString stringByFoldingJapaneseKana(const QString& text) {
  const auto& map = japaneseKanaFoldingMap();
  QString result;
  result.reserve(text.size());
  // Whole user-perceived characters, so a kana with a combining voicing mark stays.
  basis::forEachGrapheme(text, [&](basis::TextRange range) {
    const QString character = text.mid(range.location, range.length);
    result += map.value(character, character);
    return true;
  });
  return result;
}

QString stringByRemovingJapaneseDiacritics(const QString& text) {
  return isJapaneseLanguage(basis::Locale::current()) ? stringByFoldingJapaneseKana(text) : text;
}

QString stringWithDiacriticsRemoved(const QString& text) {
  const basis::Locale locale = basis::Locale::current();
  if (usesSwedishCollation(locale)) return text;
  return basis::folded(stringByRemovingJapaneseDiacritics(text), basis::FoldDiacritics,
                       locale.identifier());
}

int localizedCaseAndDiacriticInsensitiveCompare(const QString& text,
                                                const std::optional<QString>& other) {
  if (!other) return 1;
  static const basis::Collator collator(QString(),
                                        {basis::Collator::Strength::Primary, /*numeric=*/true});
  return collator.compare(stringByRemovingJapaneseDiacritics(text),
                          stringByRemovingJapaneseDiacritics(*other));
}

int localizedFinderCompare(const QString& text, const std::optional<QString>& other) {
  if (!other) return 1;
  return basis::Collator::standard(basis::Locale::current().identifier()).compare(text, *other);
}

bool isEqualToCaseAndDiacriticalInsensitiveString(const QString& text,
                                                  const std::optional<QString>& other) {
  if (!other) return false;
  const basis::Locale locale = basis::Locale::current();
  const basis::FoldOptions options =
      usesSwedishCollation(locale) ? basis::FoldCase : basis::FoldCase | basis::FoldDiacritics;
  return basis::equalFolded(stringByRemovingJapaneseDiacritics(text),
                            stringByRemovingJapaneseDiacritics(*other), options,
                            locale.identifier());
}

bool isEqualToCaseAndJapaneseDiacriticalInsensitiveString(const QString& text,
                                                          const std::optional<QString>& other) {
  if (!other) return false;
  const basis::Locale locale = basis::Locale::current();
  return basis::equalFolded(stringByRemovingJapaneseDiacritics(text),
                            stringByRemovingJapaneseDiacritics(*other), basis::FoldCase,
                            locale.identifier());
}

} // namespace zentact
