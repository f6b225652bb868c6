#include "CorvaneAppKit/markdown-model/MarkdownText.h"

#include "basis/text/Graphemes.h"

#include <algorithm>

namespace zentact::markdown {

bool isAllASCII(QStringView text) {
  for (QChar c : text)
    if (c.unicode() >= 0x80) return false;
  return true;
}

char32_t firstScalar(QStringView text) {
  if (text.isEmpty()) return 0;
  if (text.size() >= 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
    return QChar::surrogateToUcs4(text[0], text[1]);
  return text[0].unicode();
}

Characters::Characters(QStringView text) : text_(text), ascii_(isAllASCII(text)) {
  if (ascii_) return;
  boundaries_.reserve(static_cast<std::size_t>(text.size()) + 1);
  boundaries_.push_back(0);
  basis::forEachGrapheme(text, [&](basis::TextRange range) {
    boundaries_.push_back(range.end());
    return true;
  });
  if (boundaries_.back() != text.size()) boundaries_.push_back(text.size());
}

qsizetype Characters::next(qsizetype i) const {
  if (i >= text_.size()) return text_.size();
  if (ascii_)
    return text_[i] == u'\r' && i + 1 < text_.size() && text_[i + 1] == u'\n' ? i + 2 : i + 1;
  auto it = std::upper_bound(boundaries_.begin(), boundaries_.end(), i);
  return it == boundaries_.end() ? text_.size() : *it;
}

qsizetype Characters::previous(qsizetype i) const {
  if (i <= 0) return 0;
  if (ascii_) return i >= 2 && text_[i - 1] == u'\n' && text_[i - 2] == u'\r' ? i - 2 : i - 1;
  auto it = std::lower_bound(boundaries_.begin(), boundaries_.end(), i);
  return it == boundaries_.begin() ? 0 : *(it - 1);
}

namespace {
bool isTerminator(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar(0x0085) || c == QChar(0x2028) || c == QChar(0x2029);
}
} // namespace

LineRange lineRangeFrom(QStringView text, qsizetype start) {
  const qsizetype size = text.size();
  qsizetype i = start;
  while (i < size && !isTerminator(text[i])) ++i;
  LineRange line{start, i, i};
  if (i < size) line.end = text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n' ? i + 2 : i + 1;
  return line;
}

LineRange lineRangeAt(QStringView text, qsizetype p) {
  p = std::clamp<qsizetype>(p, 0, text.size());
  qsizetype start = p;
  while (start > 0) {
    const QChar before = text[start - 1];
    if (isTerminator(before)) {
      // A CR followed by LF ends its line only after the LF.
      if (before == u'\r' && start < text.size() && text[start] == u'\n') {
        --start;
        continue;
      }
      break;
    }
    --start;
  }
  return lineRangeFrom(text, start);
}

LineTable::LineTable(QStringView text) {
  for (qsizetype start = 0;;) {
    const LineRange line = lineRangeFrom(text, start);
    lines_.push_back(line);
    if (line.end >= text.size() || line.end == line.start) break;
    start = line.end;
  }
  // A text ending with a terminator has a last, empty line after it.
  if (lines_.back().end > lines_.back().contentsEnd && lines_.back().end == text.size())
    lines_.push_back({text.size(), text.size(), text.size()});
}

LineRange LineTable::lineAt(qsizetype p) const {
  // The last line that starts at or before p, unless p is inside that line's terminator
  // pair... which still belongs to it; a position equal to a line's end belongs to the next.
  auto it =
      std::upper_bound(lines_.begin(), lines_.end(), p,
                       [](qsizetype value, const LineRange& line) { return value < line.start; });
  return it == lines_.begin() ? lines_.front() : *(it - 1);
}

bool isEscapedAt(QStringView text, qsizetype i) {
  qsizetype count = 0;
  while (i - count - 1 >= 0 && text[i - count - 1] == u'\\') ++count;
  return count % 2 == 1;
}

qsizetype indexOf(QStringView text, QStringView needle, qsizetype from, qsizetype to) {
  if (needle.isEmpty() || from < 0 || to - from < needle.size()) return basis::kNotFound;
  const qsizetype found = text.first(to).indexOf(needle, from);
  return found < 0 ? basis::kNotFound : found;
}

} // namespace zentact::markdown
