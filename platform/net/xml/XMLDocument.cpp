#include "net/xml/XMLDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <QHash>
#include <mutex>

namespace net {

// ---- XMLElement

XMLElement::XMLElement(QString namespaceURI, QString localName)
    : namespaceURI_(std::move(namespaceURI)), localName_(std::move(localName)) {}

std::optional<QString> XMLElement::attribute(const QString& localName,
                                             const QString& namespaceURI) const {
  for (const auto& a : attributes_)
    if (a.localName == localName && a.namespaceURI == namespaceURI) return a.value;
  return std::nullopt;
}

void XMLElement::setAttribute(const QString& localName, const QString& value,
                              const QString& namespaceURI) {
  for (auto& a : attributes_)
    if (a.localName == localName && a.namespaceURI == namespaceURI) {
      a.value = value;
      return;
    }
  attributes_.append({namespaceURI, localName, value});
}

XMLElement& XMLElement::addChild(XMLElement child) {
  children_.append(std::move(child));
  return std::get<XMLElement>(children_.last());
}

XMLElement& XMLElement::addChild(const QString& namespaceURI, const QString& localName) {
  return addChild(XMLElement(namespaceURI, localName));
}

void XMLElement::addText(const QString& text) {
  if (text.isEmpty()) return;
  if (!children_.isEmpty())
    if (auto* last = std::get_if<QString>(&children_.last())) {
      *last += text;
      return;
    }
  children_.append(text);
}

QList<const XMLElement*> XMLElement::childElements() const {
  QList<const XMLElement*> out;
  for (const auto& c : children_)
    if (const auto* e = std::get_if<XMLElement>(&c)) out.append(e);
  return out;
}

const XMLElement* XMLElement::firstChild(const QString& namespaceURI,
                                         const QString& localName) const {
  for (const auto& c : children_)
    if (const auto* e = std::get_if<XMLElement>(&c); e && e->is(namespaceURI, localName)) return e;
  return nullptr;
}

QList<const XMLElement*> XMLElement::children(const QString& namespaceURI,
                                              const QString& localName) const {
  QList<const XMLElement*> out;
  for (const auto& c : children_)
    if (const auto* e = std::get_if<XMLElement>(&c); e && e->is(namespaceURI, localName))
      out.append(e);
  return out;
}

QList<const XMLElement*> XMLElement::descendants(const QString& namespaceURI,
                                                 const QString& localName) const {
  QList<const XMLElement*> out;
  for (const auto& c : children_) {
    const auto* e = std::get_if<XMLElement>(&c);
    if (!e) continue;
    if (e->is(namespaceURI, localName)) out.append(e);
    out.append(e->descendants(namespaceURI, localName));
  }
  return out;
}

QString XMLElement::text() const {
  QString out;
  for (const auto& c : children_) {
    if (const auto* t = std::get_if<QString>(&c))
      out += *t;
    else
      out += std::get<XMLElement>(c).text();
  }
  return out;
}

// ---- parsing

namespace {

QString str(const xmlChar* s) {
  return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

XMLElement convert(xmlNode* node) {
  XMLElement element(node->ns ? str(node->ns->href) : QString(), str(node->name));
  for (xmlAttr* a = node->properties; a; a = a->next) {
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
    element.setAttribute(str(a->name), str(value), a->ns ? str(a->ns->href) : QString());
    xmlFree(value);
  }
  for (xmlNode* c = node->children; c; c = c->next) {
    switch (c->type) {
      case XML_ELEMENT_NODE:
        element.addChild(convert(c));
        break;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        element.addText(str(c->content));
        break;
      default:
        break; // comments, processing instructions, references to DTD entities
    }
  }
  return element;
}

XMLParseResult parseWith(const QByteArray& data, bool recover) {
  static std::once_flag init;
  std::call_once(init, [] { xmlInitParser(); });
  XMLParseResult result;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    result.error = XMLError{XML_ERR_NO_MEMORY, 0, 0, QStringLiteral("out of memory")};
    return result;
  }
  // No network, no DTD loading, no entity substitution, no XInclude; errors come back
  // as values, not on standard error.
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
  if (recover) options |= XML_PARSE_RECOVER;
  // The first error is the one that tells what is wrong; later ones follow from it.
  ctxt->_private = &result;
  ctxt->sax->serror = [](void* user, xmlErrorPtr err) {
    auto* c = static_cast<xmlParserCtxtPtr>(user);
    auto* r = static_cast<XMLParseResult*>(c->_private);
    if (r->error || !err || err->code == XML_ERR_OK || err->level == XML_ERR_WARNING) return;
    r->error = XMLError{err->code, err->line, err->int2, QString::fromUtf8(err->message).trimmed()};
  };
  xmlDocPtr doc =
      xmlCtxtReadMemory(ctxt, data.constData(), int(data.size()), nullptr, nullptr, options);
  if (!result.error)
    if (const xmlError* err = xmlCtxtGetLastError(ctxt);
        err && err->code != XML_ERR_OK && err->level != XML_ERR_WARNING)
      result.error =
          XMLError{err->code, err->line, err->int2, QString::fromUtf8(err->message).trimmed()};
  const bool usable =
      doc && xmlDocGetRootElement(doc) && (recover || (ctxt->wellFormed && ctxt->nsWellFormed));
  if (usable)
    result.document.emplace(convert(xmlDocGetRootElement(doc)));
  else if (!result.error)
    result.error = XMLError{XML_ERR_DOCUMENT_EMPTY, 0, 0, QStringLiteral("Document is empty")};
  if (doc) xmlFreeDoc(doc);
  xmlFreeParserCtxt(ctxt);
  return result;
}

// ---- writing

class Writer {
public:
  explicit Writer(bool pretty) : pretty_(pretty) {}

