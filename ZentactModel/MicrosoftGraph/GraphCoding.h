#pragma once
// The one set of coding rules of the Microsoft Graph records.
//
// A record is a plain struct whose coded fields are listed in a key table:
//
//   struct MSGraphFlag : GraphJsonValue<MSGraphFlag, GraphCoderFamily::plain> {
//     std::optional<QString> flagStatus;
//     static auto keys() { return std::make_tuple(graphKey("flagStatus", &MSGraphFlag::flagStatus)); }
//   };
//
// The table is read and written in its order. Member names are literal. An optional
// field is absent when its member is missing or null and is left out when absent; a
// field that is not optional is required on reading and always written. Members outside
// the table are ignored; fields outside it (the local ones) never reach JSON. A member of
// the wrong JSON kind fails the whole record with a basis::CodingException naming its
// path, so a failed decode never yields a partial record.
//
// Coder families: a date field is coded by the family of the entry point that started
// the call (ISO 8601 text for the date-aware family, seconds since 2001 for the plain
// one); nested records follow the entry point's family, not their own. The family and
// the other per-call settings live in a GraphCodingScope for the length of one call on
// one thread, the way a decoder's context would.

#include "Fundex/Formatter/ISO8601Formatters.h"
#include "basis/core/Error.h"
#include "basis/encoding/TextEncoding.h"
#include "basis/time/Date.h"
#include "basis/values/JsonCoding.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>

namespace zentact {

enum class GraphCoderFamily { plain, dateAware };

// What one coding call knows besides the JSON: its family and, for task attachment
// batches, the request identifiers the caller asked about.
struct GraphCodingContext {
  GraphCoderFamily family = GraphCoderFamily::plain;
  std::optional<QSet<QString>> requestedTaskAttachmentIDs;
};

// Installs a context for the calls made on this thread while it lives; restores the
// previous one afterwards.
class GraphCodingScope {
public:
  explicit GraphCodingScope(GraphCodingContext context);
  ~GraphCodingScope();
  GraphCodingScope(const GraphCodingScope&) = delete;
  GraphCodingScope& operator=(const GraphCodingScope&) = delete;

