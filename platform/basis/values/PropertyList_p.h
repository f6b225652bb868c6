#pragma once
// The two codecs behind PropertyList.h; private to basis.

#include "basis/values/PropertyList.h"

namespace basis::plist {

Value readXml(QByteArrayView bytes);
QByteArray writeXml(const Value& value);
Value readBinary(QByteArrayView bytes);
QByteArray writeBinary(const Value& value);

[[noreturn]] inline void fail(const QString& message) {
  throw PropertyListException(QStringLiteral("property list: ") + message);
}

} // namespace basis::plist
