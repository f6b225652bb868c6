#pragma once
// Text values and the two kinds that travel as text: URIs and values of any type the
// library has no class for (VCardXValue keeps that type's name). For "BINARY" values
// the text is the encoded data as written.
//
// Thread-safety: one thread at a time.

#include "Vcardine/values/VCardValue.h"

namespace zentact::vcard {

class VCardTextValue : public VCardValue {
public:
  static std::shared_ptr<VCardTextValue> valueWithText(const QString& text);

  QString type() const override;
  // None when no text was set.
  const QString& text() const { return m_text; }
  void setText(const QString& text) { m_text = text; }

  bool parse(const QString& text, int version, VCardDateFormatter& formatter) override;
  // Escaped; semicolons only in version 3.
  void generate(QString& out, int version, VCardDateFormatter& formatter) const override;

protected:
  QString m_text;
};

class VCardURIValue : public VCardTextValue {
public:
  static std::shared_ptr<VCardURIValue> valueWithText(const QString& text);
  QString type() const override;
};

class VCardXValue : public VCardTextValue {
public:
  static std::shared_ptr<VCardXValue> valueWithType(const QString& type);
  QString type() const override { return m_type; }
  void setType(const QString& type) { m_type = type; }

private:
  QString m_type;
};

} // namespace zentact::vcard
