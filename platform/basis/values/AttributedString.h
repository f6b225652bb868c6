#pragma once
// basis::AttributedString: UTF-16 text with attribute runs. Every UTF-16 unit carries a
// dictionary of named attributes whose values are basis::Values (fonts, colours and
// paragraph styles in their stored forms; conversions to Qt's text classes live above
// basis). A plain value: copies are independent; one object is not written by two
// threads at once.
//
// Runs are kept maximal: neighbouring units with equal attributes always share one
// run, so the effective range of attributes(i) is already the longest one. Positions
// and ranges are UTF-16 units; a position or range outside the text throws
// basis::Exception (a caller's bug, reported rather than clamped).

#include "basis/text/TextRange.h"
#include "basis/values/Value.h"

#include <QString>
#include <functional>
#include <vector>

namespace basis {

class AttributedString {
public:
  using Attributes = Value::Dictionary;

  enum EnumerationOption {
    EnumerateNone = 0,
    // Runs from the end of the range to its start.
    EnumerateReverse = 1 << 0,
    // For enumerateAttribute: report each run as it is stored instead of joining
    // neighbouring runs whose value for the name is the same.
    EnumerateLongestEffectiveRangeNotRequired = 1 << 1,
  };
  // stop = true ends the enumeration after the current call.
  using AttributesVisitor =
      std::function<void(const Attributes& attributes, TextRange range, bool& stop)>;
  using AttributeVisitor = std::function<void(const Value& value, TextRange range, bool& stop)>;

  AttributedString() = default;
  explicit AttributedString(QString text, Attributes attributes = {});

  const QString& string() const { return text_; }
  qsizetype length() const { return text_.size(); }
  TextRange fullRange() const { return {0, text_.size()}; }

  // The attributes at the index; effectiveRange (when given) receives the whole run,
  // which is also the longest range with exactly these attributes.
  Attributes attributes(qsizetype index, TextRange* effectiveRange = nullptr) const;
  // As above, the range clipped to rangeLimit (which must contain the index).
  Attributes attributes(qsizetype index, TextRange* longestEffectiveRange,
                        TextRange rangeLimit) const;
  // One attribute (null when absent); effectiveRange receives the run holding the index,
  // over which the value is the same, though it may extend further.
  Value attribute(const QString& name, qsizetype index, TextRange* effectiveRange = nullptr) const;
  // The longest range around the index, inside rangeLimit, over which the value of the
  // attribute (or its absence) stays the same.
  Value attribute(const QString& name, qsizetype index, TextRange* longestEffectiveRange,
                  TextRange rangeLimit) const;

  // Replaces all attributes over the range.
  void setAttributes(const Attributes& attributes, TextRange range);
  // Sets the named attributes over the range, leaving the others.
  void addAttribute(const QString& name, const Value& value, TextRange range);
  void addAttributes(const Attributes& attributes, TextRange range);
  void removeAttribute(const QString& name, TextRange range);

  // Replaces the characters of the range. Plain text takes the attributes of the first
  // replaced unit, or for an insertion those of the unit before it (at position 0, of
  // the unit after it); attributed text keeps its own.
  void replaceCharacters(TextRange range, const QString& text);
  void replaceCharacters(TextRange range, const AttributedString& text);
  void insert(qsizetype index, const AttributedString& text) {
    replaceCharacters(TextRange{index, 0}, text);
  }
  void append(const AttributedString& text) { replaceCharacters(TextRange{length(), 0}, text); }
  void deleteCharacters(TextRange range) { replaceCharacters(range, QString()); }
  AttributedString substring(TextRange range) const;

  // Every run of the range (clipped to it), in order, with its attributes.
  void enumerateAttributes(TextRange range, const AttributesVisitor& visitor,
                           int options = EnumerateNone) const;
  // The ranges over which the named attribute keeps one value (null where absent).
  void enumerateAttribute(const QString& name, TextRange range, const AttributeVisitor& visitor,
                          int options = EnumerateNone) const;

  bool operator==(const AttributedString& other) const;
  bool operator!=(const AttributedString& other) const { return !(*this == other); }

  // The text with each run's attributes, for logs and test failures.
  QString debugDescription() const;

private:
  struct Run {
    qsizetype start;
    qsizetype length;
    Attributes attributes;
    bool operator==(const Run&) const = default;
  };

  void checkIndex(qsizetype index) const;
  void checkRange(TextRange range) const;
  // Index of the run holding the unit at index (index < length()).
  size_t runAt(qsizetype index) const;
  // Makes a run start at index (0 <= index <= length()); returns its position in runs_.
  size_t splitAt(qsizetype index);
  // Applies change to the attributes of every run inside the range.
  void changeAttributes(TextRange range, const std::function<void(Attributes&)>& change);
  // Restores the invariants: starts recomputed, empty runs gone, equal neighbours joined.
  void normalize();

  QString text_;
  std::vector<Run> runs_;
};

} // namespace basis
