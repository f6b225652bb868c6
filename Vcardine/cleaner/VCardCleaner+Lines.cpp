// Doubled carriage returns, unfolding into logical lines, and folding at 75 octets.
#include "Vcardine/cleaner/VCardCleaner.h"
#include "Vcardine/cleaner/VCardCleanerDetail.h"

#include "Vcardine/VCardUtils.h"

namespace zentact::vcard {

using namespace text;
using namespace cleaner_detail;

QString cleaner_detail::normalizeCRCRLFSeparators(const QString& input, bool* changed) {
  if (changed) *changed = false;
  if (!containsPair(input, u"\r\r")) return input;
  QString text = input;
  if (text.contains(u"\r\r\n"_qs)) {
    while (text.contains(u"\r\r\n"_qs)) text.replace(u"\r\r\n"_qs, u"\r\n"_qs);
    if (changed) *changed = true;
    return text;
  }
  if (text.contains(u'\n')) return text; // isolated doubled CRs beside LF breaks stay
  // Every break is a bare CR: only when every run of CRs is even is the doubling sure.
  for (qsizetype i = 0; i < text.size();) {
    if (text[i] != u'\r') {
      ++i;
      continue;
    }
    qsizetype j = i;
    while (j < text.size() && text[j] == u'\r') ++j;
    if ((j - i) % 2 != 0) return text;
    i = j;
  }
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    if (text[i] != u'\r') {
      out += text[i++];
      continue;
    }
    qsizetype j = i;
    while (j < text.size() && text[j] == u'\r') ++j;
    for (qsizetype k = 0; k < (j - i) / 2; ++k) out += u"\r\n"_qs;
    i = j;
  }
  if (changed) *changed = true;
  return out;
}

QStringList VCardCleaner::unfoldLines(const QString& input) {
  // Pieces between line breaks (CR LF, lone CR, lone LF), empty pieces kept.
  QList<QStringView> pieces;
  {
    qsizetype start = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
      const QChar c = input[i];
      if (c != u'\r' && c != u'\n') continue;
      pieces << QStringView(input).mid(start, i - start);
      if (c == u'\r' && i + 1 < input.size() && input[i + 1] == u'\n') ++i;
      start = i + 1;
    }
    pieces << QStringView(input).mid(start);
  }
  QStringList result;
  result.reserve(128);
  QString logical;
  logical.reserve(256);
  bool noLineStarted = true;
  for (QStringView piece : pieces) {
    if (!piece.isEmpty() && isSpaceOrTab(piece[0])) {
      // The soft break at the end is the cheap test: most folds are not quoted-printable.
      // After a soft break the line break and blank stand for the blank (version 2.1
      // folding), so the blank stays; the break is cut in place, never by a copy.
      if (!logical.isEmpty() && lineHasQuotedPrintableSoftBreak(logical) &&
          lineUsesQuotedPrintable(logical)) {
        VCardUtils::trimQuotedPrintableSoftBreakSuffixFromLine(logical);
        logical += piece;
      } else {
        logical += piece.mid(1);
      }
      continue;
    }
    if (!noLineStarted) {
      result << logical;
      logical.clear();
    }
    logical += piece;
    noLineStarted = false;
  }
  result << logical;
  while (!result.isEmpty() && result.last().isEmpty()) result.removeLast();
  return result;
}

QStringList VCardCleaner::foldLine75(const QString& line) {
  if (utf8Length(line, 0, line.size()) < 76) return {line};
  const std::vector<qsizetype> bounds = graphemeBoundaries(line);
  QStringList out;
  size_t g = 0; // index into bounds of the next character
  const size_t count = bounds.size() - 1;
  bool first = true;
  while (g < count) {
    const qsizetype limit = first ? 75 : 74;
    size_t taken = g;
    qsizetype octets = 0;
    size_t afterLastSpace = 0;
    bool sawSpace = false;
    if (utf8Length(line, bounds[g], bounds[g + 1]) > limit) {
      taken = g + 1; // one character alone exceeds the limit; never split it
    } else {
      while (taken < count) {
        const qsizetype n = utf8Length(line, bounds[taken], bounds[taken + 1]);
        if (octets + n > limit) break;
        octets += n;
        if (isUWhiteSpace(codePointAt(line, bounds[taken]))) {
          sawSpace = true;
          afterLastSpace = taken + 1;
        }
        ++taken;
      }
      if (taken < count && sawSpace) taken = afterLastSpace;
      if (taken == g) taken = g + 1;
    }
    const QString chunk = line.mid(bounds[g], bounds[taken] - bounds[g]);
    out << (first ? chunk : u' ' + chunk);
    first = false;
    g = taken;
  }
  return out;
}

} // namespace zentact::vcard
