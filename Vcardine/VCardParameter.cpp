#include "Vcardine/VCardParameter.h"

#include "Vcardine/VCardText.h"
#include "Vcardine/VCardUtils.h"

namespace zentact::vcard {

std::shared_ptr<VCardParameter> VCardParameter::parameterWithName(const QString& name,
                                                                  const QString& value) {
  auto p = std::make_shared<VCardParameter>();
  p->m_name = text::upperCased(name);
  p->m_values << VCardUtils::decodeParameterTextValue(value);
  return p;
}

void VCardParameter::addValue(const QString& text) {
  m_values << VCardUtils::decodeParameterTextValue(text);
}

void VCardParameter::generate(QString& out, int version, VCardDateFormatter&) const {
  const bool isType = m_name.compare(u"TYPE", Qt::CaseInsensitive) == 0;
  const bool upperValues = isType || m_name.compare(u"ENCODING", Qt::CaseInsensitive) == 0 ||
                           m_name.compare(u"VALUE", Qt::CaseInsensitive) == 0;
  bool first = true;
  for (const QString& value : m_values) {
    if (!first) out += u';';
    first = false;
    if (!(isType && version == 2)) {
      out += m_name;
      out += u'=';
    }
    QString v = (upperValues && value != u"pref") ? value.toUpper() : value;
    v = VCardUtils::encodeParameterTextValue(v);
    if (v.contains(u':') || v.contains(u';') || v.contains(u',')) {
      out += u'"';
      out += v;
      out += u'"';
    } else {
      out += v;
    }
  }
}

} // namespace zentact::vcard
