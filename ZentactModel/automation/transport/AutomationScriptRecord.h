#pragma once
// Script-facing results: dictionaries of named values become records whose fields sit
// under user-defined labels (a 'usrf' list of label, value, label, value ...), and the
// base of script commands that run an automation operation while the command stays
// suspended.
//
// Threads: records are immutable values for any thread; script commands are sent, run
// and resumed on the main thread.

#include "basis/time/Date.h"
#include "basis/values/Value.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace zentact::automation {

constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
  return (std::uint32_t(std::uint8_t(code[0])) << 24) |
         (std::uint32_t(std::uint8_t(code[1])) << 16) |
         (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}
inline constexpr std::uint32_t kUserRecordFieldsKeyword = fourCharCode("usrf");
inline constexpr std::uint32_t kMissingValueTypeCode = fourCharCode("msng");

// A script descriptor: one scalar, a list (1-based positions) or a record of keyword
// fields.
struct AutomationScriptDescriptor {
  enum class Type { Record, List, String, Integer, Double, Boolean, TypeCode, Date, FileURL };
  Type type = Type::Record;
  QString text;                                               // String, FileURL (the local path)
  std::int32_t integer = 0;                                   // Integer
  double number = 0;                                          // Double
  bool boolean = false;                                       // Boolean
  std::uint32_t code = 0;                                     // TypeCode
  basis::Date date;                                           // Date
  std::vector<AutomationScriptDescriptor> items;              // List
  std::map<std::uint32_t, AutomationScriptDescriptor> fields; // Record

  friend bool operator==(const AutomationScriptDescriptor&,
                         const AutomationScriptDescriptor&) = default;
};

class AutomationScriptRecord;

// A value of any kind that a command result may hold.
class AutomationScriptValue {
public:
  using List = std::vector<AutomationScriptValue>;
  using Dictionary = std::map<QString, AutomationScriptValue>;

  AutomationScriptValue() = default; // the null marker
  AutomationScriptValue(const basis::Value& value);
  AutomationScriptValue(QUrl url) : v_(std::move(url)) {}
  AutomationScriptValue(std::shared_ptr<const AutomationScriptRecord> record)
      : v_(std::move(record)) {}
  AutomationScriptValue(List list) : v_(std::move(list)) {}
  AutomationScriptValue(Dictionary dictionary) : v_(std::move(dictionary)) {}

  // None only when no descriptor can be made.
  std::optional<AutomationScriptDescriptor> descriptor() const;

private:
  std::variant<std::monostate, basis::Value, QUrl, std::shared_ptr<const AutomationScriptRecord>,
               List, Dictionary>
      v_;
};

class AutomationScriptRecord {
public:
  explicit AutomationScriptRecord(AutomationScriptValue::Dictionary values)
      : payload_(std::move(values)) {}
  static std::shared_ptr<AutomationScriptRecord> scriptingRecord(
      AutomationScriptDescriptor descriptor);

  std::uint32_t userRecordFieldsKeyword() const { return kUserRecordFieldsKeyword; }
  // A fresh descriptor on every call.
  AutomationScriptDescriptor scriptingRecordDescriptor() const;
  AutomationScriptDescriptor scriptingAnyDescriptor() const { return scriptingRecordDescriptor(); }

private:
  explicit AutomationScriptRecord(AutomationScriptDescriptor descriptor)
      : payload_(std::move(descriptor)) {}
  std::variant<AutomationScriptValue::Dictionary, AutomationScriptDescriptor> payload_;
};

// Base of script commands. A command's default implementation decodes its arguments,
// hands its automation operation to performSuspendedExecution and returns no result;
// the reply goes out when the operation completes.
class SuspendedAutomationScriptCommand {
public:
  using Result = std::optional<AutomationScriptValue>;
  using Operation = std::function<void(std::function<void(Result)> complete)>;

  virtual ~SuspendedAutomationScriptCommand() = default;

  // Evaluates the arguments, then runs the default implementation when well formed; the
  // command is never dispatched to its receivers.
  Result executeCommand();
  // Suspends the command, runs the operation on the main queue and resumes the command
  // with its result; returns at once. The command must live until it is resumed.
  void performSuspendedExecution(Operation operation);

protected:
  virtual void evaluateArguments() = 0;
  virtual bool isWellFormed() const = 0;
  virtual Result performDefaultImplementation() = 0;
  virtual void suspendExecution() = 0;
  virtual void resumeExecution(Result result) = 0;
};

} // namespace zentact::automation
