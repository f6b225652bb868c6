#include "basis/core/Error.h"

#include "basis/values/Value.h"

namespace basis {

Error::Error() : userInfo_(std::make_unique<Value>(Value::Dictionary())) {}

Error::Error(QString domain, long long code)
    : domain_(std::move(domain)),
      code_(code),
      userInfo_(std::make_unique<Value>(Value::Dictionary())) {}

Error::Error(QString domain, long long code, const Value& userInfo)
    : domain_(std::move(domain)),
      code_(code),
      userInfo_(std::make_unique<Value>(userInfo.isDictionary() ? userInfo
                                                                : Value(Value::Dictionary()))) {}

Error::Error(const Error& other)
    : domain_(other.domain_),
      code_(other.code_),
      userInfo_(std::make_unique<Value>(other.userInfo())) {}

Error& Error::operator=(const Error& other) {
  if (this != &other) {
    domain_ = other.domain_;
    code_ = other.code_;
    userInfo_ = std::make_unique<Value>(other.userInfo());
  }
  return *this;
}

Error::Error(Error&& other) noexcept = default;
Error& Error::operator=(Error&& other) noexcept = default;
Error::~Error() = default;

const Value& Error::userInfo() const {
  // A moved-from Error has no storage; it still answers with an empty dictionary.
  static const Value empty{Value::Dictionary()};
  return userInfo_ ? *userInfo_ : empty;
}

Value& Error::userInfo() {
  if (!userInfo_) userInfo_ = std::make_unique<Value>(Value::Dictionary());
  return *userInfo_;
}

QString Error::localizedDescription() const {
  if (const QString* description =
          userInfo()[QString::fromLatin1(kLocalizedDescriptionKey)].stringIf())
    return *description;
  return QStringLiteral("%1 error %2").arg(domain_).arg(code_);
}

Error Error::withDescription(QString domain, long long code, const QString& description) {
  Value info{Value::Dictionary()};
  info.insert(QString::fromLatin1(kLocalizedDescriptionKey), description);
  return Error(std::move(domain), code, info);
}

} // namespace basis
