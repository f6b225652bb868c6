#pragma once
// Strict checks of the iCalendar bodies that the CalDAV permits allow: the standing task
// (one VCALENDAR with one VTODO carrying the permitted UID and SUMMARY), an invitation
// event (one VCALENDAR whose events all carry the permitted UID) and an iTIP COUNTER
// between two fixed addresses; and the display names an MKCALENDAR body sets. Any body
// the checks cannot read is false.
//
// Thread-safety: pure functions.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentact::caldavpayloads {

bool isStandingTaskPayload(const QByteArray& body, const QString& uid, const QString& summary);
bool isExactEventPayload(const QByteArray& body, const QString& uid);
// The recipient is the organizer the reply goes to, the originator the replying
// attendee; both without "mailto:".
bool isExactCounterPayload(const QByteArray& body, const QString& uid, const QString& recipient,
                           const QString& originator);
// Every DAV:displayname of the body, trimmed, in document order; none for a body that is
// not well-formed XML.
std::optional<QStringList> parseDisplayNames(const QByteArray& body);

} // namespace zentact::caldavpayloads
