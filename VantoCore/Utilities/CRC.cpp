#include "VantoCore/Utilities/CRC.h"

#include "VantoCore/Utilities/MiscCategories+Decoding.h"

#include <array>

namespace zentact {

namespace {
// crctt_16: entry i is the CRC of byte i shifted into the high byte.
constexpr std::array<std::uint16_t, 256> makeTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    table[i] = static_cast<std::uint16_t>(crc);
  }
  return table;
}
constexpr auto crctt_16 = makeTable();
} // namespace

std::uint16_t crc16(const unsigned char* bytes, std::size_t length, std::uint32_t start) {
  std::uint16_t crc = static_cast<std::uint16_t>(start);
  for (std::size_t i = 0; i < length; ++i)
    crc = static_cast<std::uint16_t>((crc << 8) ^ crctt_16[((crc >> 8) ^ bytes[i]) & 0xFF]);
  return crc;
}

std::uint16_t crc16FromData(const QByteArray& data) {
  return crc16(reinterpret_cast<const unsigned char*>(data.constData()),
               static_cast<std::size_t>(data.size()), 0);
}

std::uint16_t CRC::checksumForString(const QString& text) {
  if (text.isNull() || !isValidUTF8(text)) return 0;
  return crc16FromData(text.toUtf8());
}

void CRC::checksumStringForKey(const QString& text, const QString& key,
                               QMap<QString, QString>& dictionary) {
  if (text.isNull() || key.isNull() || !isValidUTF8(text)) return;
  dictionary.insert(key, QString::number(checksumForString(text)));
}

} // namespace zentact
