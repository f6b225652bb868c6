#pragma once
// Small shared helpers: string lists (several texts in one attribute, joined by "|&|"
// without escaping; trailing empty entries are never stored), index sets as text,
// Base64 of files and texts, zero-terminated data and colours packed as 0xRRGGBB.
//
// Base64 is RFC 4648's standard alphabet with padding and no line breaks; decoding
// refuses any other character (a blank or a line break included).
//
// Pure functions (dataWithBase64EncodingOfFile reads the file); any thread.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace zentact {

inline const QString kStringListSeparator = QStringLiteral("|&|");

// Trailing empty entries dropped; none when nothing remains.
std::optional<QString> stringListFromArray(const QStringList& entries);
// None past the end or for an empty entry.
std::optional<QString> stringListEntryAtIndex(const QStringList& entries, qsizetype index);
QStringList subarrayFromIndex(const QStringList& entries, qsizetype index);
// Splitting the empty text gives one empty entry.
QStringList arrayFromStringList(const QString& list);
QString stringListSeparatedByString(const QString& list, const QString& separator);
// Ascending decimal indexes joined by ","; the empty text for no index.
QString stringRepresentationOfIndexSet(QList<qsizetype> indexes);

// None for no path, an unreadable file or a file longer than 1,000,000 bytes.
std::optional<QByteArray> dataWithBase64EncodingOfFile(const std::optional<QString>& path);
std::optional<QByteArray> dataWithBase64EncodingOfASCIIString(
    const std::optional<QByteArray>& text);
std::optional<QByteArray> dataFromBase64DecodingOfASCIIString(
    const std::optional<QByteArray>& text);
QByteArray dataWithBase64Encoding(const QByteArray& data);
std::optional<QByteArray> dataFromBase64Decoding(const QByteArray& data);
// Empty data unchanged; otherwise one zero byte appended unless the last byte is zero.
QByteArray nullTerminatedData(const QByteArray& data);

// Truncating each channel (0.5 gives 127); 0 for none.
std::uint32_t rgbIntFromColor(const std::optional<QColor>& color);
// Opaque; bits above 23 ignored.
QColor colorFromRGBInt(std::uint32_t value);

} // namespace zentact
