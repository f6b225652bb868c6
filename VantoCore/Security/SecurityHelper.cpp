#include "VantoCore/Security/SecurityHelper.h"

#include <QStringDecoder>

namespace zentact {

const SecurityHelper& SecurityHelper::shared() {
  static const SecurityHelper instance;
  return instance;
}

QByteArray SecurityHelper::obfuscate(const QString& apiKey) const {
  QByteArray bytes = apiKey.toUtf8();
  for (qsizetype i = 0; i < bytes.size(); ++i)
    bytes[i] =
        static_cast<char>(static_cast<quint8>((static_cast<quint8>(bytes[i]) ^ key_) + (i % 255)));
  return bytes;
}

QString SecurityHelper::deobfuscate(const QByteArray& obfuscatedData) const {
  QByteArray bytes = obfuscatedData;
  for (qsizetype i = 0; i < bytes.size(); ++i)
    bytes[i] =
        static_cast<char>(static_cast<quint8>(static_cast<quint8>(bytes[i]) - i - i / 255) ^ key_);
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return QString();
  return text;
}

} // namespace zentact
