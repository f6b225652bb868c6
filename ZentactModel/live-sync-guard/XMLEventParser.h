#pragma once
// A namespace-aware streaming XML parse for the gates that read request and response
// bodies: element names arrive as local names with their namespace URI. Network access,
// entity substitution and DTD loading are off; a body that is not well-formed XML fails.
//
// Thread-safety: any thread; one parse per call.

#include <QByteArrayView>
#include <QString>

namespace zentact {

class XMLEventHandler {
public:
  virtual ~XMLEventHandler() = default;
  virtual void startElement(const QString& localName, const QString& namespaceURI) = 0;
  virtual void characters(const QString& text) = 0;
  virtual void endElement(const QString& localName, const QString& namespaceURI) = 0;
};

// True when the whole body parsed as well-formed XML with at least a root element.
bool parseXMLEvents(QByteArrayView body, XMLEventHandler& handler);

} // namespace zentact
