#pragma once
// Links in notes and event descriptions: detection (link detector, Markdown links, a
// liberal URL pattern), short display texts for links, the joining link of Google Meet
// and Zoom invitations, and the invitation footer blocks that calendar and conferencing
// services append, found by their marker lines.
//
// Pure functions (the footer replacements edit their argument); any thread. Nothing here
// fails loudly: no match gives none, or the link itself as display text.

#include "basis/text/TextRange.h"
#include "basis/url/Url.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace zentact {

// Whether the link detector finds a link that starts at the first character.
bool isURL(QStringView text);
// The link at the start of the (escaped) text, or else the target of its first Markdown link.
std::optional<basis::Url> detectedURL(const QString& text);
// The target of the first "[label](target)" in the text.
std::optional<QString> firstMarkdownLinkFromString(const QString& text);
// The first match of the liberal URL pattern (balanced parentheses allowed, trailing
// punctuation and quotes left out).
std::optional<basis::Url> extractURLUsingRegex(const QString& text);
// The host without its first label when it has more than two labels; else the host.
std::optional<QString> urlDomain(const basis::Url& url);

// A short text for showing a link: the service for conference links, the recipients of
// mail and Skype links, else the link itself. Never fails.
QString displayStringForURLString(const QString& link);

std::optional<QString> extractGoogleHangoutsLink(const QString& text);
// The last Zoom meeting link after the invitation's marker line.
std::optional<QString> extractZoomUsLink(const QString& text);
std::optional<QString> extractConferenceCallLink(const QString& text);

// The footer block from its first marker line to the last repetition of that line;
// `range` (when given) receives its place.
std::optional<QString> extractGoogleHangoutsFooterText(const QString& text,
                                                       basis::TextRange* range = nullptr);
std::optional<QString> extractZoomUsFooterText(const QString& text,
                                               basis::TextRange* range = nullptr);
std::optional<QString> extractWebexFooterText(const QString& text,
                                              basis::TextRange* range = nullptr);
std::optional<QString> extractGotoMeetingFooterText(const QString& text,
                                                    basis::TextRange* range = nullptr);

// The footer replaced by `replacement`; without a footer, a non-empty replacement is
// appended on a new line.
void replaceZoomUsFooterTextWith(QString& text, const QString& replacement);
void replaceWebexFooterTextWith(QString& text, const QString& replacement);
void replaceGotoMeetingFooterTextWith(QString& text, const QString& replacement);

} // namespace zentact
