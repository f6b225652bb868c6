#pragma once
// JSON for basis: nlohmann::ordered_json (objects keep the order their writer fixed)
// and the bridge between it and basis::Value. Pure functions, any thread.
//
// Only the forward declaration of ordered_json is included here; code that builds or
// reads Json objects includes <nlohmann/json.hpp> itself (or values/JsonCoding.h).
//
// Value <-> JSON:
//   null, bool, string, array as themselves; a dictionary becomes an object in Value's
//   sorted key order; signed and unsigned integers stay integers (a JSON integer reads
//   back signed when int64 holds it, unsigned above that); a real stays a real (3.0 is
//   written "3.0" and reads back real). JSON has no form for dates, data, NaN or
//   infinities, or for strings with lone surrogates: writing them throws JsonException
//   naming the path, rather than writing something that reads back different.

#include "basis/core/Error.h"
#include "basis/values/Value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <nlohmann/json_fwd.hpp>

namespace basis {

using Json = nlohmann::ordered_json;

inline constexpr int kJsonMaxDepth = 512;

// Syntax errors and values JSON cannot hold. The message names the place: "line 3,
// column 7: ..." for text, "contacts[2].photo: ..." for values.
class JsonException : public Exception {
public:
  using Exception::Exception;
};

// Strict RFC 8259 text in UTF-8: one value, nothing after it but white space.
Json parseJson(QByteArrayView utf8);
// indent < 0: compact; otherwise pretty with that many spaces. Strings are written as
// UTF-8, not escaped.
QByteArray serializeJson(const Json& json, int indent = -1);

Json jsonFromValue(const Value& value);
// Throws JsonException for nesting deeper than kJsonMaxDepth and for binary values.
Value valueFromJson(const Json& json);

// parseJson + valueFromJson, and jsonFromValue + serializeJson.
Value readJson(QByteArrayView utf8);
QByteArray writeJson(const Value& value, int indent = -1);

} // namespace basis
