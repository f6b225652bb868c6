#include "basis/data/Base64.h"

#include <array>
#include <string>

namespace basis {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> makeReverse() {
  std::array<signed char, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  return table;
}
constexpr auto kReverse = makeReverse();

int sextet(char16_t c) {
  return c < 256 ? kReverse[c] : -1;
}

char16_t unitAt(QByteArrayView text, qsizetype i) {
  return static_cast<unsigned char>(text[i]);
}
char16_t unitAt(QStringView text, qsizetype i) {
  return text[i].unicode();
}

// Reads a sequence of UTF-16 units or bytes; the two overloads share it.
template <typename Text>
std::optional<QByteArray> decode(Text text, Base64Decoding mode) {
  // Collect the significant characters: all of them (strict) or only alphabet and '='.
  std::u16string kept;
  kept.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = unitAt(text, i);
    if (mode == Base64Decoding::IgnoreUnknownCharacters && c != u'=' && sextet(c) < 0) continue;
    kept.push_back(c);
  }
  if (kept.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  while (padding < kept.size() && padding < 3 && kept[kept.size() - 1 - padding] == u'=') ++padding;
  if (padding > 2) return std::nullopt;
  const size_t significant = kept.size() - padding;
  QByteArray out;
  out.reserve(static_cast<qsizetype>(kept.size() / 4 * 3));
  std::uint32_t buffer = 0;
  int bits = 0;
  for (size_t i = 0; i < significant; ++i) {
    const int v = sextet(kept[i]);
    if (v < 0) return std::nullopt; // includes an '=' before the end
    buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.append(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

} // namespace

QByteArray base64Encode(QByteArrayView data, Base64Lines lines, Base64LineEnding ending) {
  QByteArray plain = QByteArray::fromRawData(data.data(), data.size()).toBase64();
  if (lines == Base64Lines::None || plain.isEmpty()) return plain;
  const qsizetype length = lines == Base64Lines::Length64 ? 64 : 76;
  const char* separator = ending == Base64LineEnding::CRLF ? "\r\n"
                          : ending == Base64LineEnding::LF ? "\n"
                                                           : "\r";
  QByteArray out;
  out.reserve(plain.size() + plain.size() / length * 2);
  for (qsizetype i = 0; i < plain.size(); i += length) {
    if (i > 0) out.append(separator);
    out.append(plain.constData() + i, std::min(length, plain.size() - i));
  }
  return out;
}

std::optional<QByteArray> base64Decode(QByteArrayView text, Base64Decoding mode) {
  return decode(text, mode);
}
std::optional<QByteArray> base64Decode(QStringView text, Base64Decoding mode) {
  return decode(text, mode);
}

} // namespace basis
