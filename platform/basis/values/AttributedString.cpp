#include "basis/values/AttributedString.h"

#include "basis/core/Error.h"

#include <algorithm>

namespace basis {

AttributedString::AttributedString(QString text, Attributes attributes) : text_(std::move(text)) {
  if (!text_.isEmpty()) runs_.push_back(Run{0, text_.size(), std::move(attributes)});
}

void AttributedString::checkIndex(qsizetype index) const {
  if (index < 0 || index >= text_.size())
    throw Exception(QStringLiteral("AttributedString: index %1 outside a text of length %2")
                        .arg(index)
                        .arg(text_.size()));
}

void AttributedString::checkRange(TextRange range) const {
  if (!range.isWithin(text_.size()))
    throw Exception(QStringLiteral("AttributedString: range {%1, %2} outside a text of length %3")
                        .arg(range.location)
                        .arg(range.length)
                        .arg(text_.size()));
}

size_t AttributedString::runAt(qsizetype index) const {
  const auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                                   [](qsizetype i, const Run& run) { return i < run.start; });
  return static_cast<size_t>(it - runs_.begin()) - 1;
}

size_t AttributedString::splitAt(qsizetype index) {
  if (index == text_.size()) return runs_.size();
  const size_t i = runAt(index);
  Run& run = runs_[i];
  if (run.start == index) return i;
  Run tail{index, run.start + run.length - index, run.attributes};
  run.length = index - run.start;
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
  return i + 1;
}

void AttributedString::normalize() {
  std::vector<Run> joined;
  joined.reserve(runs_.size());
  qsizetype start = 0;
  for (Run& run : runs_) {
    if (run.length == 0) continue;
    if (!joined.empty() && joined.back().attributes == run.attributes) {
      joined.back().length += run.length;
    } else {
      run.start = start;
      joined.push_back(std::move(run));
    }
    start += run.length;
  }
  runs_ = std::move(joined);
}

AttributedString::Attributes AttributedString::attributes(qsizetype index,
                                                          TextRange* effectiveRange) const {
  checkIndex(index);
  const Run& run = runs_[runAt(index)];
  if (effectiveRange) *effectiveRange = TextRange{run.start, run.length};
  return run.attributes;
}

AttributedString::Attributes AttributedString::attributes(qsizetype index,
                                                          TextRange* longestEffectiveRange,
                                                          TextRange rangeLimit) const {
  checkRange(rangeLimit);
  if (!rangeLimit.contains(index))
    throw Exception(
        QStringLiteral("AttributedString: index %1 outside the range limit").arg(index));
  TextRange run;
  Attributes result = attributes(index, &run);
  if (longestEffectiveRange) {
    const qsizetype start = std::max(run.location, rangeLimit.location);
    *longestEffectiveRange = TextRange{start, std::min(run.end(), rangeLimit.end()) - start};
  }
  return result;
}

Value AttributedString::attribute(const QString& name, qsizetype index,
                                  TextRange* effectiveRange) const {
  return attributes(index, effectiveRange).value(name);
}

Value AttributedString::attribute(const QString& name, qsizetype index,
                                  TextRange* longestEffectiveRange, TextRange rangeLimit) const {
  checkRange(rangeLimit);
  if (!rangeLimit.contains(index))
    throw Exception(
        QStringLiteral("AttributedString: index %1 outside the range limit").arg(index));
  const size_t i = runAt(index);
  const Value value = runs_[i].attributes.value(name);
  if (longestEffectiveRange) {
    size_t first = i;
    while (first > 0 && runs_[first - 1].start + runs_[first - 1].length > rangeLimit.location &&
           runs_[first - 1].attributes.value(name) == value)
      --first;
    size_t last = i;
    while (last + 1 < runs_.size() && runs_[last + 1].start < rangeLimit.end() &&
           runs_[last + 1].attributes.value(name) == value)
      ++last;
    const qsizetype start = std::max(runs_[first].start, rangeLimit.location);
    const qsizetype end = std::min(runs_[last].start + runs_[last].length, rangeLimit.end());
    *longestEffectiveRange = TextRange{start, end - start};
  }
  return value;
}