  QByteArray write(const XMLElement& root) {
    collect(root);
    out_ = R"(<?xml version="1.0" encoding="utf-8"?>)";
    out_ += '\n';
    element(root, 0, true);
    if (pretty_) out_ += '\n';
    return out_;
  }

private:
  void use(const QString& ns) {
    if (ns.isEmpty() || prefixes_.contains(ns) ||
        ns == QLatin1String("http://www.w3.org/XML/1998/namespace"))
      return;
    if (ns == kDAVNamespace) {
      prefixes_.insert(ns, QStringLiteral("d"));
    } else {
      QString p = nextPrefix();
      prefixes_.insert(ns, p);
    }
    order_.append(ns);
  }
  QString nextPrefix() {
    // a, b, c, e, ..., z, then a1, b1, ...; "d" stays for DAV:.
    while (true) {
      const int n = counter_++;
      QString p = QChar(char16_t('a' + n % 26));
      if (n >= 26) p += QString::number(n / 26);
      if (p != QLatin1String("d") && !taken(p)) return p;
    }
  }
  bool taken(const QString& p) const {
    for (const auto& v : prefixes_)
      if (v == p) return true;
    return false;
  }
  void collect(const XMLElement& e) {
    use(e.namespaceURI());
    for (const auto& a : e.attributes()) use(a.namespaceURI);
    for (const auto* c : e.childElements()) collect(*c);
  }
  QByteArray qname(const QString& ns, const QString& name) const {
    if (ns.isEmpty()) return name.toUtf8();
    if (ns == QLatin1String("http://www.w3.org/XML/1998/namespace")) return "xml:" + name.toUtf8();
    return prefixes_.value(ns).toUtf8() + ':' + name.toUtf8();
  }
  static QByteArray escape(const QString& s, bool attribute) {
    QByteArray out;
    const QByteArray u = s.toUtf8();
    out.reserve(u.size());
    for (char c : u) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '\r':
          out += "&#13;";
          break;
        case '"':
          if (attribute)
            out += "&quot;";
          else
            out += c;
          break;
        case '\n':
          if (attribute)
            out += "&#10;";
          else
            out += c;
          break;
        case '\t':
          if (attribute)
            out += "&#9;";
          else
            out += c;
          break;
        default:
          out += c;
      }
    }
    return out;
  }
  void element(const XMLElement& e, int depth, bool isRoot) {
    const QByteArray name = qname(e.namespaceURI(), e.localName());
    out_ += '<' + name;
    if (isRoot)
      for (const QString& ns : order_)
        out_ += " xmlns:" + prefixes_.value(ns).toUtf8() + "=\"" + escape(ns, true) + '"';
    for (const auto& a : e.attributes())
      out_ += ' ' + qname(a.namespaceURI, a.localName) + "=\"" + escape(a.value, true) + '"';
    if (e.children().isEmpty()) {
      out_ += "/>";
      return;
    }
    out_ += '>';
    bool hasText = false;
    for (const auto& c : e.children()) hasText = hasText || std::holds_alternative<QString>(c);
    const bool indent = pretty_ && !hasText;
    for (const auto& c : e.children()) {
      if (const auto* t = std::get_if<QString>(&c)) {
        out_ += escape(*t, false);
        continue;
      }
      if (indent) out_ += '\n' + QByteArray((depth + 1) * 2, ' ');
      element(std::get<XMLElement>(c), depth + 1, false);
    }
    if (indent) out_ += '\n' + QByteArray(depth * 2, ' ');
    out_ += "</" + name + '>';
  }

  bool pretty_;
  QHash<QString, QString> prefixes_;
  QList<QString> order_;
  int counter_ = 0;
  QByteArray out_;
};

} // namespace

XMLParseResult XMLDocument::parse(const QByteArray& data) {
  return parseWith(data, false);
}
XMLParseResult XMLDocument::parseRecovering(const QByteArray& data) {
  return parseWith(data, true);
}

QByteArray XMLDocument::serialize(bool pretty) const {
  return Writer(pretty).write(root_);
}

} // namespace net
