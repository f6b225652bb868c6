#pragma once
// Errors as values and as exceptions.
//
// Code that reports failures as objects returns a basis::Error (a domain, a numeric
// code and a user-info dictionary, the shape stored and shown to users). Code that
// throws typed errors throws something derived from basis::Exception, so one catch
// clause can take any failure of the system. A failure is never reported as success.

#include <QString>
#include <exception>
#include <memory>
#include <string>

namespace basis {

class Value;

// Well-known user-info keys.
inline constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";
inline constexpr const char* kDetailedErrorsKey = "NSDetailedErrors";
inline constexpr const char* kFilePathErrorKey = "NSFilePath";

class Error {
public:
  Error();
  Error(QString domain, long long code);
  // userInfo must be a dictionary; any other kind of value is replaced by an empty one.
  Error(QString domain, long long code, const Value& userInfo);
  Error(const Error&);
  Error& operator=(const Error&);
  Error(Error&&) noexcept;
  Error& operator=(Error&&) noexcept;
  ~Error();

  const QString& domain() const { return domain_; }
  long long code() const { return code_; }
  // A dictionary Value (empty dictionary when none was given).
  const Value& userInfo() const;
  Value& userInfo();

  // The NSLocalizedDescription entry, else "<domain> error <code>".
  QString localizedDescription() const;
  // Convenience for the common case of a message.
  static Error withDescription(QString domain, long long code, const QString& description);

  // Equal when domain and code are equal (user info is detail, not identity).
  bool operator==(const Error& other) const {
    return domain_ == other.domain_ && code_ == other.code_;
  }
  bool operator!=(const Error& other) const { return !(*this == other); }

private:
  QString domain_;
  long long code_ = 0;
  std::unique_ptr<Value> userInfo_;
};

// Base of every typed exception of the system.
class Exception : public std::exception {
public:
  explicit Exception(QString message)
      : message_(std::move(message)), utf8_(message_.toStdString()) {}
  const char* what() const noexcept override { return utf8_.c_str(); }
  const QString& message() const { return message_; }

private:
  QString message_;
  std::string utf8_;
};

// An argument outside what the function accepts (a caller's mistake, not a failure of
// outside input).
class InvalidArgument : public Exception {
public:
  using Exception::Exception;
};

// Thrown where an Error has to travel through code that throws.
class ErrorException : public Exception {
public:
  explicit ErrorException(Error error)
      : Exception(error.localizedDescription()), error_(std::move(error)) {}
  const Error& error() const { return error_; }

private:
  Error error_;
};

} // namespace basis
