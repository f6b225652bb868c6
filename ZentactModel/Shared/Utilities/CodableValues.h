#pragma once
// Two lenient JSON values of the model's records:
//  - AnyKindOfBool: a Boolean that servers send as a Boolean, a word ("yes", "F", ...) or
//    the number 0 or 1; null is no Boolean. Written as a JSON Boolean, none as false.
//  - NullableDateOnlyValue: a calendar date "yyyy-MM-dd" (UTC, POSIX locale) that never
//    fails: null, unreadable text and any other kind give no date. Written as that text,
//    none as null.

#include "basis/time/Date.h"
#include "basis/values/JsonCoding.h"

#include <optional>

namespace zentact {

// Both are read only when their member is present, and always written.
struct AnyKindOfBool {
  using AlwaysWrittenGraphValue = void;
  std::optional<bool> value;
};
void jsonDecode(const basis::JsonDecoder& in, AnyKindOfBool& flag);
void jsonEncode(basis::JsonEncoder& out, const AnyKindOfBool& flag);

struct NullableDateOnlyValue {
  using AlwaysWrittenGraphValue = void;
  std::optional<basis::Date> value;
};
void jsonDecode(const basis::JsonDecoder& in, NullableDateOnlyValue& date);
void jsonEncode(basis::JsonEncoder& out, const NullableDateOnlyValue& date);

} // namespace zentact
