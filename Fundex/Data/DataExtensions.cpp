#include "Fundex/Data/DataExtensions.h"

#include "basis/values/Json.h"

#include <QDir>
#include <QSaveFile>

namespace zentact {

std::vector<std::uint8_t> bytes(const QByteArray& data) {
  return std::vector<std::uint8_t>(data.begin(), data.end());
}

std::optional<QString> string(const QByteArray& data, basis::TextEncoding encoding) {
  return basis::decodeText(data, encoding, basis::ConversionMode::Strict);
}

basis::Value jsonObject(const QByteArray& data) {
  return basis::readJson(data);
}

basis::Url writeToTemporaryFile(const QByteArray& data, const QString& name) {
  const bool plain = !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
                     !name.contains(u'\\') && !name.contains(QChar(0));
  if (!plain)
    throw TemporaryFileException(QStringLiteral("not a plain file name: \"%1\"").arg(name));
  const QString path = QDir(QDir::tempPath()).filePath(name);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
    throw TemporaryFileException(
        QStringLiteral("could not write %1: %2").arg(path, file.errorString()));
  return basis::Url::fromFilePath(path, false);
}

} // namespace zentact