  static const GraphCodingContext& current();

private:
  GraphCodingContext context_;
  const GraphCodingContext* previous_;
};

inline constexpr const char* kJSONDecodingErrorDomain = "JSONDecoding";

// The error of a text that the chosen encoding cannot represent.
[[noreturn]] void throwJSONDecodingError();

// A date field, in the current family.
basis::Date decodeGraphDate(const basis::JsonDecoder& in);
void encodeGraphDate(basis::JsonEncoder& out, basis::Date date);

// One row of a key table.
template <typename R, typename M>
struct GraphKey {
  const char* name;
  M R::*member;
};
template <typename R, typename M>
constexpr GraphKey<R, M> graphKey(const char* name, M R::*member) {
  return {name, member};
}

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {
  using Inner = T;
};

template <typename T>
T decodeGraphValue(const basis::JsonDecoder& in) {
  if constexpr (std::is_same_v<T, basis::Date>)
    return decodeGraphDate(in);
  else
    return in.get<T>();
}
template <typename T>
void encodeGraphValue(basis::JsonEncoder& out, const T& value) {
  if constexpr (std::is_same_v<T, basis::Date>)
    encodeGraphDate(out, value);
  else
    out.setValue(value);
}

// A field whose own coder reads null and is written even when it holds nothing.
template <typename M>
concept AlwaysWrittenGraphValue = requires {
  typename M::AlwaysWrittenGraphValue;
};

// Reads one member into its field: optional fields tolerate missing and null.
template <typename M>
void decodeGraphMember(const basis::JsonDecoder& in, const char* name, M& field) {
  if constexpr (AlwaysWrittenGraphValue<M>) {
    field = in.contains(name) ? in.child(name).template get<M>() : M{};
  } else if constexpr (IsOptional<M>::value) {
    if (!in.contains(name) || in.child(name).isNull())
      field.reset();
    else
      field = decodeGraphValue<typename IsOptional<M>::Inner>(in.child(name));
  } else {
    field = decodeGraphValue<M>(in.child(name));
  }
}

template <typename M>
void encodeGraphMember(basis::JsonEncoder& out, const char* name, const M& field) {
  if constexpr (IsOptional<M>::value) {
    if (field) encodeGraphMember(out, name, *field);
  } else {
    if (out.node().is_null()) out.node() = basis::Json::object();
    const std::string key(name);
    basis::JsonEncoder child(out.node()[key], out.path().isEmpty()
                                                  ? QString::fromUtf8(name)
                                                  : out.path() + u'.' + QString::fromUtf8(name));
    encodeGraphValue(child, field);
  }
}

template <typename R>
concept GraphKeyedRecord = requires {
  R::keys();
};

template <typename R>
void decodeGraphKeys(const basis::JsonDecoder& in, R& record) {
  if (!in.node().is_object()) in.expected("object");
  std::apply(
      [&](const auto&... key) { (decodeGraphMember(in, key.name, record.*(key.member)), ...); },
      R::keys());
}

template <typename R>
void encodeGraphKeys(basis::JsonEncoder& out, const R& record) {
  out.node() = basis::Json::object();
  std::apply(
      [&](const auto&... key) { (encodeGraphMember(out, key.name, record.*(key.member)), ...); },
      R::keys());
}

// The coding steps of every keyed record; a record with rules of its own declares its
// own jsonDecode / jsonEncode, which overload resolution prefers.
template <GraphKeyedRecord R>
void jsonDecode(const basis::JsonDecoder& in, R& record) {
  decodeGraphKeys(in, record);
}
template <GraphKeyedRecord R>
void jsonEncode(basis::JsonEncoder& out, const R& record) {
  encodeGraphKeys(out, record);
}

// Whether the node decodes as T (for the bodies that try one form after another).
template <typename T>
std::optional<T> tryDecodeGraph(const basis::JsonDecoder& in) {
  try {
    return in.get<T>();
  } catch (const basis::CodingException&) {
    return std::nullopt;
  }
}

// Writes the one form a reply body holds, alone: the text of a text form, the bytes of
// a byte form (Base64), any other form as its record.
template <typename Variant>
void encodeGraphOneOf(basis::JsonEncoder& out, const Variant& value) {
  std::visit(
      [&out](const auto& form) {
        if constexpr (requires { form.text; })
          out.setValue(form.text);
        else if constexpr (requires { form.bytes; })
          out.setValue(form.bytes);
        else
          out.setValue(form);
      },
      value);
}

// The entry points of a record type, in its coder family.
template <typename R, GraphCoderFamily Family>
struct GraphJsonValue {
  static constexpr GraphCoderFamily kCoderFamily = Family;
  bool operator==(const GraphJsonValue&) const = default;

  // init(data:): one record from JSON bytes. Bytes that are no JSON throw
  // basis::JsonException, a wrong shape basis::CodingException.
  static R fromData(QByteArrayView data, GraphCodingContext context = {}) {
    context.family = Family;
    GraphCodingScope scope(std::move(context));
    return basis::decodeJson<R>(basis::parseJson(data));
  }
  // init(_:using:): the text in the encoding first, without loss.
  static R fromString(const QString& text, basis::TextEncoding encoding) {
    const std::optional<QByteArray> bytes = basis::encodeText(text, encoding);
    if (!bytes) throwJSONDecodingError();
    const std::optional<QString> utf16 = basis::decodeText(*bytes, encoding);
    if (!utf16) throwJSONDecodingError();
    return fromData(utf16->toUtf8());
  }
  // init(fromURL:): the whole file; a read failure is thrown as it is.
  static R fromFile(const QString& path);

  QByteArray jsonData() const {
    GraphCodingScope scope(GraphCodingContext{Family, std::nullopt});
    return basis::encodeJsonBytes(static_cast<const R&>(*this));
  }
  std::optional<QString> jsonString(basis::TextEncoding encoding) const {
    return basis::decodeText(jsonData(), encoding);
  }
};

// Reads a whole file for fromFile(); throws basis::ErrorException with the read error.
QByteArray readGraphFile(const QString& path);

template <typename R, GraphCoderFamily Family>
R GraphJsonValue<R, Family>::fromFile(const QString& path) {
  return fromData(readGraphFile(path));
}

// The identity rule: the id, or the empty text.
inline QString graphIdentifier(const std::optional<QString>& id) {
  return id.value_or(QString());
}

} // namespace zentact
