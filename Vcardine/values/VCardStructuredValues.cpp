#include "Vcardine/values/VCardStructuredValues.h"

#include "Vcardine/VCardText.h"
#include "Vcardine/VCardUtils.h"

#include <charconv>

namespace zentact::vcard {

namespace {

// Splits at each ';' not taken by a backslash, keeping empty components.
QStringList splitComponents(const QString& text) {
  QStringList parts;
  parts.reserve(8); // an address has seven
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\') {
      ++i;
      continue;
    }
    if (text[i] == u';') {
      parts << text.mid(start, i - start);
      start = i + 1;
    }
  }
  parts << text.mid(start);
  return parts;
}

template <size_t N>
void parseSlots(std::array<QStringList, N>& items, const QString& text, bool qp,
                const QString& charset) {
  const QStringList components = splitComponents(text);
  for (qsizetype i = 0; i < components.size() && size_t(i) < N; ++i) {
    if (components[i].isEmpty()) continue;
    if (auto list = VCardUtils::decodeTextMultiValue(components[i], qp, charset))
      items[size_t(i)] = *list;
  }
}

template <size_t N>
void generateSlots(const std::array<QStringList, N>& items, QString& out) {
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) out += u';';
    bool first = true;
    for (const QString& t : items[i]) {
      if (!first) out += u',';
      first = false;
      VCardUtils::writeTextValue(t, out, true);
    }
  }
}

// The leading decimal number of the text after blanks; 0 when there is none.
double leadingNumber(QStringView s) {
  qsizetype i = 0;
  while (i < s.size() && text::isWhitespaceOrLineBreak(s[i].unicode())) ++i;
  QByteArray bytes = s.mid(i).toLatin1();
  const char* b = bytes.constData();
  const char* e = b + bytes.size();
  if (b < e && *b == '+') ++b;
  double v = 0;
  auto r = std::from_chars(b, e, v, std::chars_format::general);
  return r.ec == std::errc() ? v : 0;
}

void appendFixed6(QString& out, double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  out += QLatin1StringView(buf, r.ptr - buf);
}

} // namespace

QString VCardAddressValue::type() const {
  return QStringLiteral("Address");
}

bool VCardAddressValue::parse(const QString& text, int, VCardDateFormatter&) {
  parseSlots(m_items, text, m_quotedPrintable, m_charset);
  return true;
}

void VCardAddressValue::generate(QString& out, int, VCardDateFormatter&) const {
  generateSlots(m_items, out);
}

QString VCardNValue::type() const {
  return QStringLiteral("N");
}

bool VCardNValue::isEmpty() const {
  for (const QStringList& slot : m_items)
    for (const QString& t : slot)
      if (!t.isEmpty()) return false;
  return true;
}

bool VCardNValue::parse(const QString& text, int, VCardDateFormatter&) {
  parseSlots(m_items, text, m_quotedPrintable, m_charset);
  return true;
}

void VCardNValue::generate(QString& out, int, VCardDateFormatter&) const {
  generateSlots(m_items, out);
}

QString VCardOrgValue::type() const {
  return QStringLiteral("Org");
}

bool VCardOrgValue::parse(const QString& text, int, VCardDateFormatter&) {
  for (const QString& part : splitComponents(text)) {
    QString decoded = VCardUtils::decodeTextValue(part, m_quotedPrintable, m_charset);
    m_parts << (decoded.isNull() ? QString(u""_qs) : decoded);
  }
  return true;
}

void VCardOrgValue::generate(QString& out, int, VCardDateFormatter&) const {
  bool first = true;
  for (const QString& part : m_parts) {
    if (!first) out += u';';
    first = false;
    VCardUtils::writeTextValue(part, out, true);
  }
}

QString VCardGenderValue::type() const {
  return QStringLiteral("Gender");
}

bool VCardGenderValue::parse(const QString& text, int, VCardDateFormatter&) {
  qsizetype semi = text.indexOf(u';');
  if (semi < 0) {
    m_sex = VCardUtils::decodeTextValue(text, m_quotedPrintable, m_charset);
  } else {
    m_sex = VCardUtils::decodeTextValue(text.left(semi), m_quotedPrintable, m_charset);
    m_identity = VCardUtils::decodeTextValue(text.mid(semi + 1), m_quotedPrintable, m_charset);
  }
  return true;
}

void VCardGenderValue::generate(QString& out, int, VCardDateFormatter&) const {
  if (!m_sex.isNull()) VCardUtils::writeTextValue(m_sex, out, true);
  if (!m_identity.isNull()) {
    out += u';';
    VCardUtils::writeTextValue(m_identity, out, true);
  }
}

QString VCardGeoValue::type() const {
  return QStringLiteral("Geo3.0");
}

bool VCardGeoValue::parse(const QString& text, int, VCardDateFormatter&) {
  qsizetype sep = -1;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == u';' || text[i] == u',') {
      sep = i;
      break;
    }
  if (sep < 0) return false;
  m_latitude = leadingNumber(QStringView(text).left(sep));
  m_longitude = leadingNumber(QStringView(text).mid(sep + 1));
  return true;
}

void VCardGeoValue::generate(QString& out, int, VCardDateFormatter&) const {
  appendFixed6(out, m_latitude);
  out += u';';
  appendFixed6(out, m_longitude);
}

bool VCardCustomValue::parse(const QString& text, int, VCardDateFormatter&) {
  const QString decoded = VCardUtils::decodeTextValue(text, m_quotedPrintable, m_charset);
  const QStringList parts = decoded.split(QStringLiteral("-=+=-"));
  if (parts.size() >= 2) {
    m_label = parts[0];
    m_value = parts[1];
  } else {
    m_value = parts.value(0);
  }
  return true;
}

void VCardCustomValue::generate(QString& out, int, VCardDateFormatter&) const {
  if (m_label.isNull() && m_value.isNull()) return;
  if (m_label.isNull()) {
    VCardUtils::writeTextValue(m_value, out, true);
    return;
  }
  VCardUtils::writeTextValue(
      m_label + QStringLiteral("-=+=-") + (m_value.isNull() ? QString() : m_value), out, true);
}

} // namespace zentact::vcard
