#include "basis/data/Uuid.h"

#include "basis/data/Random.h"

#include <QHash>
#include <cstring>

namespace basis {

namespace {

constexpr bool isHyphenPosition(int i) {
  return i == 8 || i == 13 || i == 18 || i == 23;
}

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

} // namespace

Uuid Uuid::random() {
  const QByteArray r = randomBytes(16);
  Bytes b;
  std::memcpy(b.data(), r.constData(), 16);
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40); // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
  return Uuid(b);
}

std::optional<Uuid> Uuid::fromString(QStringView text) {
  if (text.size() != 36) return std::nullopt;
  Bytes b{};
  int nibble = 0;
  for (int i = 0; i < 36; ++i) {
    const char16_t c = text[i].unicode();
    if (isHyphenPosition(i)) {
      if (c != u'-') return std::nullopt;
      continue;
    }
    const int v = hexValue(c);
    if (v < 0) return std::nullopt;
    b[static_cast<size_t>(nibble / 2)] |= static_cast<std::uint8_t>(nibble % 2 == 0 ? v << 4 : v);
    ++nibble;
  }
  return Uuid(b);
}

std::optional<Uuid> Uuid::fromBytes(QByteArrayView bytes) {
  if (bytes.size() != 16) return std::nullopt;
  Bytes b;
  std::memcpy(b.data(), bytes.data(), 16);
  return Uuid(b);
}

QString Uuid::toString() const {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  QString text(36, Qt::Uninitialized);
  QChar* out = text.data();
  int nibble = 0;
  for (int i = 0; i < 36; ++i) {
    if (isHyphenPosition(i)) {
      out[i] = u'-';
      continue;
    }
    const std::uint8_t byte = bytes_[static_cast<size_t>(nibble / 2)];
    out[i] = kDigits[nibble % 2 == 0 ? byte >> 4 : byte & 0x0F];
    ++nibble;
  }
  return text;
}

QByteArray Uuid::toByteArray() const {
  return QByteArray(reinterpret_cast<const char*>(bytes_.data()), 16);
}

size_t qHash(const Uuid& uuid, size_t seed) {
  return qHashBits(uuid.bytes().data(), uuid.bytes().size(), seed);
}

} // namespace basis
