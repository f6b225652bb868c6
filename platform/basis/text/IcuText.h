#pragma once
// Internal to basis: views of QString buffers as ICU strings, without copying.
// Includes ICU headers, so it must never be included by a public header.

#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace basis::icu_text {

// A read-only icu::UnicodeString aliasing the view's buffer. The view must outlive it.
inline icu::UnicodeString alias(QStringView text) {
  return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()),
                            static_cast<int32_t>(text.size()));
}

inline const UChar* uchars(QStringView text) {
  return reinterpret_cast<const UChar*>(text.utf16());
}

inline QString toQString(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

struct UTextCloser {
  void operator()(UText* text) const { utext_close(text); }
};
using UTextPtr = std::unique_ptr<UText, UTextCloser>;

// A UText over the view's buffer, for break iterators. The view must outlive it.
inline UTextPtr openUText(QStringView text) {
  UErrorCode status = U_ZERO_ERROR;
  return UTextPtr(
      utext_openUChars(nullptr, uchars(text), static_cast<int64_t>(text.size()), &status));
}

// Calls visit(scalar, start, end) for each scalar of the text with its UTF-16 span; a lone
// surrogate is a scalar of its own. Stops early when visit returns false.
template <typename Visit>
void forEachScalar(QStringView text, Visit&& visit) {
  const UChar* units = uchars(text);
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U16_NEXT(units, i, length, c);
    if (!visit(c, start, i)) return;
  }
}

// Runs an ICU "write into a UChar buffer" function, growing the buffer once when ICU
// reports the size it needs. `fill(buffer, capacity, status)` returns the needed length.
// None when ICU fails.
template <typename Fill>
std::optional<QString> fillString(qsizetype estimate, Fill&& fill) {
  QString out;
  out.resize(estimate);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length =
      fill(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.resize(length);
    length = fill(reinterpret_cast<UChar*>(out.data()), length, &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  out.truncate(length);
  return out;
}

// ICU locale from an identifier such as "tr", "de_DE" or "en-US"; empty is the root locale.
icu::Locale localeFor(QStringView identifier);

} // namespace basis::icu_text
