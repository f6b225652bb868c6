#include "CorvaneAppKit/markdown-model/CQMarkdownUnderlineEdit.h"

#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"

#include <algorithm>

namespace zentact {

using basis::TextRange;
using markdown::RangeList;
using Edit = CQMarkdownUnderlineEdit;

namespace {
const QString kOpening = QStringLiteral("<u>");
const QString kClosing = QStringLiteral("</u>");
} // namespace

void Edit::Changes::removeDelimiter(const TextRange& range) {
  entries_[range.location].removedLength = range.length;
}

void Edit::Changes::wrap(const TextRange& range, const QString& opening, const QString& closing) {
  if (range.length <= 0) return;
  entries_[range.location].opening += opening;
  entries_[range.end()].closing += closing;
}

std::vector<Edit::Patch> Edit::Changes::patches() const {
  std::vector<Patch> result;
  result.reserve(entries_.size());
  for (const auto& [location, entry] : entries_)
    result.push_back(
        {location, entry.removedLength, entry.closing + entry.opening, entry.closing.size()});
  return result;
}

std::optional<std::pair<QString, std::vector<Edit::Patch>>> Edit::Changes::apply(
    const QString& source) const {
  std::vector<Patch> sorted = patches();
  const qsizetype length = source.size();
  qsizetype previousEnd = 0;
  for (const Patch& patch : sorted) {
    if (patch.location < previousEnd || patch.location > length ||
        patch.removedLength > length - patch.location)
      return std::nullopt;
    previousEnd = patch.location + patch.removedLength;
  }
  QString result = source;
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
    result.replace(it->location, it->removedLength, it->text);
  return std::pair{result, std::move(sorted)};
}

qsizetype Edit::mapLocation(qsizetype p, bool afterInsertion, const std::vector<Patch>& patches) {
  qsizetype sum = 0;
  for (const Patch& patch : patches) {
    if (p < patch.location) break;
    if (p == patch.location || p < patch.location + patch.removedLength)
      return sum + patch.location + (afterInsertion ? patch.text.size() : 0);
    sum += patch.text.size() - patch.removedLength;
  }
  return p + sum;
}

Edit::Coverage Edit::expectedCoverage(const Coverage& coverage, const QString& newSource,
                                      const std::vector<Patch>& patches) {
  Coverage result;
  result.reserve(static_cast<std::size_t>(newSource.size()));
  std::size_t b = 0;
  for (const Patch& patch : patches) {
    const auto location = static_cast<std::size_t>(patch.location);
    if (location > b)
      result.insert(result.end(), coverage.begin() + b, coverage.begin() + location);
    result.insert(result.end(), static_cast<std::size_t>(patch.text.size()), false);
    b = static_cast<std::size_t>(patch.location + patch.removedLength);
  }
  if (b < coverage.size()) result.insert(result.end(), coverage.begin() + b, coverage.end());
  return result;
}

RangeList Edit::runs(const Snapshot& snapshot, const TextRange& scope, const Coverage& coverage) {
  RangeList found;
  auto covered = [&](qsizetype i) {
    return i >= 0 && i < static_cast<qsizetype>(coverage.size()) &&
           coverage[static_cast<std::size_t>(i)];
  };
  for (const TextRange& text : snapshot.textRanges) {
    const TextRange inside = markdown::intersection(text, scope);
    if (inside.length <= 0) continue;
    for (qsizetype i = inside.location; i < inside.end();) {
      if (!covered(i)) {
        ++i;
        continue;
      }
      qsizetype j = i;
      while (j < inside.end() && covered(j)) ++j;
      found.push_back({i, j - i});
      i = j;
    }
  }
  for (const SourceAtom& atom : snapshot.atoms) {
    if (!markdown::containsRange(scope, atom.selectionRange)) continue;
    bool all = true;
    for (qsizetype i = atom.content.location; all && i < atom.content.end(); ++i) all = covered(i);
    if (all) found.push_back(atom.source);
  }
  return markdown::normalizedRanges(found);
}

namespace {
// Whether re-rendering proves that only underlining changed between the two sources.
bool onlyUnderlineChanged(const QString& before, const QString& after,
                          const Edit::Coverage& expected) {
  const CQMarkdownParser parser;
  return Edit::semanticRuns(parser.renderedDocument(before).runs(), false) ==
             Edit::semanticRuns(parser.renderedDocument(after).runs(), false) &&
         expected == Edit::underlineCoverage(after);
}
} // namespace

CQMarkdownUnderlineEdit Edit::edit(const QString& source, const TextRange& selection) {
  const qsizetype length = source.size();
  const qsizetype location = selection.location == basis::kNotFound
                                 ? length
                                 : std::clamp<qsizetype>(selection.location, 0, length);
  const TextRange clamped{location, std::clamp<qsizetype>(selection.length, 0, length - location)};
  const Edit unchanged(source, clamped, Kind::unchanged);
  const Edit unsupported(source, clamped, Kind::unsupported);

  const auto snapshot = Snapshot::make(source);
  if (!snapshot) return unsupported;
  if (clamped.length == 0) return editAtCaret(unchanged, *snapshot);

  RangeList selected;
  for (const TextRange& text : snapshot->textRanges) {
    const TextRange inside = markdown::intersection(text, clamped);
    if (inside.length > 0) selected.push_back(inside);
  }
  for (const SourceAtom& atom : snapshot->atoms)
    if (markdown::containsRange(clamped, atom.selectionRange)) selected.push_back(atom.content);
  if (selected.empty()) return unchanged;

  Coverage coverage = snapshot->underlineCoverage;
  bool anyCovered = false;
  for (const TextRange& range : selected)
    for (qsizetype i = range.location; !anyCovered && i < range.end(); ++i)
      anyCovered = coverage[static_cast<std::size_t>(i)];
  const bool value = !anyCovered;
  for (const TextRange& range : selected)
    for (qsizetype i = range.location; i < range.end(); ++i)
      coverage[static_cast<std::size_t>(i)] = value;

  Changes changes;
  if (value) {
    for (const TextRange& run : runs(*snapshot, clamped, coverage))
      changes.wrap(run, kOpening, kClosing);
  } else {
    for (const auto& match : snapshot->underlines) {
      const bool touched = std::any_of(selected.begin(), selected.end(), [&](const TextRange& r) {
        return markdown::intersection(r, match.contentRange).length > 0;
      });
      if (!touched) continue;
      changes.removeDelimiter(match.openingDelimiterRange);
      changes.removeDelimiter(match.closingDelimiterRange);
      const QString opening =
          source.mid(match.openingDelimiterRange.location, match.openingDelimiterRange.length);
      const QString closing =
          source.mid(match.closingDelimiterRange.location, match.closingDelimiterRange.length);
      for (const TextRange& run : runs(*snapshot, match.contentRange, coverage))
        changes.wrap(run, opening, closing);
    }
  }
  const auto applied = changes.apply(source);
  if (!applied) return unsupported;
  const auto& [newSource, patches] = *applied;
  if (newSource == source) return unchanged;
  if (!onlyUnderlineChanged(source, newSource, expectedCoverage(coverage, newSource, patches)))
    return unsupported;
  const qsizetype start = mapLocation(clamped.location, true, patches);
  const qsizetype end = mapLocation(clamped.end(), false, patches);
  return Edit(newSource, {start, std::max<qsizetype>(0, end - start)}, Kind::applied);
}

CQMarkdownUnderlineEdit Edit::editAtCaret(const CQMarkdownUnderlineEdit& provisional,
                                          const Snapshot& p0) {
  const QString& s0 = provisional.source_;
  const qsizetype c = provisional.selection_.location;
  const Edit unchanged(s0, {c, 0}, Kind::unchanged);
  const Edit unsupported(s0, {c, 0}, Kind::unsupported);
  const CQMarkdownParser parser;

  // 1. An empty pair at the caret is removed.
  if (const auto pair = p0.emptyUnderline(c)) {
    Changes changes;
    changes.removeDelimiter(pair->openingDelimiterRange);
    changes.removeDelimiter(pair->closingDelimiterRange);
    const auto applied = changes.apply(s0);
    if (!applied) return unsupported;
    const auto& [s1, patches] = *applied;
    const qsizetype caret = mapLocation(c, false, patches);
    const auto p1 = Snapshot::make(s1);
    if (!p1) return unsupported;
    const TextRange pairRange = pair->fullRange();
    if (p0.blockSignatures(pairRange) != p1->blockSignatures(std::nullopt)) return unsupported;
    if (normalizedSemanticRuns(p0.renderedRuns(*pair)) !=
        normalizedSemanticRuns(parser.renderedDocument(s1).runs()))
      return unsupported;
    return Edit(s1, {caret, 0}, Kind::applied);
  }

  // 2. A caret in an underline's content steps out of it or splits it.
  for (const auto& u : p0.underlines) {
    if (!(u.contentRange.location <= c && c <= u.contentRange.end())) continue;
    if (c == u.contentRange.location)
      return Edit(s0, {u.openingDelimiterRange.location, 0}, Kind::applied);
    if (c == u.contentRange.end())
      return Edit(s0, {u.closingDelimiterRange.end(), 0}, Kind::applied);
    if (!p0.allowsDelimiter(c)) return unchanged;
    Changes changes;
    changes.removeDelimiter(u.openingDelimiterRange);
    changes.removeDelimiter(u.closingDelimiterRange);
    const Coverage& coverage = p0.underlineCoverage;
    const QString opening =
        s0.mid(u.openingDelimiterRange.location, u.openingDelimiterRange.length);
    const QString closing =
        s0.mid(u.closingDelimiterRange.location, u.closingDelimiterRange.length);
    for (const TextRange& run : runs(p0, u.contentRange, coverage)) {
      if (run.location < c && c < run.end()) {
        changes.wrap({run.location, c - run.location}, opening, closing);
        changes.wrap({c, run.end() - c}, opening, closing);
      } else if (run.length > 0) {
        changes.wrap(run, opening, closing);
      }
    }
    const auto applied = changes.apply(s0);
    if (!applied) return unsupported;
    const auto& [s1, patches] = *applied;
    if (s1 == s0) return unchanged;
    if (!onlyUnderlineChanged(s0, s1, expectedCoverage(coverage, s1, patches))) return unsupported;
    qsizetype caret = mapLocation(c, false, patches);
    for (const Patch& patch : patches)
      if (patch.location == c) caret += patch.closingLength;
    return Edit(s1, {caret, 0}, Kind::applied);
  }

  // 3. Anywhere else an empty pair is inserted, the caret between its delimiters.
  if (!p0.allowsDelimiter(c)) return unchanged;
  QString s1 = s0;
  s1.insert(c, kOpening + kClosing);
  const auto p1 = Snapshot::make(s1);
  if (!p1) return unsupported;
  const auto pair = p1->emptyUnderline(c + kOpening.size());
  if (!pair) return unsupported;
  if (p0.blockSignatures(std::nullopt) != p1->blockSignatures(pair->fullRange()))
    return unsupported;
  if (normalizedSemanticRuns(parser.renderedDocument(s0).runs()) !=
      normalizedSemanticRuns(p1->renderedRuns(*pair)))
    return unsupported;
  return Edit(s1, {c + kOpening.size(), 0}, Kind::applied);
}

} // namespace zentact
