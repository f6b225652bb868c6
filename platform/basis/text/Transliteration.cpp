#include "basis/text/Transliteration.h"

#include "basis/core/Error.h"
#include "basis/text/IcuText.h"
#include "basis/text/Normalization.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <map>
#include <memory>

namespace basis {
namespace {

// One instance per transform ID and thread: ICU transliterators keep scratch state, and
// building one from its rules costs far more than running it over a name.
thread_local std::map<QString, std::unique_ptr<icu::Transliterator>> tTransliterators;

const icu::Transliterator* transliterator(QStringView id) {
  const QString key = id.toString();
  auto found = tTransliterators.find(key);
  if (found != tTransliterators.end()) return found->second.get();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> created(
      icu::Transliterator::createInstance(icu_text::alias(id), UTRANS_FORWARD, status));
  if (U_FAILURE(status) || !created) return nullptr;
  return tTransliterators.emplace(key, std::move(created)).first->second.get();
}

QString run(const icu::Transliterator& transform, QStringView text) {
  icu::UnicodeString buffer(icu_text::uchars(text), static_cast<int32_t>(text.size()));
  transform.transliterate(buffer);
  return icu_text::toQString(buffer);
}

QString runBuiltIn(const char16_t* id, QStringView text) {
  const icu::Transliterator* transform = transliterator(QStringView(id));
  if (!transform)
    throw basis::Exception(QString::fromStdString(
        std::string("basis: ICU transform unavailable: " + QString::fromUtf16(id).toStdString())));
  return run(*transform, text);
}

} // namespace

QString strippingMarks(QStringView text) {
  // A direct walk rather than the equivalent ICU transform: folding for comparisons runs
  // this over every name, and the walk is several times faster.
  const QString decomposed = normalized(text, NormalizationForm::NFD);
  QString out;
  out.reserve(decomposed.size());
  icu_text::forEachScalar(decomposed, [&](UChar32 c, int32_t start, int32_t end) {
    if (u_charType(c) != U_NON_SPACING_MARK)
      out.append(QStringView(decomposed).mid(start, end - start));
    return true;
  });
  if (out.size() == decomposed.size() && isNormalized(text, NormalizationForm::NFC))
    return text.toString();
  return normalized(out, NormalizationForm::NFC);
}

QString katakanaToHiragana(QStringView text) {
  // Half-width katakana become full-width first: the Katakana-Hiragana transform only
  // knows the full-width letters.
  return runBuiltIn(u"[[:Katakana:][\\uFF65-\\uFF9F]] Halfwidth-Fullwidth; Katakana-Hiragana",
                    text);
}

std::optional<QString> transliterated(QStringView text, QStringView transformId) {
  if (transformId.isEmpty()) return std::nullopt;
  const icu::Transliterator* transform = transliterator(transformId);
  if (!transform) return std::nullopt;
  return run(*transform, text);
}

} // namespace basis
