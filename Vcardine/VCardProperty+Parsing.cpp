// The content-line grammar: group, name, parameters and a typed value.
#include "Vcardine/VCardProperty.h"

#include "Vcardine/VCardScanner.h"
#include "Vcardine/VCardText.h"
#include "Vcardine/values/VCardMultiValue.h"

namespace zentact::vcard {

namespace {

// Whether a TZ value of 2.1/3.0 is a UTC offset (-05:00, +0530, -5) rather than a
// zone name such as Europe/Berlin, which must survive as text.
bool looksLikeUTCOffset(const QString& value) {
  const QString t = text::trimWhitespaceAndLineBreaks(value);
  qsizetype i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
  qsizetype digits = 0;
  bool colon = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= u'0' && t[i] <= u'9')
      ++digits;
    else if (t[i] == u':' && !colon && digits > 0)
      colon = true;
    else
      return false;
  }
  return digits >= 1 && digits <= 4;
}

} // namespace

bool VCardProperty::parse(const QString& line, int version, VCardDateFormatter& formatter) {
  VCardScanner scanner(line);
  QStringView head;
  if (!scanner.scanQuotedStringOrUptoDelimiters(u";:", &head)) return false;
  if (qsizetype dot = head.indexOf(u'.'); dot >= 0) {
    m_group = head.left(dot).toString();
    m_name = text::upperCasedName(head.mid(dot + 1));
  } else {
    m_name = text::upperCasedName(head);
  }
  bool valueSet = false;
  while (!scanner.isAtEnd()) {
    const QChar c = scanner.peek();
    scanner.setLocation(scanner.location() + 1);
    if (c == u';') {
      // An empty parameter (Outlook writes "ADR;HOME;PREF;:") is skipped, not fatal.
      scanner.scanCharacters(text::isHeaderWhitespace);
      if (scanner.peek() == u';' || scanner.peek() == u':') continue;
      QStringView token;
      if (!scanner.scanQuotedStringOrUptoDelimiters(u"=;:", &token)) return false;
      QString name, first;
      if (scanner.peek() == u'=') {
        scanner.setLocation(scanner.location() + 1);
        QStringView value;
        if (!scanner.scanQuotedStringOrUptoDelimiters(u",;:", &value)) return false;
        name = text::upperCasedName(token);
        first = text::sharedToken(value);
      } else {
        // A bare value in the manner of 2.1: a TYPE value, except for the encodings
        // that 2.1 writers put there (PHOTO;BASE64, NOTE;QUOTED-PRINTABLE).
        name = QStringLiteral("TYPE");
        if (m_name == u"PHOTO" && token.compare(u"base64", Qt::CaseInsensitive) == 0)
          name = QStringLiteral("ENCODING");
        else if (version != 3 && version != 4 &&
                 token.compare(u"QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0)
          name = QStringLiteral("ENCODING");
        first = text::sharedToken(token);
      }
      // A parameter written again (TYPE=CELL;TYPE=VOICE) gains the values, as
      // addParameter merges them, without a parameter made only to be merged.
      std::shared_ptr<VCardParameter>& parameter = m_parameterDict[text::upperCased(name)];
      if (parameter)
        parameter->addValue(first);
      else
        parameter = VCardParameter::parameterWithName(name, first);
      while (scanner.peek() == u',') {
        scanner.setLocation(scanner.location() + 1);
        QStringView more;
        if (!scanner.scanQuotedStringOrUptoDelimiters(u",;:", &more)) break;
        parameter->addValue(text::sharedToken(more));
      }
    } else if (c == u':') {
      scanner.scanCharacters(text::isHeaderWhitespace);
      const QString valueText = line.mid(scanner.location());
      QString type = defaultTypeForVersion(version);
      // The three parameters the value depends on, in one walk of the few there are.
      static const QString kValue = QStringLiteral("VALUE"), kCharset = QStringLiteral("CHARSET"),
                           kEncoding = QStringLiteral("ENCODING");
      QString valueParameter, charset, encoding;
      for (auto it = m_parameterDict.cbegin(); it != m_parameterDict.cend(); ++it) {
        if (it.key() == kValue)
          valueParameter = (*it)->firstValue();
        else if (it.key() == kCharset)
          charset = (*it)->firstValue();
        else if (it.key() == kEncoding)
          encoding = (*it)->firstValue();
      }
      if (!valueParameter.isNull() &&
          equivalentTypeFor(type).compare(valueParameter, Qt::CaseInsensitive) != 0)
        type = valueParameter;
      if (type == u"utc-offset" && !looksLikeUTCOffset(valueText)) type = QStringLiteral("text");
      std::shared_ptr<VCardValue> value = isMultiValueProperty()
                                              ? VCardMultiValue::valueWithType(type)
                                              : VCardValue::valueWithType(type);
      value->setCharset(charset);
      value->setQuotedPrintable(encoding.compare(u"quoted-printable", Qt::CaseInsensitive) == 0);
      value->parse(valueText, version, formatter);
      m_value = value;
      valueSet = true;
      scanner.setLocation(line.size());
    }
  }
  if (m_name == u"VERSION" && textValue().isNull()) return false;
  return valueSet;
}

} // namespace zentact::vcard
