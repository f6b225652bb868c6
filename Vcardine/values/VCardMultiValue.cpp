#include "Vcardine/values/VCardMultiValue.h"

#include "Vcardine/VCardText.h"
#include "Vcardine/VCardUtils.h"
#include "Vcardine/values/VCardTextValue.h"

namespace zentact::vcard {

std::shared_ptr<VCardMultiValue> VCardMultiValue::valueWithType(const QString& elementType) {
  auto v = std::make_shared<VCardMultiValue>();
  v->m_type = elementType;
  return v;
}

void VCardMultiValue::addTextValue(const QString& text) {
  m_values << VCardTextValue::valueWithText(text);
}

void VCardMultiValue::addTextValues(const QStringList& texts) {
  for (const QString& t : texts) addTextValue(t);
}

bool VCardMultiValue::parse(const QString& text, int version, VCardDateFormatter& formatter) {
  qsizetype start = 0;
  for (;;) {
    qsizetype comma = rangeOfUnescapedDelimiter(text, u',', start, text.size() - start);
    QString piece = text::trimHeaderWhitespace(text.mid(start, comma < 0 ? -1 : comma - start));
    auto element = VCardValue::valueWithType(m_type);
    element->setQuotedPrintable(m_quotedPrintable);
    element->setCharset(m_charset);
    element->parse(piece, version, formatter);
    m_values << element;
    if (comma < 0) break;
    start = comma + 1;
  }
  return true;
}

void VCardMultiValue::generate(QString& out, int version, VCardDateFormatter& formatter) const {
  bool first = true;
  for (const auto& v : m_values) {
    if (!first) out += u',';
    first = false;
    v->generate(out, version, formatter);
  }
}

} // namespace zentact::vcard
