#pragma once
// Typed reads from a dictionary of values, falling back to a default.

#include "basis/values/Value.h"

#include <cstdint>

namespace zentact {

// The boolean of a number (booleans included: non-zero is true); the default when the
// key is missing or holds another kind.
bool boolValue(const basis::Value::Dictionary& dictionary, const QString& key, bool defaultValue);
// The integer of a number (a fraction is dropped, true is 1); the default otherwise.
std::int64_t intValue(const basis::Value::Dictionary& dictionary, const QString& key,
                      std::int64_t defaultValue);
// The text when the value is a string; the default otherwise.
QString stringValue(const basis::Value::Dictionary& dictionary, const QString& key,
                    const QString& defaultValue);

} // namespace zentact
