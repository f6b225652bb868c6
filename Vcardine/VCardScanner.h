#pragma once
// VCardScanner: a cursor over a text for the vCard reader and the content-line
// grammar. It skips nothing by itself, so every blank is significant. Positions are
// UTF-16 units of the text.
//
// Thread-safety: one thread at a time; the scanner owns a copy of its text (shared,
// Qt's implicit sharing, so no characters are copied).

#include <QString>

namespace zentact::vcard {

class VCardScanner {
public:
  using CharTest = bool (*)(char32_t);

  explicit VCardScanner(QString text) : text_(std::move(text)) {}

  const QString& string() const { return text_; }
  qsizetype location() const { return pos_; }
  void setLocation(qsizetype pos) { pos_ = pos; }
  bool isAtEnd() const { return pos_ >= text_.size(); }
  // The unit at the cursor, or 0 at the end.
  QChar peek() const { return isAtEnd() ? QChar() : text_[pos_]; }

  // Reads up to the first character of the set; false when nothing was read.
  bool scanUpToCharacters(CharTest set, QString* into);
  // Reads a run of characters of the set; false when nothing was read.
  bool scanCharacters(CharTest set, QString* into = nullptr);
  // Consumes the literal when the text continues with it.
  bool scanString(QStringView literal);

  // One token of the content-line grammar: leading whitespace passed over, then a
  // double-quoted text (the closing quote consumed) or the text up to the first
  // delimiter. Empty tokens fail; so does reaching the end unless endOfLineIsOK.
  bool scanQuotedStringOrUptoDelimiters(QStringView delimiters, QString* into,
                                        bool endOfLineIsOK = false);
  // The same, giving the token as a view of the scanned text (valid while it lives).
  bool scanQuotedStringOrUptoDelimiters(QStringView delimiters, QStringView* into,
                                        bool endOfLineIsOK = false);

  // Reads the next logical line: folds unfolded, quoted-printable soft breaks joined,
  // indented X-ADDRESSBOOKSERVER- properties kept apart, blank lines passed over.
  bool scanFoldedLineIntoString(QString* into);
  // The same for the card reader: a line that is one unchanged piece of the text comes
  // back sharing the scanner's characters (QString::fromRawData), without a copy. Valid
  // only while the scanner lives; whatever outlives it must be copied.
  bool scanFoldedLineSharingText(QString* into);

private:
  QString text_;
  qsizetype pos_ = 0;
};

} // namespace zentact::vcard
