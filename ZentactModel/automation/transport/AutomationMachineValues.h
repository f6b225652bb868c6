#pragma once
// The values that cross every automation boundary: one JSON value, one machine command,
// its outcome and a machine-readable error, with their JSON forms.
//
// Threads: plain immutable values, safe to copy and read from any thread. Arrays and
// objects share their members, so copies are cheap.
//
// JSON written here is compact, escapes every solidus and writes a whole-valued double
// without a fraction (2.0 is written 2 and reads back as the integer 2). Reading takes a
// whole number within the signed 64-bit range as an integer however it is written.

#include "basis/core/Error.h"
#include "basis/values/Value.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace zentact::automation {

// Failure to read a machine value; the message names the coding path ("tools[2].name").
class AutomationDecodingError : public basis::Exception {
public:
  using Exception::Exception;
};

// Failure to write a machine value: a NaN or infinite double.
class AutomationEncodingError : public basis::Exception {
public:
  using Exception::Exception;
};

class AutomationMachineJSONValue {
public:
  using Array = std::vector<AutomationMachineJSONValue>;
  using Object = std::map<QString, AutomationMachineJSONValue>;
  enum class Kind { String, Integer, Double, Bool, Array, Object, Null };

  AutomationMachineJSONValue() = default; // null
  AutomationMachineJSONValue(std::nullptr_t) {}
  AutomationMachineJSONValue(QString text) : v_(std::move(text)) {}
  AutomationMachineJSONValue(const char* utf8) : v_(QString::fromUtf8(utf8)) {}
  AutomationMachineJSONValue(std::int64_t i) : v_(i) {}
  AutomationMachineJSONValue(int i) : v_(static_cast<std::int64_t>(i)) {}
  AutomationMachineJSONValue(double d) : v_(d) {}
  AutomationMachineJSONValue(bool b) : v_(b) {}
  AutomationMachineJSONValue(Array a) : v_(std::make_shared<const Array>(std::move(a))) {}
  AutomationMachineJSONValue(Object o) : v_(std::make_shared<const Object>(std::move(o))) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }

  // Payload of the case, for readers that inspect it; call only for the matching kind.
  std::int64_t integer() const { return std::get<std::int64_t>(v_); }
  double doubleValue() const { return std::get<double>(v_); }
  bool boolean() const { return std::get<bool>(v_); }

  std::optional<Object> objectValue() const;
  std::optional<QString> stringValue() const;
  std::optional<Array> arrayValue() const;
  // Borrowing forms of the above: null when the case differs.
  const Object* objectIfAny() const;
  const Array* arrayIfAny() const;
  const QString* stringIfAny() const;

  // The dynamically typed tree the scripting bridge and pretty printer read.
  basis::Value foundationObject() const;
  // Indented JSON with sorted keys for arrays and objects; the plain description
  // otherwise, and when the JSON cannot be written.
  QString prettyPrintedString() const;

  // Compact JSON; throws AutomationEncodingError on a NaN or infinite double.
  QByteArray encoded() const;
  // One JSON document (a bare scalar too); throws AutomationDecodingError.
  static AutomationMachineJSONValue decode(const QByteArray& utf8);

  friend bool operator==(const AutomationMachineJSONValue& a, const AutomationMachineJSONValue& b);

private:
  std::variant<QString, std::int64_t, double, bool, std::shared_ptr<const Array>,
               std::shared_ptr<const Object>, std::monostate>
      v_{std::monostate{}};
};

using AutomationMachineArguments = AutomationMachineJSONValue::Object;

class AutomationMachineError {
public:
  AutomationMachineError(QString code, QString message, std::optional<QString> details = {})
      : code_(std::move(code)), message_(std::move(message)), details_(std::move(details)) {}
  const QString& code() const { return code_; }
  const QString& message() const { return message_; }
  const std::optional<QString>& details() const { return details_; }

  AutomationMachineJSONValue jsonValue() const;
  // Throws AutomationDecodingError; `path` prefixes the messages.
  static AutomationMachineError fromJSON(const AutomationMachineJSONValue& json,
                                         const QString& path = {});
  friend bool operator==(const AutomationMachineError&, const AutomationMachineError&) = default;

private:
  QString code_;
  QString message_;
  std::optional<QString> details_;
};

class AutomationMachineRequest {
public:
  AutomationMachineRequest(QString command, AutomationMachineArguments arguments,
                           std::optional<QString> mcpServerVersion = {})
      : command_(std::move(command)),
        arguments_(std::move(arguments)),
        mcpServerVersion_(std::move(mcpServerVersion)) {}
  const QString& command() const { return command_; }
  const AutomationMachineArguments& arguments() const { return arguments_; }
  const std::optional<QString>& mcpServerVersion() const { return mcpServerVersion_; }

  AutomationMachineJSONValue jsonValue() const;
  static AutomationMachineRequest fromJSON(const AutomationMachineJSONValue& json);
  friend bool operator==(const AutomationMachineRequest&,
                         const AutomationMachineRequest&) = default;

private:
  QString command_;
  AutomationMachineArguments arguments_;
  std::optional<QString> mcpServerVersion_;
};

class AutomationMachineResponse {
public:
  AutomationMachineResponse(bool ok, std::optional<AutomationMachineJSONValue> result = {},
                            std::optional<AutomationMachineError> error = {})
      : ok_(ok), result_(std::move(result)), error_(std::move(error)) {}
  bool ok() const { return ok_; }
  const std::optional<AutomationMachineJSONValue>& result() const { return result_; }
  const std::optional<AutomationMachineError>& error() const { return error_; }

  AutomationMachineJSONValue jsonValue() const;
  static AutomationMachineResponse fromJSON(const AutomationMachineJSONValue& json);
  friend bool operator==(const AutomationMachineResponse&,
                         const AutomationMachineResponse&) = default;

private:
  bool ok_ = false;
  std::optional<AutomationMachineJSONValue> result_;
  std::optional<AutomationMachineError> error_;
};

// Reading helpers shared by the decoders of the transport: each names `path` in its
// error. `what` is the expected JSON type ("a string").
[[noreturn]] void throwDecoding(const QString& path, const QString& message);
const AutomationMachineJSONValue::Object& requireObject(const AutomationMachineJSONValue& json,
                                                        const QString& path);
const AutomationMachineJSONValue* member(const AutomationMachineJSONValue::Object& object,
                                         const QString& key);
QString joinPath(const QString& path, const QString& key);

} // namespace zentact::automation
