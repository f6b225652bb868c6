#include "ZentactModel/live-sync-guard/CalDAVLiveSyncPayloads.h"

#include "ZentactModel/live-sync-guard/XMLEventParser.h"

#include <QStringDecoder>

#include <functional>

namespace zentact::caldavpayloads {

namespace {

std::optional<QStringList> readContentLines(const QByteArray& body) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(body);
  if (decoder.hasError() || text.contains(QChar(u'\0'))) return std::nullopt;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines;
  for (const QString& piece : text.split(QLatin1Char('\n'))) {
    if (!piece.isEmpty() && (piece[0] == QLatin1Char(' ') || piece[0] == QLatin1Char('\t'))) {
      if (lines.isEmpty()) return std::nullopt;
      lines.last() += piece.mid(1);
    } else {
      lines.append(piece);
    }
  }
  return lines;
}

// One walk over the content lines. The handler sees each property (upper-cased name, raw
// value) with the open components and answers whether it accepted it; BEGIN and END keep
// the stack. Returns false for unreadable or unbalanced bodies and refused properties.
using PropertyHandler =
    std::function<bool(const QString& name, const QString& value, const QStringList& open)>;

bool walk(const QByteArray& body, const PropertyHandler& handle, QStringList& open) {
  const auto lines = readContentLines(body);
  if (!lines) return false;
  for (const QString& line : *lines) {
    if (line.isEmpty()) continue;
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) return false;
    const QStringList pieces = line.left(colon).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString name = pieces.isEmpty() ? QString() : pieces.first().toUpper();
    const QString value = line.mid(colon + 1);
    if (name == QStringLiteral("END")) {
      if (open.isEmpty() || open.last() != value.toUpper()) return false;
      open.removeLast();
      continue;
    }
    if (!handle(name, value, open)) return false;
    if (name == QStringLiteral("BEGIN")) open.append(value.toUpper());
  }
  return open.isEmpty();
}

// Unnamed properties are accepted only inside a component.
bool otherProperty(const QStringList& open) {
  return !open.isEmpty();
}

bool mailtoMatches(const QString& value, const QString& address) {
  return value.trimmed().compare(QStringLiteral("mailto:") + address, Qt::CaseInsensitive) == 0;
}

class DisplayNames : public XMLEventHandler {
public:
  void startElement(const QString& localName, const QString& namespaceURI) override {
    if (isDisplayName(localName, namespaceURI)) current_ = QString();
  }
  void characters(const QString& text) override {
    if (current_) *current_ += text;
  }
  void endElement(const QString& localName, const QString& namespaceURI) override {
    if (isDisplayName(localName, namespaceURI) && current_) {
      names.append(current_->trimmed());
      current_.reset();
    }
  }
  QStringList names;

private:
  static bool isDisplayName(const QString& localName, const QString& namespaceURI) {
    return namespaceURI == QStringLiteral("DAV:") && localName == QStringLiteral("displayname");
  }
  std::optional<QString> current_;
};

} // namespace

bool isStandingTaskPayload(const QByteArray& body, const QString& uid, const QString& summary) {
  int calendars = 0;
  int tasks = 0;
  QStringList uids, summaries;
  const QStringList task{QStringLiteral("VCALENDAR"), QStringLiteral("VTODO")};
  QStringList open;
  const bool read = walk(
      body,
      [&](const QString& name, const QString& value, const QStringList& stack) {
        if (name == QStringLiteral("BEGIN")) {
          const QString component = value.toUpper();
          if (component == QStringLiteral("VCALENDAR") && stack.isEmpty()) return ++calendars, true;
          if (component == QStringLiteral("VTODO") &&
              stack == QStringList{QStringLiteral("VCALENDAR")}) {
            return ++tasks, true;
          }
          return false;
        }
        if (name == QStringLiteral("UID") || name == QStringLiteral("SUMMARY")) {
          if (stack != task) return false;
          (name == QStringLiteral("UID") ? uids : summaries).append(value);
          return true;
        }
        return otherProperty(stack);
      },
      open);
  return read && calendars == 1 && tasks == 1 && uids == QStringList{uid} &&
         summaries == QStringList{summary};
}

bool isExactEventPayload(const QByteArray& body, const QString& uid) {
  int calendars = 0;
  int events = 0;
  QStringList uids;
  QStringList open;
  const bool read = walk(
      body,
      [&](const QString& name, const QString& value, const QStringList& stack) {
        if (name == QStringLiteral("BEGIN")) {
          calendars += value.toUpper() == QStringLiteral("VCALENDAR");
          events += value.toUpper() == QStringLiteral("VEVENT");
          return true;
        }
        if (name == QStringLiteral("UID") && !stack.isEmpty() &&
            stack.last() == QStringLiteral("VEVENT")) {
          uids.append(value);
          return true;
        }
        return otherProperty(stack);
      },
      open);
  if (!read || calendars != 1 || events < 1 || uids.size() != events) return false;
  for (const QString& value : uids) {
    if (value != uid) return false;
  }
  return true;
}

bool isExactCounterPayload(const QByteArray& body, const QString& uid, const QString& recipient,
                           const QString& originator) {
  if (!isExactEventPayload(body, uid)) return false;
  int events = 0;
  QStringList methods, organizers, attendees;
  QStringList open;
  const bool read = walk(
      body,
      [&](const QString& name, const QString& value, const QStringList& stack) {
        const QString innermost = stack.isEmpty() ? QString() : stack.last();
        if (name == QStringLiteral("BEGIN")) {
          events += value.toUpper() == QStringLiteral("VEVENT");
          return true;
        }
        if (name == QStringLiteral("METHOD") && innermost == QStringLiteral("VCALENDAR")) {
          methods.append(value.toUpper());
          return true;
        }
        if (innermost == QStringLiteral("VEVENT") &&
            (name == QStringLiteral("ORGANIZER") || name == QStringLiteral("ATTENDEE"))) {
          (name == QStringLiteral("ORGANIZER") ? organizers : attendees).append(value);
          return true;
        }
        return otherProperty(stack);
      },
      open);
  return read && events == 1 && methods == QStringList{QStringLiteral("COUNTER")} &&
         organizers.size() == 1 && attendees.size() == 1 &&
         mailtoMatches(organizers.first(), recipient) &&
         mailtoMatches(attendees.first(), originator);
}

std::optional<QStringList> parseDisplayNames(const QByteArray& body) {
  DisplayNames handler;
  if (!parseXMLEvents(body, handler)) return std::nullopt;
  return handler.names;
}

} // namespace zentact::caldavpayloads