void AttributedString::changeAttributes(TextRange range,
                                        const std::function<void(Attributes&)>& change) {
  checkRange(range);
  if (range.length == 0) return;
  const size_t first = splitAt(range.location);
  const size_t end = splitAt(range.end());
  for (size_t i = first; i < end; ++i) change(runs_[i].attributes);
  normalize();
}

void AttributedString::setAttributes(const Attributes& attributes, TextRange range) {
  changeAttributes(range, [&](Attributes& a) { a = attributes; });
}

void AttributedString::addAttribute(const QString& name, const Value& value, TextRange range) {
  changeAttributes(range, [&](Attributes& a) { a.insert(name, value); });
}

void AttributedString::addAttributes(const Attributes& attributes, TextRange range) {
  changeAttributes(range, [&](Attributes& a) {
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
      a.insert(it.key(), it.value());
  });
}

void AttributedString::removeAttribute(const QString& name, TextRange range) {
  changeAttributes(range, [&](Attributes& a) { a.remove(name); });
}

void AttributedString::replaceCharacters(TextRange range, const QString& text) {
  checkRange(range);
  Attributes inherited;
  if (range.length > 0)
    inherited = attributes(range.location);
  else if (range.location > 0)
    inherited = attributes(range.location - 1);
  else if (!text_.isEmpty())
    inherited = attributes(0);
  replaceCharacters(range, AttributedString(text, std::move(inherited)));
}

void AttributedString::replaceCharacters(TextRange range, const AttributedString& text) {
  checkRange(range);
  // Copy first: text may be *this.
  const std::vector<Run> inserted = text.runs_;
  const QString insertedText = text.text_;
  const size_t first = splitAt(range.location);
  const size_t end = splitAt(range.end());
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first),
              runs_.begin() + static_cast<std::ptrdiff_t>(end));
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(first), inserted.begin(),
               inserted.end());
  text_.replace(range.location, range.length, insertedText);
  normalize();
}

AttributedString AttributedString::substring(TextRange range) const {
  checkRange(range);
  AttributedString result;
  result.text_ = text_.mid(range.location, range.length);
  enumerateAttributes(range, [&](const Attributes& a, TextRange r, bool&) {
    result.runs_.push_back(Run{r.location - range.location, r.length, a});
  });
  return result;
}

void AttributedString::enumerateAttributes(TextRange range, const AttributesVisitor& visitor,
                                           int options) const {
  checkRange(range);
  if (range.length == 0) return;
  const size_t first = runAt(range.location);
  const size_t last = runAt(range.end() - 1);
  const bool reverse = options & EnumerateReverse;
  bool stop = false;
  for (size_t n = 0; n <= last - first && !stop; ++n) {
    const Run& run = runs_[reverse ? last - n : first + n];
    const qsizetype start = std::max(run.start, range.location);
    visitor(run.attributes, TextRange{start, std::min(run.start + run.length, range.end()) - start},
            stop);
  }
}

void AttributedString::enumerateAttribute(const QString& name, TextRange range,
                                          const AttributeVisitor& visitor, int options) const {
  // Collect the pieces first so that joining and reversing stay simple.
  std::vector<std::pair<Value, TextRange>> pieces;
  const bool join = !(options & EnumerateLongestEffectiveRangeNotRequired);
  enumerateAttributes(range, [&](const Attributes& a, TextRange r, bool&) {
    Value value = a.value(name);
    if (join && !pieces.empty() && pieces.back().first == value)
      pieces.back().second.length += r.length;
    else
      pieces.emplace_back(std::move(value), r);
  });
  if (options & EnumerateReverse) std::reverse(pieces.begin(), pieces.end());
  bool stop = false;
  for (const auto& [value, r] : pieces) {
    visitor(value, r, stop);
    if (stop) break;
  }
}

bool AttributedString::operator==(const AttributedString& other) const {
  return text_ == other.text_ && runs_ == other.runs_;
}

QString AttributedString::debugDescription() const {
  QString out;
  for (const Run& run : runs_) {
    out += text_.mid(run.start, run.length);
    out += Value(run.attributes).debugDescription();
  }
  return out;
}

} // namespace basis
