#include "Vcardine/VCardScanner.h"

#include "Vcardine/VCardText.h"
#include "Vcardine/VCardUtils.h"

#include <optional>

namespace zentact::vcard {

bool VCardScanner::scanUpToCharacters(CharTest set, QString* into) {
  qsizetype start = pos_;
  while (pos_ < text_.size()) {
    char32_t c = text::codePointAt(text_, pos_);
    if (set(c)) break;
    pos_ += c > 0xffff ? 2 : 1;
  }
  if (pos_ == start) return false;
  if (into) *into = text_.mid(start, pos_ - start);
  return true;
}

bool VCardScanner::scanCharacters(CharTest set, QString* into) {
  qsizetype start = pos_;
  while (pos_ < text_.size()) {
    char32_t c = text::codePointAt(text_, pos_);
    if (!set(c)) break;
    pos_ += c > 0xffff ? 2 : 1;
  }
  if (pos_ == start) return false;
  if (into) *into = text_.mid(start, pos_ - start);
  return true;
}

bool VCardScanner::scanString(QStringView literal) {
  if (QStringView(text_).mid(pos_).startsWith(literal)) {
    pos_ += literal.size();
    return true;
  }
  return false;
}

bool VCardScanner::scanQuotedStringOrUptoDelimiters(QStringView delimiters, QString* into,
                                                    bool endOfLineIsOK) {
  QStringView token;
  if (!scanQuotedStringOrUptoDelimiters(delimiters, &token, endOfLineIsOK)) {
    if (into && !token.isEmpty()) *into = token.toString();
    return false;
  }
  if (into) *into = token.toString();
  return true;
}

bool VCardScanner::scanQuotedStringOrUptoDelimiters(QStringView delimiters, QStringView* into,
                                                    bool endOfLineIsOK) {
  const qsizetype size = text_.size();
  const QChar* data = text_.constData();
  // Leading whitespace: ASCII decided here, everything else by its Unicode class.
  while (pos_ < size) {
    const char16_t u = data[pos_].unicode();
    if (u < 0x80) {
      if (u != u' ' && u != u'\t') break;
      ++pos_;
    } else if (!scanCharacters(text::isHeaderWhitespace)) {
      break;
    }
  }
  qsizetype start = pos_;
  qsizetype end = pos_;
  if (pos_ < size && data[pos_] == u'"') {
    ++pos_;
    start = pos_;
    while (pos_ < size && data[pos_] != u'"') ++pos_;
    end = pos_;
    if (pos_ < size) ++pos_;
  } else if (!delimiters.isEmpty() && delimiters.size() <= 3) {
    // The grammar's delimiter sets have two or three characters: compared directly.
    const QChar d0 = delimiters[0];
    const QChar d1 = delimiters.size() > 1 ? delimiters[1] : d0;
    const QChar d2 = delimiters.size() > 2 ? delimiters[2] : d0;
    while (pos_ < size && data[pos_] != d0 && data[pos_] != d1 && data[pos_] != d2) ++pos_;
    end = pos_;
  } else {
    while (pos_ < size && !delimiters.contains(data[pos_])) ++pos_;
    end = pos_;
  }
  if (end == start) return false;
  if (into) *into = QStringView(text_).mid(start, end - start);
  if (!endOfLineIsOK && isAtEnd()) return false;
  return true;
}

bool VCardScanner::scanFoldedLineIntoString(QString* into) {
  QString line;
  if (!scanFoldedLineSharingText(&line)) return false;
  // A line that is one piece of the text shares its characters: copied here, as the
  // caller may keep it longer than the scanner.
  const bool sharesText =
      line.constData() >= text_.constData() && line.constData() < text_.constData() + text_.size();
  if (into) *into = sharesText ? QString(line.constData(), line.size()) : line;
  return true;
}

bool VCardScanner::scanFoldedLineSharingText(QString* into) {
  // The line stays a view of the text while it is one unchanged piece (most lines);
  // it is built only when a second piece, a fold's blank or a trimmed soft break
  // changes it.
  QStringView single;
  QString buffer;
  bool built = false;
  auto current = [&]() -> QStringView { return built ? QStringView(buffer) : single; };
  auto build = [&]() -> QString& {
    if (!built) buffer = single.toString();
    built = true;
    return buffer;
  };
  bool headerExamined = false;
  bool quotedPrintable = false;
  // The header's colon is searched for from where the last search ended, inside or
  // outside double quotes as it left off: a long line folded many times is searched
  // once, not once per fold.
  qsizetype headerSearched = 0;
  bool headerQuoted = false;
  // Whether the line is an X-ADDRESSBOOKSERVER- property. That depends only on the text
  // before the first colon, so it is fixed once a colon is there; before it the answer
  // is no, and the search for it likewise goes on where it stopped.
  std::optional<bool> addressBookServerLine;
  qsizetype colonSearched = 0;
  const QChar* const data = text_.constData();
  const qsizetype size = text_.size();
  auto passLineTerminators = [&] {
    while (pos_ < size && text::isLineTerminator(data[pos_])) ++pos_;
  };
  for (;;) {
    const qsizetype pieceStart = pos_;
    pos_ = text::lineEnd(data, pos_, size);
    if (pos_ == pieceStart) {
      if (current().isEmpty()) break;
      // A continuation that held only its blank (a fold of a complete line). One line
      // break after it is its own; a further fold may follow, else the line ends.
      if (pos_ < size && data[pos_] == u'\r') ++pos_; // CR LF, a lone CR or a lone LF
      if (pos_ < size && data[pos_] == u'\n') ++pos_;
      if (pos_ < size && text::isSpaceOrTab(data[pos_])) {
        ++pos_;
        continue;
      }
      passLineTerminators();
      break;
    }
    const QStringView piece(data + pieceStart, pos_ - pieceStart);
    if (!built && single.isEmpty())
      single = piece;
    else
      build() += piece;
    const QStringView line = current();
    bool complete = true;
    if (!headerExamined) {
      for (qsizetype i = headerSearched; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"') {
          headerQuoted = !headerQuoted;
        } else if (c == u':' && !headerQuoted) {
          headerExamined = true;
          quotedPrintable = VCardUtils::headerDeclaresQuotedPrintable(line.left(i));
          break;
        }
      }
      headerSearched = line.size();
    }
    if (quotedPrintable) {
      qsizetype i = piece.size() - 1;
      while (i >= 0 && text::isSpaceOrTab(piece[i])) --i;
      if (i >= 0 && piece[i] == u'=') complete = false;
    }
    passLineTerminators();
    if (pos_ < size && text::isSpaceOrTab(data[pos_])) {
      const QChar fold = data[pos_++];
      if (!addressBookServerLine) {
        if (line.indexOf(u':', colonSearched) >= 0)
          addressBookServerLine = VCardUtils::lineIsAddressBookServerProperty(line.toString());
        else
          colonSearched = line.size();
      }
      qsizetype propertyStart = 0;
      if (addressBookServerLine.value_or(false) &&
          VCardUtils::lineBeginsWithAddressBookServerProperty(*this, pos_, &propertyStart)) {
        // Servers indent a further member like a fold; it is a property of its own.
        pos_ = propertyStart;
        break;
      }
      if (complete) continue; // the fold's line break ends the line when nothing follows
      // After a quoted-printable soft break the line break and blank stand for the
      // blank (version 2.1 folding): "come=" and " to" read "come to".
      VCardUtils::trimQuotedPrintableSoftBreakSuffixFromLine(build());
      build() += fold;
      passLineTerminators();
      continue;
    }
    if (complete) break;
    VCardUtils::trimQuotedPrintableSoftBreakSuffixFromLine(build());
    if (VCardUtils::nextLineIsVCardBoundary(*this, pos_) ||
        VCardUtils::nextLineLooksLikeRecoverableStandaloneProperty(*this, pos_))
      break;
  }
  if (current().isEmpty()) return false;
  if (into) *into = built ? buffer : QString::fromRawData(single.data(), single.size());
  return true;
}

} // namespace zentact::vcard
