#include "ZentactModel/Shared/Utilities/StringLists.h"

#include "Hexhue/ColorVisibility.h"
#include "basis/data/Base64.h"

#include <QFile>

#include <algorithm>

namespace zentact {

namespace {
constexpr qint64 kMaxBase64FileBytes = 1000000;
}

std::optional<QString> stringListFromArray(const QStringList& entries) {
  qsizetype end = entries.size();
  while (end > 0 && entries[end - 1].isEmpty()) --end;
  if (end == 0) return std::nullopt;
  return entries.mid(0, end).join(kStringListSeparator);
}

std::optional<QString> stringListEntryAtIndex(const QStringList& entries, qsizetype index) {
  if (index < 0 || index >= entries.size() || entries[index].isEmpty()) return std::nullopt;
  return entries[index];
}

QStringList subarrayFromIndex(const QStringList& entries, qsizetype index) {
  if (index < 0 || index >= entries.size()) return {};
  return entries.mid(index);
}

QStringList arrayFromStringList(const QString& list) {
  return list.split(kStringListSeparator);
}

QString stringListSeparatedByString(const QString& list, const QString& separator) {
  return QString(list).replace(kStringListSeparator, separator);
}

QString stringRepresentationOfIndexSet(QList<qsizetype> indexes) {
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  QStringList parts;
  for (qsizetype i : indexes) parts.append(QString::number(i));
  return parts.join(QLatin1Char(','));
}

std::optional<QByteArray> dataWithBase64EncodingOfFile(const std::optional<QString>& path) {
  if (!path) return std::nullopt;
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Read one byte past the limit to tell a file of exactly the limit from a longer one.
  const QByteArray bytes = file.read(kMaxBase64FileBytes + 1);
  if (bytes.size() > kMaxBase64FileBytes) return std::nullopt;
  return basis::base64Encode(bytes);
}

std::optional<QByteArray> dataWithBase64EncodingOfASCIIString(
    const std::optional<QByteArray>& text) {
  if (!text) return std::nullopt;
  return basis::base64Encode(*text);
}

std::optional<QByteArray> dataFromBase64DecodingOfASCIIString(
    const std::optional<QByteArray>& text) {
  if (!text) return std::nullopt;
  return basis::base64Decode(QByteArrayView(*text));
}

QByteArray dataWithBase64Encoding(const QByteArray& data) {
  return basis::base64Encode(data);
}

std::optional<QByteArray> dataFromBase64Decoding(const QByteArray& data) {
  return basis::base64Decode(QByteArrayView(data));
}

QByteArray nullTerminatedData(const QByteArray& data) {
  if (data.isEmpty() || data.endsWith('\0')) return data;
  QByteArray copy = data;
  copy.append('\0');
  return copy;
}

std::uint32_t rgbIntFromColor(const std::optional<QColor>& color) {
  return color ? rgbInt(*color) : 0;
}

QColor colorFromRGBInt(std::uint32_t value) {
  return colorFromRgbInt(value);
}

} // namespace zentact
