#pragma once
// A tolerant reader of pasted or typed address lists: bare addresses separated by commas,
// semicolons, line breaks or spaces; display names with addresses in angle brackets;
// quoted names holding commas; addresses followed by a comment in parentheses. Each
// piece that ends in a complete address becomes a ParsedMailbox; everything else is
// dropped. Not a full message-header grammar: double quotes with backslash escapes,
// angle brackets and nested comments are all it knows.
//
// Thread-safety: pure functions; any thread.

#include <QList>
#include <QString>

namespace zentact::mail {

struct ParsedMailbox {
  // Empty when the text gave none; a quoted name is unquoted with its escapes resolved.
  QString name;
  // Trimmed; always passes isCompleteMailboxAddress().
  QString email;
  bool operator==(const ParsedMailbox&) const = default;
};

class MailboxAddressParser {
public:
  static QList<ParsedMailbox> mailboxes(const QString& text);
  // One address alone: no name, brackets, scheme, control characters or separators; a
  // quoted local part needs at least one character between its quotes.
  static bool isCompleteMailboxAddress(const QString& text);
};

} // namespace zentact::mail
