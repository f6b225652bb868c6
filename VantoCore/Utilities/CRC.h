#pragma once
// CRC-16/XMODEM checksums (polynomial 0x1021, no reflection, initial value 0, no final
// XOR) for cheap change detection of stored fields.
//
// Pure functions over a fixed table; any thread. Every byte of the input counts, however
// long it is.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace zentact {

std::uint16_t crc16FromData(const QByteArray& data);
// Continues from `start` (zero bytes give its low 16 bits).
std::uint16_t crc16(const unsigned char* bytes, std::size_t length, std::uint32_t start);

class CRC {
public:
  // The CRC of the UTF-8 bytes; 0 for a null text or one with no UTF-8 form.
  static std::uint16_t checksumForString(const QString& text);
  // Stores the decimal text of the CRC under the key; nothing for a null text or key or a
  // text with no UTF-8 form.
  static void checksumStringForKey(const QString& text, const QString& key,
                                   QMap<QString, QString>& dictionary);
};

} // namespace zentact
