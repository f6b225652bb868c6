#include "VantoCore/Utilities/MiscCategories+HTML.h"

#include "basis/text/CharacterSet.h"
#include "basis/text/Regex.h"
#include "net/html/HTMLRepair.h"

#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

namespace zentact {

namespace {

const QSet<QString>& elementNames() {
  static const QSet<QString> names = [] {
    QSet<QString> set;
    for (const char* name :
         {"a",       "abbr",  "address",    "article",    "aside",    "audio",    "b",
          "bdi",     "bdo",   "blockquote", "body",       "br",       "button",   "canvas",
          "caption", "cite",  "code",       "col",        "colgroup", "data",     "datalist",
          "dd",      "del",   "details",    "dfn",        "div",      "dl",       "dt",
          "em",      "embed", "fieldset",   "figcaption", "figure",   "footer",   "form",
          "h1",      "h2",    "h3",         "h4",         "h5",       "h6",       "head",
          "header",  "hr",    "html",       "i",          "iframe",   "img",      "input",
          "ins",     "kbd",   "label",      "legend",     "li",       "link",     "main",
          "map",     "mark",  "meta",       "meter",      "nav",      "object",   "ol",
          "option",  "p",     "picture",    "pre",        "q",        "rp",       "rt",
          "ruby",    "s",     "samp",       "script",     "section",  "select",   "small",
          "source",  "span",  "strong",     "style",      "sub",      "summary",  "sup",
          "svg",     "table", "tbody",      "td",         "template", "textarea", "tfoot",
          "th",      "thead", "time",       "title",      "tr",       "track",    "u",
          "ul",      "var",   "video",      "wbr"})
      set.insert(QString::fromLatin1(name));
    return set;
  }();
  return names;
}

bool isAsciiLetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}
bool isSpace(QChar c) {
  return c.isSpace();
}

// Between the end of a tag name and ">", outside quoted parts: an "=" preceded (white
// space skipped) by an attribute name, i.e. letters, digits, "-", "_" and ":" beginning
// with a letter.
bool hasAttributeAssignment(QStringView inside) {
  QChar quote;
  for (qsizetype i = 0; i < inside.size(); ++i) {
    const QChar c = inside[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
      continue;
    }
    if (c != u'=') continue;
    qsizetype j = i - 1;
    while (j >= 0 && isSpace(inside[j])) --j;
    qsizetype start = j;
    while (start >= 0 && (isAsciiLetter(inside[start]) || isAsciiDigit(inside[start]) ||
                          inside[start] == u'-' || inside[start] == u'_' || inside[start] == u':'))
      --start;
    ++start;
    if (start <= j && isAsciiLetter(inside[start])) return true;
  }
  return false;
}

// The tag scan: true when some "<" begins what can only be a tag.
bool scanForTag(QStringView text) {
  const qsizetype length = text.size();
  qsizetype p = 0;
  while (p + 2 < length) {
    const qsizetype open = text.indexOf(u'<', p);
    if (open < 0 || open == length - 1) return false;
    const QChar after = text[open + 1];
    if (after == u'!' || after == u'?') return true;
    qsizetype nameStart = open + 1;
    if (after == u'/') {
      nameStart = open + 2;
      if (nameStart >= length) return false;
    }
    if (!text[nameStart].isLetter()) {
      p = open + 1;
      continue;
    }
    qsizetype nameEnd = nameStart;
    bool abandoned = false;
    while (nameEnd < length && text[nameEnd] != u'/' && text[nameEnd] != u'>' &&
           !isSpace(text[nameEnd])) {
      const QChar c = text[nameEnd];
      if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'-') {
        abandoned = true;
        break;
      }
      ++nameEnd;
    }
    if (abandoned) {
      p = open + 1;
      continue;
    }
    if (nameEnd >= length) return false;
    const bool spaceFollows = isSpace(text[nameEnd]);
    const bool selfClosed = text.mid(nameEnd).startsWith(u"/>");
    const qsizetype close = text.indexOf(u'>', nameEnd);
    if (close < 0) return false;
    const QString name = text.mid(nameStart, nameEnd - nameStart).toString().toLower();
    if (name.size() >= 17) {
      p = close + 1;
      continue;
    }
    if (elementNames().contains(name) ||
        (name.size() == 2 && name[0] == u'h' && isAsciiDigit(name[1])) || selfClosed ||
        (spaceFollows && hasAttributeAssignment(text.mid(nameEnd, close - nameEnd))))
      return true;
    p = close + 1;
  }
  return false;
}

