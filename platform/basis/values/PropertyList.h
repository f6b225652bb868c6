#pragma once
// Property lists: basis's own XML and binary ("bplist00") codecs for basis::Value.
// Pure functions, any thread.
//
// Dates are float64 seconds since 2001-01-01 in the binary form (exact for every year)
// and whole UTC seconds in the XML form ("YYYY-MM-DDTHH:MM:SSZ"). Integers keep their
// signedness: unsigned values above 2^63-1 are written as the 16-byte integers of the
// binary form and read back unsigned; every other integer reads back signed.
//
// Keyed-archive references: the binary form has a UID kind that XML spells as the
// dictionary {"CF$UID" = n}. basis reads a binary UID as that dictionary and writes
// such a dictionary (exactly one key "CF$UID", an unsigned 32-bit value) as a UID, so
// keyed archives pass through Value unchanged in both forms.
//
// Reading never trusts the input: every offset and length of the binary form is checked
// against the bytes, object references may not form cycles, nesting is limited to
// kPropertyListMaxDepth, and any fault throws PropertyListException naming it.

#include "basis/core/Error.h"
#include "basis/values/Value.h"

#include <QByteArray>
#include <QByteArrayView>

namespace basis {

enum class PropertyListFormat { Xml, Binary };

inline constexpr int kPropertyListMaxDepth = 512;

class PropertyListException : public Exception {
public:
  using Exception::Exception;
};

// Reads either form (binary when the bytes start with "bplist00", XML otherwise) and
// reports which one it was when format is given.
Value readPropertyList(QByteArrayView bytes, PropertyListFormat* format = nullptr);
// Throws PropertyListException for what the form cannot hold: null values, and in XML
// strings with control characters other than tab, line feed and carriage return, lone
// surrogates, and dates outside the years 0 to 9999.
QByteArray writePropertyList(const Value& value, PropertyListFormat format);

// The shared UID convention (see above).
inline constexpr const char* kPropertyListUidKey = "CF$UID";
// The UID a dictionary stands for, or none when it is not exactly {"CF$UID" = n}.
std::optional<std::uint32_t> propertyListUid(const Value& value);

} // namespace basis
