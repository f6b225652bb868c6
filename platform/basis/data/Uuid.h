#pragma once
// basis::Uuid: a 128-bit universally unique identifier. Plain value, any thread.
// Written upper-case 8-4-4-4-12 ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"); read in
// either case, only in that form.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <compare>
#include <cstdint>
#include <optional>

namespace basis {

class Uuid {
public:
  using Bytes = std::array<std::uint8_t, 16>;

  // The all-zero UUID.
  constexpr Uuid() = default;
  constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // A version 4 (random) UUID from the secure random generator.
  static Uuid random();
  static std::optional<Uuid> fromString(QStringView text);
  // None unless exactly 16 bytes.
  static std::optional<Uuid> fromBytes(QByteArrayView bytes);

  QString toString() const;
  const Bytes& bytes() const { return bytes_; }
  QByteArray toByteArray() const;
  bool isNull() const { return bytes_ == Bytes{}; }

  auto operator<=>(const Uuid&) const = default;

private:
  Bytes bytes_{};
};

size_t qHash(const Uuid& uuid, size_t seed = 0);

} // namespace basis
