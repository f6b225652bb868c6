#pragma once
// VCardValue: the typed value of a property. Each value class reads the value part of
// a content line (unfolded, still escaped, possibly quoted-printable) and writes itself
// for a version. The quoted-printable flag and charset are what the property's
// ENCODING and CHARSET parameters said when the value was read.
//
// Thread-safety: one thread at a time (owned by its property).

#include "Vcardine/VCardObject.h"

#include <memory>

namespace zentact::vcard {

class VCardValue : public VCardObject {
public:
  // The value object for a value-type name, compared ignoring case; an unknown name
  // (or none) gives a VCardXValue carrying the name as its type.
  static std::shared_ptr<VCardValue> valueWithType(const QString& type);

  // The value-type name ("text", "uri", "Address", ...); none for the base.
  virtual QString type() const { return QString(); }

  bool quotedPrintable() const { return m_quotedPrintable; }
  void setQuotedPrintable(bool qp) { m_quotedPrintable = qp; }
  // The first CHARSET value at read time, or none.
  const QString& charset() const { return m_charset; }
  void setCharset(const QString& charset) { m_charset = charset; }

protected:
  bool m_quotedPrintable = false;
  QString m_charset;
};

} // namespace zentact::vcard