const basis::CharacterSet& invalidXMLCharacters() {
  static const auto set = basis::CharacterSet::fromCharacters(u"\t\n\r")
                              .united(basis::CharacterSet::fromRange(0x20, 0xD7FF))
                              .united(basis::CharacterSet::fromRange(0xE000, 0xFFFD))
                              .united(basis::CharacterSet::fromRange(0x10000, 0x10FFFF))
                              .inverted();
  return set;
}

bool isLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar(0x85) || c == QChar(0x0C) || c == QChar(0x2028) ||
         c == QChar(0x2029);
}

} // namespace

bool containsHTML(QStringView text) {
  if (text.size() < 5) return false;
  const QString trimmed = basis::trimmed(text, basis::CharacterSet::whitespaceAndNewlines());
  for (const char16_t* prefix : {u"<!DOCTYPE", u"<html", u"<head", u"<body", u"<div", u"<?xml"})
    if (trimmed.startsWith(QStringView(prefix))) return true;
  if (scanForTag(text)) return true;
  static const basis::Regex simpleTags(
      uR"re(</?(b|i|strong|em|u|h[1-6])>|<a\s+href\s*=\s*("[^"]*"|'[^']*')\s*/?>|</a>|&#39;|&quot;|&lt;|&gt;|&amp;)re",
      basis::Regex::CaseInsensitive);
  return simpleTags.hasMatch(text);
}

QString validXMLString(const QString& text) {
  if (!basis::findFirstOf(text, invalidXMLCharacters()).isFound()) return text;
  QString result;
  result.reserve(text.size());
  qsizetype from = 0;
  for (auto found = basis::findFirstOf(text, invalidXMLCharacters()); found.isFound();
       found = basis::findFirstOf(text, invalidXMLCharacters(), from)) {
    result += QStringView(text).mid(from, found.location - from);
    from = found.end();
  }
  result += QStringView(text).mid(from);
  return result;
}

QString replaceAmpersand(const QString& text) {
  static const basis::Regex pattern(u"&(?!#?[a-z0-9]+;)", basis::Regex::CaseInsensitive);
  return pattern.replacing(text, u"&amp;");
}

QString stringByStrippingHTML(const QString& text) {
  static const basis::Regex pattern(u"<[^>]+>");
  return pattern.replacing(text, u"");
}

QString stringWithNewLinesAsBRs(QStringView text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isLineBreak(text[i])) {
      result += text[i];
      continue;
    }
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    result += u"<br />"_qs;
  }
  return result;
}

QString stringByRemovingNewLinesAndWhitespace(QStringView text) {
  QString result;
  result.reserve(text.size());
  bool pendingBlank = false;
  for (QChar c : text) {
    if (c == u' ' || c == u'\t' || isLineBreak(c)) {
      pendingBlank = !result.isEmpty();
      continue;
    }
    if (pendingBlank) result += u' ';
    pendingBlank = false;
    result += c;
  }
  return result;
}

