#include "ZentactModel/live-sync-guard/CardDAVLiveSyncPropertyParser.h"

#include "ZentactModel/live-sync-guard/XMLEventParser.h"

#include <QList>

namespace zentact {

namespace {

const DAVLiveSyncExpandedName kProp{QStringLiteral("DAV:"), QStringLiteral("prop")};
const DAVLiveSyncExpandedName kDisplayName{QStringLiteral("DAV:"), QStringLiteral("displayname")};

class PropertyEvents : public XMLEventHandler {
public:
  void startElement(const QString& localName, const QString& namespaceURI) override {
    const DAVLiveSyncExpandedName name{namespaceURI, localName};
    if (!stack_.isEmpty() && stack_.last() == kProp) propertyNames.insert(name);
    stack_.append(name);
    if (name == kDisplayName) displayNameText_.clear();
  }
  void characters(const QString& text) override {
    if (!stack_.isEmpty() && stack_.last() == kDisplayName) displayNameText_ += text;
  }
  void endElement(const QString& localName, const QString& namespaceURI) override {
    if (DAVLiveSyncExpandedName{namespaceURI, localName} == kDisplayName) {
      displayName = displayNameText_.trimmed();
    }
    if (!stack_.isEmpty()) stack_.removeLast();
  }

  std::optional<QString> displayName;
  QSet<DAVLiveSyncExpandedName> propertyNames;

private:
  QList<DAVLiveSyncExpandedName> stack_;
  QString displayNameText_;
};

} // namespace

std::optional<CardDAVLiveSyncPropertyParser> CardDAVLiveSyncPropertyParser::parse(
    const std::optional<QByteArray>& body) {
  if (!body || body->isEmpty()) return std::nullopt;
  PropertyEvents events;
  if (!parseXMLEvents(*body, events)) return std::nullopt;
  CardDAVLiveSyncPropertyParser parser;
  parser.displayName_ = events.displayName;
  parser.propertyNames_ = events.propertyNames;
  return parser;
}

} // namespace zentact
