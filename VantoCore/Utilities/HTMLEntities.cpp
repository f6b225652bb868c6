#include "VantoCore/Utilities/HTMLEntities.h"

#include <libxml/HTMLparser.h>

namespace zentact {

namespace {

QString fromScalar(char32_t scalar) {
  return QString::fromUcs4(&scalar, 1);
}

// The scalar a reference body ("amp", "#38", "#x26") stands for; 0 when none.
char32_t referenceValue(QStringView body) {
  if (body.startsWith(u'#')) {
    bool ok = false;
    const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
    const uint value = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return value;
  }
  const QByteArray name = body.toLatin1();
  const htmlEntityDesc* entity =
      htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.constData()));
  return entity ? entity->value : 0;
}

} // namespace

QString stringByDecodingHTMLEntities(const QString& text) {
  QString result;
  result.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] == u'&') {
      const qsizetype end = text.indexOf(u';', i + 1);
      // References are short; a far-away ";" belongs to something else.
      if (end > i + 1 && end - i <= 12) {
        if (const char32_t value = referenceValue(QStringView(text).mid(i + 1, end - i - 1))) {
          result += fromScalar(value);
          i = end + 1;
          continue;
        }
      }
    }
    result += text[i++];
  }
  return result;
}

QString stringByEncodingHTMLEntities(const QString& text, bool forUnicodePage) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t scalar = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    const bool special = scalar == u'&' || scalar == u'<' || scalar == u'>' || scalar == u'"';
    if (forUnicodePage && !special) {
      result += fromScalar(scalar);
      continue;
    }
    if (const htmlEntityDesc* entity = htmlEntityValueLookup(scalar)) {
      result += u'&' + QString::fromLatin1(reinterpret_cast<const char*>(entity->name)) + u';';
    } else if (scalar > 0x7F) {
      result += u"&#"_qs + QString::number(static_cast<uint>(scalar)) + u';';
    } else {
      result += fromScalar(scalar);
    }
  }
  return result;
}

QString stringByEncodingHTMLEntities(const QString& text) {
  return stringByEncodingHTMLEntities(text, false);
}

} // namespace zentact