QString stringByLinkifyingURLs(const QString& text) {
  static const basis::Regex pattern(
      uR"re((?<!=")\b(https?://[\w_-]+(?:\.[\w_-]+)+(?:[\w.,@?^=%&;:/~+#-]*[\w@?^=%&;/~+#-])?))re");
  return pattern.replacing(text, u"<a href=\"$1\">$1</a>");
}

QString stringByStrippingTags(const QString& text) {
  if (!text.contains(u'<')) return text;
  QStringList tags;
  for (qsizetype open = text.indexOf(u'<'); open >= 0; open = text.indexOf(u'<', open + 1)) {
    const qsizetype close = text.indexOf(u'>', open);
    if (close < 0) break;
    const QString tag = text.mid(open, close - open) + u'>';
    if (!tags.contains(tag)) tags.append(tag);
  }
  static const QStringList removed{u"<a>"_qs,      u"</a>"_qs,      u"<span>"_qs, u"</span>"_qs,
                                   u"<strong>"_qs, u"</strong>"_qs, u"<em>"_qs,   u"</em>"_qs};
  QString result = text;
  for (const QString& tag : tags) result.replace(tag, removed.contains(tag) ? QString() : u" "_qs);
  return stringByRemovingNewLinesAndWhitespace(result);
}

bool isValidHTMLTag(QStringView tag) {
  if (tag.startsWith(u"<ahref") || tag.startsWith(u"<style") || tag.startsWith(u"<div"))
    return true;
  static const QSet<QString> valid{
      u"<html>"_qs,   u"<head>"_qs,   u"<body>"_qs, u"<meta>"_qs, u"<title>"_qs, u"<script>"_qs,
      u"<header>"_qs, u"<footer>"_qs, u"<nav>"_qs,  u"<a>"_qs,    u"<p>"_qs,     u"<hr>"_qs,
      u"<div>"_qs,    u"<h1>"_qs,     u"<h2>"_qs,   u"<h3>"_qs,   u"<h4>"_qs,    u"<h5>"_qs,
      u"<h6>"_qs,     u"<br>"_qs,     u"<span>"_qs, u"<b>"_qs,    u"<li>"_qs,    u"<ul>"_qs,
      u"<ol>"_qs,     u"<i>"_qs,      u"<style>"_qs};
  return valid.contains(tag.toString());
}

QString stringByPreservingNonHTMLTags(const QString& text) {
  QString result = text;
  qsizetype at = 0;
  while (at < text.size()) {
    const qsizetype open = text.indexOf(u'<', at);
    if (open < 0) break;
    const qsizetype close = text.indexOf(u'>', open);
    if (close < 0) break;
    const QString candidate = text.mid(open, close - open) + u'>';
    QString test = candidate.trimmed();
    test.remove(u'/');
    if (!isValidHTMLTag(test))
      result.replace(candidate, u"&lt;"_qs + candidate.mid(1, candidate.size() - 2) + u"&gt;"_qs);
    at = close + 1;
  }
  qsizetype end = result.size();
  while (end > 0 && result[end - 1].isSpace()) --end;
  result.truncate(end);
  return result;
}

QString stringByRemovingHTML(const QString& text) {
  QString result = text;
  bool inQuotes = false;
  bool inTag = false;
  qsizetype tagStart = 0;
  for (qsizetype i = 0; i < result.size(); ++i) {
    const QChar c = result[i];
    if (c == u'"') {
      inQuotes = !inQuotes;
    } else if (c == u'<' && !inQuotes) {
      inTag = true;
      tagStart = i;
    } else if (c == u'>' && inTag && i - tagStart > 1) {
      const QString tag = result.mid(tagStart, i - tagStart + 1).toLower();
      const qsizetype nameStart = tag.startsWith(u"</") ? 2 : 1;
      qsizetype nameEnd = nameStart;
      while (nameEnd < tag.size() && tag[nameEnd] >= u'a' && tag[nameEnd] <= u'z') ++nameEnd;
      const QString name = tag.mid(nameStart, nameEnd - nameStart);
      const bool breaks = name == u"br" || tag == u"<p>" || tag == u"<div>";
      result.replace(tagStart, i - tagStart + 1, breaks ? u"\n"_qs : QString());
      inTag = false;
      inQuotes = false;
      i = tagStart - 1;
    }
  }
  return result;
}

QString stringByConvertingHTMLToPlainText(const QString& text) {
  return stringByRemovingHTML(text);
}

const QString& HTMLToPlainTextConverter::plainText() {
  if (plainText_) return *plainText_;
  QXmlStreamReader reader(html_);
  QString text;
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::Characters)
      text += reader.text();
    else if (token == QXmlStreamReader::StartElement &&
             (reader.name().compare(u"br", Qt::CaseInsensitive) == 0 ||
              reader.name().compare(u"p", Qt::CaseInsensitive) == 0))
      text += u'\n';
  }
  plainText_ = reader.hasError() ? net::plainTextFromHTML(html_) : text;
  return *plainText_;
}

} // namespace zentact
