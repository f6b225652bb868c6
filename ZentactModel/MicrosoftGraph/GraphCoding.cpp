#include "ZentactModel/MicrosoftGraph/GraphCoding.h"

#include <QFile>

namespace zentact {

namespace {
thread_local const GraphCodingContext* tCurrentContext = nullptr;
} // namespace

GraphCodingScope::GraphCodingScope(GraphCodingContext context)
    : context_(std::move(context)), previous_(tCurrentContext) {
  tCurrentContext = &context_;
}

GraphCodingScope::~GraphCodingScope() {
  tCurrentContext = previous_;
}

const GraphCodingContext& GraphCodingScope::current() {
  static const GraphCodingContext kPlain;
  return tCurrentContext ? *tCurrentContext : kPlain;
}

void throwJSONDecodingError() {
  throw basis::ErrorException(basis::Error(QString::fromLatin1(kJSONDecodingErrorDomain), 0));
}

basis::Date decodeGraphDate(const basis::JsonDecoder& in) {
  if (GraphCodingScope::current().family == GraphCoderFamily::dateAware)
    return DateDecodingStrategy::iso8601withFractionalSeconds(in);
  return in.get<basis::Date>();
}

void encodeGraphDate(basis::JsonEncoder& out, basis::Date date) {
  if (GraphCodingScope::current().family == GraphCoderFamily::dateAware)
    DateEncodingStrategy::iso8601withFractionalSeconds(out, date);
  else
    out.setValue(date);
}

QByteArray readGraphFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    basis::Error error = basis::Error::withDescription(QStringLiteral("NSCocoaErrorDomain"), 260,
                                                       file.errorString());
    throw basis::ErrorException(std::move(error));
  }
  return file.readAll();
}

} // namespace zentact
