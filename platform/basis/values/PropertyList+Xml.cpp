// The XML form: the plist 1.0 document type, tab-indented, dictionary keys in Value's
// (sorted) order.

#include "basis/data/Base64.h"
#include "basis/values/NumberText.h"
#include "basis/values/PlistDateText.h"
#include "basis/values/PropertyList_p.h"

#include <QXmlStreamReader>
#include <cmath>
#include <limits>

namespace basis::plist {

namespace {

// ---- writing ----

void indent(QByteArray& out, int depth) {
  out.append(depth, '\t');
}

void appendEscaped(QByteArray& out, const QString& s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c)) {
      if (i + 1 >= s.size() || !QChar::isLowSurrogate(s[i + 1].unicode()))
        fail(QStringLiteral("a string with a lone surrogate cannot be written as XML"));
      out.append(QStringView(s).mid(i, 2).toUtf8());
      ++i;
      continue;
    }
    if (QChar::isLowSurrogate(c))
      fail(QStringLiteral("a string with a lone surrogate cannot be written as XML"));
    switch (c) {
      case u'&':
        out.append("&amp;");
        break;
      case u'<':
        out.append("&lt;");
        break;
      case u'>':
        out.append("&gt;");
        break;
      // A raw CR would come back as LF (XML line-end normalisation).
      case u'\r':
        out.append("&#13;");
        break;
      default:
        if (c < 0x20 && c != u'\t' && c != u'\n')
          fail(QStringLiteral("a string with control character U+%1 cannot be written as XML")
                   .arg(static_cast<int>(c), 4, 16, QLatin1Char('0')));
        if (c < 0x80)
          out.append(static_cast<char>(c));
        else
          out.append(QString(QChar(c)).toUtf8());
    }
  }
}

void writeElement(QByteArray& out, const Value& v, int depth) {
  if (depth > kPropertyListMaxDepth)
    fail(QStringLiteral("nesting deeper than %1 levels").arg(kPropertyListMaxDepth));
  indent(out, depth);
  switch (v.type()) {
    case Value::Type::Null:
      fail(QStringLiteral("null cannot be stored in a property list"));
    case Value::Type::Bool:
      out.append(*v.toBool() ? "<true/>\n" : "<false/>\n");
      return;
    case Value::Type::Integer:
      out.append("<integer>");
      out.append(v.isUnsigned() ? integerText(*v.toUInt64()) : integerText(*v.toInt64()));
      out.append("</integer>\n");
      return;
    case Value::Type::Real: {
      const double d = *v.toDouble();
      out.append("<real>");
      if (std::isnan(d))
        out.append("nan");
      else if (std::isinf(d))
        out.append(d > 0 ? "+infinity" : "-infinity");
      else
        out.append(realText(d));
      out.append("</real>\n");
      return;
    }
    case Value::Type::String:
      out.append("<string>");
      appendEscaped(out, *v.stringIf());
      out.append("</string>\n");
      return;
    case Value::Type::Date: {
      const auto text = plistDateText(*v.toDate());
      if (!text)
        fail(QStringLiteral("a date outside the years 0 to 9999 cannot be written as XML"));
      out.append("<date>").append(*text).append("</date>\n");
      return;
    }
    case Value::Type::Data:
      out.append("<data>").append(base64Encode(*v.dataIf())).append("</data>\n");
      return;
    case Value::Type::Array: {
      const auto& a = *v.arrayIf();
      if (a.isEmpty()) {
        out.append("<array/>\n");
        return;
      }
      out.append("<array>\n");
      for (const Value& e : a) writeElement(out, e, depth + 1);
      indent(out, depth);
      out.append("</array>\n");
      return;
    }
    case Value::Type::Dictionary: {
      const auto& d = *v.dictionaryIf();
      if (d.isEmpty()) {
        out.append("<dict/>\n");
        return;
      }
      out.append("<dict>\n");
      for (auto it = d.constBegin(); it != d.constEnd(); ++it) {
        indent(out, depth + 1);
        out.append("<key>");
        appendEscaped(out, it.key());
        out.append("</key>\n");
        writeElement(out, it.value(), depth + 1);
      }
      indent(out, depth);
      out.append("</dict>\n");
      return;
    }
  }
}

// ---- reading ----

class Reader {
public:
  explicit Reader(QByteArrayView bytes) : xml_(bytes.toByteArray()) {}

  Value read() {
    if (!nextElement()) failHere(QStringLiteral("no property list element"));
    Value result;
    if (xml_.name() == QLatin1String("plist")) {
      if (!nextElement()) failHere(QStringLiteral("empty <plist>"));
      result = readValue(1);
      if (nextElement()) failHere(QStringLiteral("more than one value in <plist>"));
    } else {
      result = readValue(0);
    }
    while (!xml_.atEnd()) {
      xml_.readNext();
      if (xml_.isStartElement()) failHere(QStringLiteral("content after the property list"));
    }
    if (xml_.hasError()) failHere(xml_.errorString());
    return result;
  }

private:
  // Moves to the next start element; false at the end tag of the current one.
  bool nextElement() {
    while (!xml_.atEnd()) {
      xml_.readNext();
      if (xml_.isStartElement()) return true;
      if (xml_.isEndElement()) return false;
      if (xml_.isCharacters() && !xml_.isWhitespace()) failHere(QStringLiteral("unexpected text"));
    }
    if (xml_.hasError()) failHere(xml_.errorString());
    return false;
  }

