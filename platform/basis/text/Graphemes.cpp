#include "basis/text/Graphemes.h"

#include "basis/core/Error.h"
#include "basis/text/IcuText.h"

#include <unicode/brkiter.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>


namespace basis {
namespace {

// Each thread keeps one character break iterator (creating one loads rules and costs far
// more than a typical text). It is borrowed for the duration of a call, so a callback of
// forEachGrapheme that counts graphemes itself gets a fresh iterator instead of
// disturbing the outer walk.
thread_local std::unique_ptr<icu::BreakIterator> tCachedIterator;

class GraphemeIterator {
public:
  explicit GraphemeIterator(QStringView text) : iterator_(std::move(tCachedIterator)) {
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator_) {
      iterator_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
      if (U_FAILURE(status) || !iterator_) {
        throw basis::Exception(QStringLiteral("basis: ICU character break iterator unavailable"));
      }
    }
    auto utext = icu_text::openUText(text);
    iterator_->setText(utext.get(),
                       status); // shallow-clones the UText; the buffer stays the caller's
  }
  ~GraphemeIterator() {
    if (!tCachedIterator) tCachedIterator = std::move(iterator_);
  }
  GraphemeIterator(const GraphemeIterator&) = delete;
  GraphemeIterator& operator=(const GraphemeIterator&) = delete;

  icu::BreakIterator* operator->() { return iterator_.get(); }

private:
  std::unique_ptr<icu::BreakIterator> iterator_;
};

} // namespace

void forEachGrapheme(QStringView text, const std::function<bool(TextRange)>& visit) {
  if (text.isEmpty()) return;
  GraphemeIterator it(text);
  int32_t start = it->first();
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
    if (!visit(TextRange{start, end - start})) return;
  }
}

std::vector<TextRange> graphemeRanges(QStringView text) {
  std::vector<TextRange> ranges;
  forEachGrapheme(text, [&](TextRange range) {
    ranges.push_back(range);
    return true;
  });
  return ranges;
}

qsizetype graphemeCount(QStringView text) {
  if (text.isEmpty()) return 0;
  GraphemeIterator it(text);
  qsizetype count = 0;
  it->first();
  while (it->next() != icu::BreakIterator::DONE) ++count;
  return count;
}

bool isGraphemeBoundary(QStringView text, qsizetype utf16Index) {
  if (utf16Index < 0 || utf16Index > text.size()) return false;
  if (utf16Index == 0 || utf16Index == text.size()) return true;
  GraphemeIterator it(text);
  return it->isBoundary(static_cast<int32_t>(utf16Index));
}

std::optional<TextRange> graphemeRangeAt(QStringView text, qsizetype utf16Index) {
  if (utf16Index < 0 || utf16Index >= text.size()) return std::nullopt;
  GraphemeIterator it(text);
  const int32_t end = it->following(static_cast<int32_t>(utf16Index));
  const int32_t start = it->previous();
  return TextRange{start, end - start};
}

qsizetype scalarCount(QStringView text) {
  return u_countChar32(icu_text::uchars(text), static_cast<int32_t>(text.size()));
}

std::optional<qsizetype> scalarIndexFromUtf16(QStringView text, qsizetype utf16Index) {
  if (utf16Index < 0 || utf16Index > text.size()) return std::nullopt;
  const UChar* units = icu_text::uchars(text);
  // Inside a surrogate pair is no scalar position.
  if (utf16Index > 0 && utf16Index < text.size() && U16_IS_LEAD(units[utf16Index - 1]) &&
      U16_IS_TRAIL(units[utf16Index])) {
    return std::nullopt;
  }
  return u_countChar32(units, static_cast<int32_t>(utf16Index));
}

std::optional<qsizetype> utf16IndexFromScalar(QStringView text, qsizetype scalarIndex) {
  if (scalarIndex < 0) return std::nullopt;
  const UChar* units = icu_text::uchars(text);
  const auto length = static_cast<int32_t>(text.size());
  int32_t index = 0;
  for (qsizetype n = 0; n < scalarIndex; ++n) {
    if (index >= length) return std::nullopt;
    U16_FWD_1(units, index, length);
  }
  return index;
}

std::optional<qsizetype> graphemeIndexFromUtf16(QStringView text, qsizetype utf16Index) {
  if (utf16Index < 0 || utf16Index > text.size()) return std::nullopt;
  std::optional<qsizetype> found;
  qsizetype count = 0;
  if (utf16Index == 0) return 0;
  forEachGrapheme(text, [&](TextRange range) {
    ++count;
    if (range.end() == utf16Index) found = count;
    return range.end() < utf16Index;
  });
  return found;
}

std::optional<qsizetype> utf16IndexFromGrapheme(QStringView text, qsizetype graphemeIndex) {
  if (graphemeIndex < 0) return std::nullopt;
  if (graphemeIndex == 0) return 0;
  std::optional<qsizetype> found;
  qsizetype count = 0;
  forEachGrapheme(text, [&](TextRange range) {
    if (++count == graphemeIndex) {
      found = range.end();
      return false;
    }
    return true;
  });
  return found;
}

std::optional<TextRange> utf16RangeFromGraphemes(QStringView text, qsizetype location,
                                                 qsizetype length) {
  if (location < 0 || length < 0) return std::nullopt;
  std::optional<qsizetype> start = location == 0 ? std::optional<qsizetype>(0) : std::nullopt;
  std::optional<qsizetype> end =
      location + length == 0 ? std::optional<qsizetype>(0) : std::nullopt;
  qsizetype count = 0;
  forEachGrapheme(text, [&](TextRange range) {
    ++count;
    if (count == location) start = range.end();
    if (count == location + length) {
      end = range.end();
      return false;
    }
    return true;
  });
  if (!start || !end) return std::nullopt;
  return TextRange{*start, *end - *start};
}

} // namespace basis
