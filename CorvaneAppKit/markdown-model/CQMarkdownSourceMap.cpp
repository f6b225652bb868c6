#include "CorvaneAppKit/markdown-model/CQMarkdownSourceMap.h"

#include <algorithm>

namespace zentact {

CQMarkdownSourceMap::CQMarkdownSourceMap(const QString& source)
    : CQMarkdownSourceMap(source.toUtf8()) {}

CQMarkdownSourceMap::CQMarkdownSourceMap(const QByteArray& utf8) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.constData());
  const qsizetype size = utf8.size();
  qint64 running = 0;
  std::int32_t lineBytes = 0;
  std::int32_t lineUnits = 0;
  StoredLine line;
  auto finishLine = [&] {
    line.utf8Length = lineBytes;
    lines_.push_back(line);
    line = StoredLine{running, 0, static_cast<std::int32_t>(segments_.size())};
    lineBytes = 0;
    lineUnits = 0;
  };
  qsizetype i = 0;
  while (i < size) {
    const unsigned char byte = bytes[i];
    if (byte == 0x0A || byte == 0x0D) {
      const int units = byte == 0x0D && i + 1 < size && bytes[i + 1] == 0x0A ? 2 : 1;
      i += units;
      running += units;
      finishLine();
      continue;
    }
    if (byte < 0x80) {
      ++i;
      ++lineBytes;
      ++lineUnits;
      ++running;
      continue;
    }
    // The UTF-8 length from the lead byte; a malformed sequence (Qt never writes one)
    // counts its lead byte alone so the walk always advances.
    int n = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (i + n > size) n = static_cast<int>(size - i);
    const int u = n == 4 ? 2 : 1;
    segments_.push_back({lineBytes, lineBytes + n, lineUnits, lineUnits + u});
    i += n;
    lineBytes += n;
    lineUnits += u;
    running += u;
  }
  line.utf8Length = lineBytes;
  lines_.push_back(line);
  sourceUTF16Length_ = running;
}

CQMarkdownSourceMap::Line CQMarkdownSourceMap::line(std::size_t index) const {
  const StoredLine& stored = lines_[index];
  const std::size_t first = static_cast<std::size_t>(stored.firstSegment);
  const std::size_t end = index + 1 < lines_.size()
                              ? static_cast<std::size_t>(lines_[index + 1].firstSegment)
                              : segments_.size();
  return {stored.utf16Start, stored.utf8Length,
          std::span<const NonASCIISegment>(segments_.data() + first, end - first)};
}

std::optional<qint64> CQMarkdownSourceMap::utf16Offset(qint64 lineNumber, qint64 column) const {
  if (lineNumber < 1 || lineNumber > static_cast<qint64>(lines_.size()) || column < 1)
    return std::nullopt;
  const Line line = this->line(static_cast<std::size_t>(lineNumber - 1));
  const qint64 b = column - 1;
  if (b > line.utf8Length) return std::nullopt;
  const auto& segments = line.nonASCIISegments;
  // The last segment whose UTF-8 start is at or before b.
  auto after = std::upper_bound(
      segments.begin(), segments.end(), b,
      [](qint64 value, const NonASCIISegment& segment) { return value < segment.utf8Start; });
  if (after == segments.begin()) return line.utf16Start + b;
  const NonASCIISegment& segment = *(after - 1);
  if (b == segment.utf8Start) return line.utf16Start + segment.utf16Start;
  if (b < segment.utf8End) return std::nullopt;
  return line.utf16Start + segment.utf16End + (b - segment.utf8End);
}

std::optional<basis::TextRange> CQMarkdownSourceMap::utf16Range(
    const markdown::SourceRange& range) const {
  const auto start = utf16Offset(range.start.line, range.start.column);
  if (!start) return std::nullopt;
  const auto end = utf16Offset(range.end.line, range.end.column);
  if (!end || *end < *start || *end > sourceUTF16Length_) return std::nullopt;
  return basis::TextRange{*start, *end - *start};
}

std::optional<basis::TextRange> CQMarkdownSourceMap::utf16Range(
    const std::optional<markdown::SourceRange>& range) const {
  if (!range) return std::nullopt;
  return utf16Range(*range);
}

} // namespace zentact
