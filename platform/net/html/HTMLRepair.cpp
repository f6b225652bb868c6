#include "net/html/HTMLRepair.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <QSet>

namespace net {

std::variant<QByteArray, basis::Error> repairHTML(const QByteArray& html, HTMLOutput output) {
  TidyDoc doc = tidyCreate();
  TidyBuffer out{};
  TidyBuffer report{};
  tidyBufInit(&out);
  tidyBufInit(&report);
  tidyOptSetBool(doc, output == HTMLOutput::XHTML ? TidyXhtmlOut : TidyHtmlOut, yes);
  tidyOptSetBool(doc, TidyForceOutput, yes);
  tidyOptSetBool(doc, TidyQuiet, yes);
  tidyOptSetBool(doc, TidyShowWarnings, no);
  tidyOptSetBool(doc, TidyMark, no);
  tidyOptSetInt(doc, TidyWrapLen, 0);
  tidySetCharEncoding(doc, "utf8");
  tidySetErrorBuffer(doc, &report);

  QByteArray source = html;
  int status = tidyParseString(doc, source.constData());
  if (status >= 0) status = tidyCleanAndRepair(doc);
  if (status >= 0) status = tidySaveBuffer(doc, &out);

  std::variant<QByteArray, basis::Error> result;
  if (status >= 0 && out.bp) {
    result = QByteArray(reinterpret_cast<const char*>(out.bp), qsizetype(out.size));
  } else {
    const QString text = report.bp ? QString::fromUtf8(reinterpret_cast<const char*>(report.bp),
                                                       qsizetype(report.size))
                                   : QStringLiteral("HTML could not be repaired");
    result = basis::Error::withDescription(kHTMLRepairErrorDomain, status < 0 ? -status : status,
                                           text.trimmed());
  }
  tidyBufFree(&out);
  tidyBufFree(&report);
  tidyRelease(doc);
  return result;
}

namespace {

bool isBlock(const QByteArray& name) {
  static const QSet<QByteArray> blocks = {
      "address",  "article",    "aside",  "blockquote", "dd",    "div", "dl",   "dt",
      "fieldset", "figcaption", "figure", "footer",     "form",  "h1",  "h2",   "h3",
      "h4",       "h5",         "h6",     "header",     "hr",    "li",  "main", "nav",
      "ol",       "p",          "pre",    "section",    "table", "tr",  "ul",   "caption",
      "tbody",    "thead",      "tfoot",  "body",       "html"};
  return blocks.contains(name);
}

bool isDropped(const QByteArray& name) {
  static const QSet<QByteArray> dropped = {"script", "style", "head", "template", "noscript"};
  return dropped.contains(name);
}

struct TextWalker {
  QString out;
  bool pendingSpace = false;

  void breakLine() {
    pendingSpace = false;
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n'))) out += QLatin1Char('\n');
  }
  void text(const QString& t, bool pre) {
    if (pre) {
      out += t;
      return;
    }
    for (QChar c : t) {
      // HTML's white space; a no-break space is text.
      if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t') ||
          c == QLatin1Char('\r') || c == QLatin1Char('\f')) {
        pendingSpace = true;
        continue;
      }
      if (pendingSpace && !out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
        out += QLatin1Char(' ');
      pendingSpace = false;
      out += c;
    }
  }
  void walk(xmlNode* node, bool pre) {
    for (xmlNode* n = node; n; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        text(QString::fromUtf8(reinterpret_cast<const char*>(n->content)), pre);
      } else if (n->type == XML_ELEMENT_NODE) {
        const QByteArray name = QByteArray(reinterpret_cast<const char*>(n->name)).toLower();
        if (isDropped(name)) continue;
        if (name == "br") {
          out += QLatin1Char('\n');
          pendingSpace = false;
          continue;
        }
        const bool block = isBlock(name);
        if (block) breakLine();
        walk(n->children, pre || name == "pre");
        if (block)
          breakLine();
        else if (name == "td" || name == "th")
          pendingSpace = true;
      }
    }
  }
};

} // namespace

QString plainTextFromHTML(const QByteArray& html) {
  if (html.isEmpty()) return {};
  const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                      HTML_PARSE_NOWARNING | HTML_PARSE_NOIMPLIED;
  htmlDocPtr doc = htmlReadMemory(html.constData(), int(html.size()), nullptr, "utf-8", options);
  if (!doc) return {};
  TextWalker walker;
  walker.walk(doc->children, false);
  xmlFreeDoc(doc);
  return walker.out.trimmed();
}

} // namespace net
