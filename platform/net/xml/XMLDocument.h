#pragma once
// net::XMLElement and net::XMLDocument: XML trees read by libxml2 and written with
// generated namespace prefixes.
//
// Reading is namespace-aware and never touches the network, never expands entities
// declared in a DTD (their references are dropped; the five predefined entities and
// character references are decoded) and never processes XInclude. A strict parse
// fails on the first well-formedness error with libxml2's own error number (4: empty
// document, 76: tag name mismatch); a recovering parse returns what it could build.
//
// Writing gives "<?xml version="1.0" encoding="utf-8"?>" and declares every namespace
// on the root element with a generated prefix: "d" for "DAV:", the others "a", "b",
// "c", "e", ... in order of first use (elements before their attributes, in document
// order). Elements without a namespace get no prefix.
//
// Thread-safety: value types; the parser may run on any thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

namespace net {

inline const QString kDAVNamespace = QStringLiteral("DAV:");

struct XMLAttribute {
  QString namespaceURI;
  QString localName;
  QString value;
  bool operator==(const XMLAttribute&) const = default;
};

class XMLElement {
public:
  XMLElement(QString namespaceURI, QString localName);

  const QString& namespaceURI() const { return namespaceURI_; }
  const QString& localName() const { return localName_; }
  bool is(const QString& namespaceURI, const QString& localName) const {
    return localName_ == localName && namespaceURI_ == namespaceURI;
  }

  const QList<XMLAttribute>& attributes() const { return attributes_; }
  std::optional<QString> attribute(const QString& localName,
                                   const QString& namespaceURI = {}) const;
  void setAttribute(const QString& localName, const QString& value,
                    const QString& namespaceURI = {});

  // Element children and text runs, in order.
  using Child = std::variant<XMLElement, QString>;
  const QList<Child>& children() const { return children_; }
  XMLElement& addChild(XMLElement child);
  // Adds a child element and returns it for building further.
  XMLElement& addChild(const QString& namespaceURI, const QString& localName);
  void addText(const QString& text);

  QList<const XMLElement*> childElements() const;
  // The first child element with this name, or nullptr.
  const XMLElement* firstChild(const QString& namespaceURI, const QString& localName) const;
  QList<const XMLElement*> children(const QString& namespaceURI, const QString& localName) const;
  // Every element with this name below this one, in document order (not this one).
  QList<const XMLElement*> descendants(const QString& namespaceURI, const QString& localName) const;
  // All text below this element, concatenated.
  QString text() const;

  bool operator==(const XMLElement&) const = default;

private:
  QString namespaceURI_;
  QString localName_;
  QList<XMLAttribute> attributes_;
  QList<Child> children_;
};

struct XMLError {
  // libxml2's parser error number (xmlParserErrors).
  int code = 0;
  int line = 0;
  int column = 0;
  QString message;
};

struct XMLParseResult;

class XMLDocument {
public:
  explicit XMLDocument(XMLElement root) : root_(std::move(root)) {}

  static XMLParseResult parse(const QByteArray& data);
  // Builds what it can from broken input; no document only when nothing was readable.
  static XMLParseResult parseRecovering(const QByteArray& data);

  const XMLElement& root() const { return root_; }
  XMLElement& root() { return root_; }

  // UTF-8 bytes with the declaration and generated prefixes; pretty adds line breaks
  // and indentation between elements that hold no text.
  QByteArray serialize(bool pretty = false) const;

private:
  XMLElement root_;
};

struct XMLParseResult {
  std::optional<XMLDocument> document;
  // The first error (strict: why there is no document; recovering: what was mended).
  std::optional<XMLError> error;
};

} // namespace net
