#include "Vcardine/VCardScanner.h"

#include "Vcardine/VCardText.h"
#include "Vcardine/VCardUtils.h"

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

bool VCardScanner::scanQuotedStringOrUptoDelimiters(QStringView delimiters, QString* into, bool endOfLineIsOK) {
  scanCharacters(text::isHeaderWhitespace);
  qsizetype start = pos_;
  qsizetype end = pos_;
  if (peek() == u'"') {
    ++pos_;
    start = pos_;
    while (pos_ < text_.size() && text_[pos_] != u'"') ++pos_;
    end = pos_;
    if (pos_ < text_.size()) ++pos_;
  } else {
    while (pos_ < text_.size() && !delimiters.contains(text_[pos_])) ++pos_;
    end = pos_;
  }
  if (end == start) return false;
  if (into) *into = text_.mid(start, end - start);
  if (!endOfLineIsOK && isAtEnd()) return false;
  return true;
}

bool VCardScanner::scanFoldedLineIntoString(QString* into) {
  QString buffer;
  bool headerExamined = false;
  bool quotedPrintable = false;
  for (;;) {
    QString piece;
    if (!scanUpToCharacters([](char32_t c) { return c == U'\r' || c == U'\n'; }, &piece)) break;
    buffer += piece;
    bool complete = true;
    if (!headerExamined) {
      bool quoted = false;
      for (qsizetype i = 0; i < buffer.size(); ++i) {
        QChar c = buffer[i];
        if (c == u'"') quoted = !quoted;
        else if (c == u':' && !quoted) {
          headerExamined = true;
          quotedPrintable = VCardUtils::headerDeclaresQuotedPrintable(buffer.left(i));
          break;
        }
      }
    }
    if (quotedPrintable && !piece.isEmpty()) {
      qsizetype i = piece.size() - 1;
      while (i >= 0 && text::isSpaceOrTab(piece[i])) --i;
      if (i >= 0 && piece[i] == u'=') complete = false;
    }
    scanCharacters([](char32_t c) { return c == U'\r' || c == U'\n'; });
    if (!isAtEnd() && text::isSpaceOrTab(peek())) {
      ++pos_;  // the fold
      qsizetype propertyStart = 0;
      if (VCardUtils::lineIsAddressBookServerProperty(buffer) &&
          VCardUtils::lineBeginsWithAddressBookServerProperty(*this, pos_, &propertyStart)) {
        // Servers indent a further member like a fold; it is a property of its own.
        pos_ = propertyStart;
        break;
      }
      if (!complete) VCardUtils::trimQuotedPrintableSoftBreakSuffixFromLine(buffer);
      scanCharacters([](char32_t c) { return c == U'\r' || c == U'\n'; });
      continue;
    }
    if (complete) break;
    VCardUtils::trimQuotedPrintableSoftBreakSuffixFromLine(buffer);
    if (VCardUtils::nextLineIsVCardBoundary(*this, pos_) ||
        VCardUtils::nextLineLooksLikeRecoverableStandaloneProperty(*this, pos_))
      break;
  }
  if (buffer.isEmpty()) return false;
  if (into) *into = buffer;
  return true;
}

} // namespace zentact::vcard
