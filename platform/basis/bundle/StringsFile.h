#pragma once
// Reading string tables in the old-style ".strings" format:
//
//   /* comment */  // comment
//   "key" = "value";
//   unquotedKey = "value";
//   "keyOnly";                      (the value is the key)
//
// Quoted text knows the escapes \n \t \r \" \' \\ \a \b \f \v, \U followed by four hex
// digits (one UTF-16 unit) and up to three octal digits. Unquoted words are letters,
// digits and "_$+/:.-". The bytes are UTF-16 when they start with a byte-order mark,
// else UTF-8 (a UTF-8 byte-order mark is skipped). A later entry replaces an earlier one
// with the same key.
//
// Writing gives one `"key" = "value";` line per entry, in key order, escaping the quote, the
// backslash, line feed, tab and carriage return, so that reading it back gives the table.
//
// Thread-safety: pure functions, any thread.

#include <QByteArrayView>
#include <QMap>
#include <QString>

#include <optional>

namespace basis {

// None for text that does not follow the format; `error` then says where and why
// ("line 3: expected ';'").
std::optional<QMap<QString, QString>> parseStringsFile(QByteArrayView bytes,
                                                       QString* error = nullptr);

// The table as ".strings" text (see above).
QString stringsFileText(const QMap<QString, QString>& table);

} // namespace basis
