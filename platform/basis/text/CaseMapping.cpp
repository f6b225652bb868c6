#include "basis/text/CaseMapping.h"

#include "basis/core/Error.h"
#include "basis/text/IcuText.h"
#include "basis/text/Normalization.h"
#include "basis/text/Transliteration.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>


namespace basis {

namespace {

using CaseFunction = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

QString mapCase(QStringView text, QStringView locale, CaseFunction function) {
  if (text.isEmpty()) return text.toString();
  const icu::Locale icuLocale = icu_text::localeFor(locale);
  // Full mappings can grow a text (ß -> SS, ŉ -> ʼN).
  return icu_text::fillString(text.size() + 8,
                              [&](UChar* buffer, int32_t capacity, UErrorCode* status) {
                                return function(buffer, capacity, icu_text::uchars(text),
                                                static_cast<int32_t>(text.size()),
                                                icuLocale.getName(), status);
                              })
      .value_or(text.toString());
}

bool turkic(QStringView locale) {
  if (locale.isEmpty()) return false;
  // The language points into the locale object, which must outlive the comparison.
  const icu::Locale icuLocale = icu_text::localeFor(locale);
  const char* language = icuLocale.getLanguage();
  return qstrcmp(language, "tr") == 0 || qstrcmp(language, "az") == 0;
}

QString foldCase(const QString& text, bool turkicRules) {
  const uint32_t options = turkicRules ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
  return icu_text::fillString(text.size() + 8,
                              [&](UChar* buffer, int32_t capacity, UErrorCode* status) {
                                return u_strFoldCase(buffer, capacity, icu_text::uchars(text),
                                                     static_cast<int32_t>(text.size()), options,
                                                     status);
                              })
      .value_or(text);
}

// Every <wide> and <narrow> character lies in U+3000 (ideographic space) or in the
// Halfwidth and Fullwidth Forms block; most texts hold none and skip the fold.
bool hasWidthVariants(QStringView text) {
  for (const QChar c : text) {
    if (c.unicode() == 0x3000 || (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF)) return true;
  }
  return false;
}

// Replaces each character whose compatibility decomposition is tagged <wide> or <narrow>
// by that decomposition: "Ａ" -> "A", half-width "ｶ" -> "カ".
QString foldWidth(const QString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status))
    throw basis::Exception(QStringLiteral("basis: ICU normalizer unavailable"));
  QString out;
  out.reserve(text.size());
  icu_text::forEachScalar(text, [&](UChar32 c, int32_t start, int32_t end) {
    const auto type =
        static_cast<UDecompositionType>(u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE));
    icu::UnicodeString decomposition;
    if ((type == U_DT_WIDE || type == U_DT_NARROW) && nfkd->getDecomposition(c, decomposition)) {
      out.append(icu_text::toQString(decomposition));
    } else {
      out.append(QStringView(text).mid(start, end - start));
    }
    return true;
  });
  return out;
}

} // namespace

QString toUpper(QStringView text, QStringView locale) {
  return mapCase(text, locale, u_strToUpper);
}
QString toLower(QStringView text, QStringView locale) {
  return mapCase(text, locale, u_strToLower);
}

QString folded(QStringView text, FoldOptions options, QStringView locale) {
  QString out = text.toString();
  if ((options & FoldWidth) && hasWidthVariants(out)) out = foldWidth(out);
  if (options & FoldCase) out = foldCase(out, turkic(locale));
  if (options & FoldDiacritics) return strippingMarks(out); // composes its result
  // Case folding can leave decomposed sequences (e.g. "ǰ" folds to "j" + U+030C), so the
  // result is composed once more to make equal texts equal code unit for code unit.
  if (!isNormalized(out, NormalizationForm::NFC)) out = normalized(out, NormalizationForm::NFC);
  return out;
}

bool equalFolded(QStringView a, QStringView b, FoldOptions options, QStringView locale) {
  if (a == b) return true;
  return folded(a, options, locale) == folded(b, options, locale);
}

} // namespace basis
