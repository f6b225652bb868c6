#include "basis/text/Normalization.h"

#include "basis/core/Error.h"
#include "basis/text/IcuText.h"

#include <unicode/normalizer2.h>
#include <unicode/unorm.h>
#include <QHash>


namespace basis {
namespace {

// The Normalizer2 instances are singletons owned by ICU and safe to share between threads.
const icu::Normalizer2& normalizer(NormalizationForm form) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* instance = nullptr;
  switch (form) {
    case NormalizationForm::NFC:
      instance = icu::Normalizer2::getNFCInstance(status);
      break;
    case NormalizationForm::NFD:
      instance = icu::Normalizer2::getNFDInstance(status);
      break;
    case NormalizationForm::NFKC:
      instance = icu::Normalizer2::getNFKCInstance(status);
      break;
    case NormalizationForm::NFKD:
      instance = icu::Normalizer2::getNFKDInstance(status);
      break;
  }
  if (U_FAILURE(status) || !instance)
    throw basis::Exception(QStringLiteral("basis: ICU normalizer unavailable"));
  return *instance;
}

} // namespace

QString normalized(QStringView text, NormalizationForm form) {
  const icu::Normalizer2& n = normalizer(form);
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString source = icu_text::alias(text);
  // Most text is already normalized; quick check avoids building a second string.
  const int32_t prefix = n.spanQuickCheckYes(source, status);
  if (U_SUCCESS(status) && prefix == source.length()) return text.toString();
  status = U_ZERO_ERROR;
  const icu::UnicodeString result = n.normalize(source, status);
  if (U_FAILURE(status)) return text.toString();
  return icu_text::toQString(result);
}

bool isNormalized(QStringView text, NormalizationForm form) {
  UErrorCode status = U_ZERO_ERROR;
  const bool yes = normalizer(form).isNormalized(icu_text::alias(text), status);
  return U_SUCCESS(status) && yes;
}

bool canonicallyEqual(QStringView a, QStringView b) {
  if (a == b) return true;
  UErrorCode status = U_ZERO_ERROR;
  // unorm_compare works incrementally on the FCD forms, without normalizing both texts.
  const int32_t order =
      unorm_compare(icu_text::uchars(a), static_cast<int32_t>(a.size()), icu_text::uchars(b),
                    static_cast<int32_t>(b.size()), U_COMPARE_CODE_POINT_ORDER, &status);
  return U_SUCCESS(status) && order == 0;
}

size_t canonicalHash(QStringView text, size_t seed) {
  if (isNormalized(text, NormalizationForm::NFD)) return qHash(text, seed);
  return qHash(normalized(text, NormalizationForm::NFD), seed);
}

} // namespace basis