  QString text() {
    QString t = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (xml_.hasError()) failHere(xml_.errorString());
    return t;
  }

  Value readValue(int depth) {
    if (depth > kPropertyListMaxDepth)
      failHere(QStringLiteral("nesting deeper than %1 levels").arg(kPropertyListMaxDepth));
    const QString name = xml_.name().toString();
    if (name == QLatin1String("dict")) {
      Value::Dictionary d;
      while (nextElement()) {
        if (xml_.name() != QLatin1String("key"))
          failHere(QStringLiteral("<%1> where a <key> belongs").arg(xml_.name()));
        const QString key = text();
        if (!nextElement()) failHere(QStringLiteral("key \"%1\" has no value").arg(key));
        d.insert(key, readValue(depth + 1));
      }
      return d;
    }
    if (name == QLatin1String("array")) {
      Value::Array a;
      while (nextElement()) a.append(readValue(depth + 1));
      return a;
    }
    if (name == QLatin1String("string")) return text();
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
      if (!text().isEmpty()) failHere(QStringLiteral("<%1> with content").arg(name));
      return name == QLatin1String("true");
    }
    if (name == QLatin1String("integer")) return integer(text().trimmed());
    if (name == QLatin1String("real")) return real(text().trimmed());
    if (name == QLatin1String("date")) {
      const auto date = parsePlistDateText(text().trimmed().toLatin1());
      if (!date) failHere(QStringLiteral("malformed <date>"));
      return *date;
    }
    if (name == QLatin1String("data")) {
      QString t = text();
      t.removeIf([](QChar c) { return c.isSpace(); });
      const auto data = base64Decode(QStringView(t));
      if (!data) failHere(QStringLiteral("malformed Base64 in <data>"));
      return *data;
    }
    failHere(QStringLiteral("unknown element <%1>").arg(name));
  }

  Value integer(const QString& t) {
    QStringView digits(t);
    bool negative = false;
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
      negative = digits.front() == u'-';
      digits = digits.mid(1);
    }
    std::optional<std::uint64_t> magnitude;
    if (digits.startsWith(u"0x") || digits.startsWith(u"0X")) {
      bool ok = false;
      const auto hex = digits.mid(2);
      const qulonglong n = hex.isEmpty() || hex.front() == u'+' || hex.front() == u'-'
                               ? 0
                               : hex.toULongLong(&ok, 16);
      if (ok) magnitude = n;
    } else if (!digits.startsWith(u'+') && !digits.startsWith(u'-')) {
      magnitude = parseUInt64(digits);
    }
    if (!magnitude) failHere(QStringLiteral("malformed or out-of-range <integer> \"%1\"").arg(t));
    constexpr auto kInt64Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
      if (*magnitude > kInt64Max + 1)
        failHere(QStringLiteral("out-of-range <integer> \"%1\"").arg(t));
      return *magnitude == kInt64Max + 1 ? std::numeric_limits<std::int64_t>::min()
                                         : -static_cast<std::int64_t>(*magnitude);
    }
    if (*magnitude <= kInt64Max) return static_cast<std::int64_t>(*magnitude);
    return *magnitude;
  }

  Value real(const QString& t) {
    const QString lower = t.toLower();
    if (lower == QLatin1String("nan")) return std::numeric_limits<double>::quiet_NaN();
    for (const char* inf : {"inf", "+inf", "infinity", "+infinity"})
      if (lower == QLatin1String(inf)) return std::numeric_limits<double>::infinity();
    if (lower == QLatin1String("-inf") || lower == QLatin1String("-infinity"))
      return -std::numeric_limits<double>::infinity();
    const auto d =
        parseReal(QStringView(t).startsWith(u'+') ? QStringView(t).mid(1) : QStringView(t));
    if (!d || std::isnan(*d) || std::isinf(*d))
      failHere(QStringLiteral("malformed <real> \"%1\"").arg(t));
    return *d;
  }

  [[noreturn]] void failHere(const QString& message) {
    fail(QStringLiteral("%1 (line %2, column %3)")
             .arg(message)
             .arg(xml_.lineNumber())
             .arg(xml_.columnNumber()));
  }

  QXmlStreamReader xml_;
};

} // namespace

QByteArray writeXml(const Value& value) {
  QByteArray out(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n");
  writeElement(out, value, 0);
  out.append("</plist>\n");
  return out;
}

Value readXml(QByteArrayView bytes) {
  return Reader(bytes).read();
}

} // namespace basis::plist
