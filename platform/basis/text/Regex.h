#pragma once
// Regular expressions in ICU syntax, matched directly on QString buffers.
//
// Compile once, reuse: a Regex is immutable after construction and may be used from any
// number of threads at once (each match runs its own matcher over the shared compiled
// pattern); copies share the compiled pattern. All positions are UTF-16 ranges, so an
// astral character before a match shifts it by two.
//
// An empty pattern is valid and matches nothing. A pattern that does not compile throws
// RegexError from the constructor; tryCompile() gives none instead.

#include "basis/core/Error.h"
#include "basis/text/TextRange.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace basis {

class RegexError : public Exception {
public:
  RegexError(QString message, QString pattern, qsizetype offset)
      : Exception(std::move(message)), pattern_(std::move(pattern)), offset_(offset) {}
  const QString& pattern() const { return pattern_; }
  // UTF-16 offset in the pattern where compiling failed (kNotFound when unknown).
  qsizetype offset() const { return offset_; }

private:
  QString pattern_;
  qsizetype offset_;
};

// One match (a plain value, any thread): range 0 is the whole match, range n capture
// group n. A group that did not take part in the match has location kNotFound.
class RegexMatch {
public:
  explicit RegexMatch(std::vector<TextRange> ranges) : ranges_(std::move(ranges)) {}
  TextRange range(qsizetype group = 0) const { return ranges_.at(static_cast<size_t>(group)); }
  qsizetype numberOfRanges() const { return static_cast<qsizetype>(ranges_.size()); }
  // The text of a group in the text that was matched; a null QString when it did not take part.
  QString captured(QStringView text, qsizetype group = 0) const;

private:
  std::vector<TextRange> ranges_;
};

class Regex {
public:
  enum Option : unsigned {
    CaseInsensitive = 1u << 0,
    AllowCommentsAndWhitespace = 1u << 1,
    IgnoreMetacharacters = 1u << 2, // the pattern is literal text
    DotMatchesLineSeparators = 1u << 3,
    AnchorsMatchLines = 1u << 4,     // ^ and $ at every line, not only the text's ends
    UseUnixLineSeparators = 1u << 5, // only \n ends a line
    UseUnicodeWordBoundaries = 1u << 6,
  };
  using Options = unsigned;

  explicit Regex(QStringView pattern, Options options = 0);
  // For a pattern whose every match ends with `everyMatchEndsWith` and that looks at
  // nothing after that character (no lookahead, "$" or "\b" at its end), such as a
  // header pattern ending in ':'. Searches then stop after the last such character of
  // the searched range and find the same matches: a long text without it after some
  // position costs one pass, not one failed attempt running to the end per position.
  Regex(QStringView pattern, Options options, QChar everyMatchEndsWith);
  static std::optional<Regex> tryCompile(QStringView pattern, Options options = 0);

  const QString& pattern() const;
  Options options() const;
  qsizetype numberOfCaptureGroups() const;

  // Searches within `range` (the whole text when absent); ranges outside the text give no match.
  std::optional<RegexMatch> firstMatch(QStringView text, std::optional<TextRange> range = {}) const;
  std::vector<RegexMatch> allMatches(QStringView text, std::optional<TextRange> range = {}) const;
  // Calls `visit` for each match in order until it returns false.
  void forEachMatch(QStringView text, std::optional<TextRange> range,
                    const std::function<bool(const RegexMatch&)>& visit) const;
  bool hasMatch(QStringView text) const { return firstMatch(text).has_value(); }
  // The number of matches within the range, counting no further than `limit` (a test
  // such as "more than one match" stops after the second).
  qsizetype countMatches(QStringView text, qsizetype limit,
                         std::optional<TextRange> range = {}) const;
  // Whether the pattern matches the whole text (not just a part of it).
  bool matchesEntirely(QStringView text) const;

  // Every match within the range replaced by the template: "$n" inserts group n ("$0" the
  // whole match; the longest digit run that names an existing group), "\" takes the next
  // character literally. Text outside the matches is kept.
  QString replacing(QStringView text, QStringView replacementTemplate,
                    std::optional<TextRange> range = {}) const;
  // The template expanded for one match of this expression in `text`.
  QString expandTemplate(QStringView text, const RegexMatch& match,
                         QStringView replacementTemplate) const;

  // The text with every pattern metacharacter escaped, so it matches literally.
  static QString escapedPattern(QStringView text);

  class Impl;

private:
  std::shared_ptr<const Impl> impl_;
  explicit Regex(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
};

} // namespace basis
