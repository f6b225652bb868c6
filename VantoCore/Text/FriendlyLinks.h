#pragma once
// Friendly links in styled notes: mail-message links ("message:<id>") and other raw links
// are shown under a label the caller supplies, with link styling, and turned back into
// the raw links before the note is stored unless the user edited the label. Works on
// basis::AttributedString with attributes in their stored forms (fonts as their stored
// text, colours as "#AARRGGBB", paragraph styles as dictionaries). Plain functions on
// values the caller owns. Removing presentation attributes against forward values
// compares fonts, which needs the application's QGuiApplication and runs on the thread
// that owns it; the rest runs on any thread.

#include "VantoCore/Text/AttributedStyling.h"
#include "basis/values/AttributedString.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zentact {

// The cursor value of a friendly link.
inline const QString kPointingHandCursor = QStringLiteral("pointingHand");

// From a link text to its friendly label: empty leaves the link alone, the link itself
// styles it but keeps its text.
using DisplayStringProvider = std::function<QString(const QString& link)>;

// The five presentation attributes other than the link that a friendly link gets: the
// colour, single underline, the font, the pointing hand and a character-wrapping
// paragraph style. Font and colour as in findAndReplaceKnownURLsToFriendlyLinks.
basis::Value::Dictionary friendlyLinkPresentationValues(const std::optional<basis::Value>& font,
                                                        const std::optional<basis::Value>& color);

// Replaces mail-message links by their labels with link styling. font and colour are
// stored forms; none gives the system font at 12 points and the link colour. Returns the
// links already showing a label, then the links replaced, in text order.
QStringList findAndReplaceKnownURLsToFriendlyLinks(
    basis::AttributedString& text, std::optional<basis::Value> font,
    std::optional<basis::Value> color, const DisplayStringProvider& displayStringProvider);

// Removes the five presentation attributes other than the link from the range; with
// forward values (attribute name to the value that was set), an attribute named there is
// removed only from runs still holding that value, so the user's own changes stay.
void removeFriendlyLinkPresentationAttributes(
    basis::AttributedString& text, basis::TextRange range,
    const std::optional<basis::Value::Dictionary>& forwardValues);

// Turns friendly links whose link text is in links back into the raw link text, unless
// frozenDisplayLabels (link to the label shown) says the user edited the label: then the
// edited text keeps its link and loses only the presentation attributes.
void removeFriendlyLinks(basis::AttributedString& text, const QSet<QString>& links,
                         const std::optional<QHash<QString, QString>>& frozenDisplayLabels,
                         const std::optional<basis::Value::Dictionary>& forwardValues);

} // namespace zentact
