#pragma once
// JSON conveniences for records that code themselves through basis JSON coding
// (jsonEncode/jsonDecode found by argument-dependent lookup): their JSON bytes, reading
// them back, a deep copy through JSON and a comparison by JSON bytes. Each call makes
// its own encoder or decoder; any thread.

#include "basis/values/JsonCoding.h"

#include <QByteArray>

#include <optional>

namespace zentact {

// The JSON bytes of a value; throws basis::CodingException when it cannot be written.
template <class T>
QByteArray encoded(const T& value) {
  return basis::encodeJsonBytes(value);
}

// A T read from JSON bytes; throws basis::JsonException (bad text) or
// basis::CodingException (wrong shape, with its path).
template <class T>
T decoded(const QByteArray& data) {
  return basis::decodeJsonBytes<T>(data);
}

// A new value made by writing the value to JSON and reading it back; none when either
// step fails.
template <class T>
std::optional<T> deepCopy(const T& value) {
  try {
    return decoded<T>(encoded(value));
  } catch (const basis::Exception&) {
    return std::nullopt;
  }
}

// True when the two values differ in their JSON bytes; false when either cannot be
// written (the second is not written when the first fails).
template <class T>
bool isDistinct(const T& value, const T& other) {
  try {
    const QByteArray mine = encoded(value);
    return mine != encoded(other);
  } catch (const basis::Exception&) {
    return false;
  }
}

} // namespace zentact
