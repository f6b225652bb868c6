#pragma once
// CQMarkdownSourceMap: turns document-model positions (1-based line, 1-based column in
// UTF-8 bytes of the line, ends exclusive) into UTF-16 offsets and ranges of the source
// string it was built from. Lines end at LF, CR or CR LF, nothing else, so an empty
// source has one empty line and a source ending with a break has a last, empty line.
//
// Built in one pass; pure ASCII lines map by addition, others by a binary search over
// one segment per non-ASCII scalar. A position it cannot place (outside the line table,
// past the end of a line, inside a multi-byte scalar) gives none. Immutable value; any
// thread.

#include "CorvaneAppKit/markdown-model/MarkdownDocument.h"

#include "basis/text/TextRange.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zentact {

class CQMarkdownSourceMap {
public:
  // Offsets relative to the start of the segment's line.
  struct NonASCIISegment {
    std::int32_t utf8Start = 0;
    std::int32_t utf8End = 0;
    std::int32_t utf16Start = 0;
    std::int32_t utf16End = 0;
    bool operator==(const NonASCIISegment&) const = default;
  };
  // One source line: where it starts in the whole source, its UTF-8 length without the
  // line break, and one segment per non-ASCII scalar, ascending.
  struct Line {
    qint64 utf16Start = 0;
    qint64 utf8Length = 0;
    std::span<const NonASCIISegment> nonASCIISegments;
  };

  explicit CQMarkdownSourceMap(const QString& source);
  // The same map from the UTF-8 form of the source (the bytes that were parsed).
  explicit CQMarkdownSourceMap(const QByteArray& utf8);

  std::size_t lineCount() const { return lines_.size(); }
  Line line(std::size_t index) const;
  qint64 sourceUTF16Length() const { return sourceUTF16Length_; }

  std::optional<qint64> utf16Offset(qint64 line, qint64 column) const;
  // Start and end mapped; none when either fails, the end lies before the start or past
  // the source. An empty range is a valid result.
  std::optional<basis::TextRange> utf16Range(const markdown::SourceRange& range) const;
  std::optional<basis::TextRange> utf16Range(
      const std::optional<markdown::SourceRange>& range) const;

private:
  // Lines are stored flat (a source of many short lines would otherwise pay for a vector
  // per line); a line's segments run up to the next line's first one.
  struct StoredLine {
    qint64 utf16Start = 0;
    std::int32_t utf8Length = 0;
    std::int32_t firstSegment = 0;
  };
  std::vector<StoredLine> lines_;
  std::vector<NonASCIISegment> segments_;
  qint64 sourceUTF16Length_ = 0;
};

} // namespace zentact
