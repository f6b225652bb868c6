#pragma once
// HTML through libtidy and libxml2's HTML parser: repairing markup, and reading the
// plain text out of it. Neither touches the network or runs anything the page holds.
// Pure functions, any thread.

#include "basis/core/Error.h"

#include <QByteArray>
#include <QString>
#include <variant>

namespace net {

enum class HTMLOutput { HTML, XHTML };

// The error domain of failed repairs; the code is libtidy's status (2: errors it
// could not mend).
inline const QString kHTMLRepairErrorDomain = QStringLiteral("net.HTMLRepair");

// Cleans and repairs UTF-8 markup into a whole document (libtidy with forced
// output). The error's description holds libtidy's report.
std::variant<QByteArray, basis::Error> repairHTML(const QByteArray& html,
                                                  HTMLOutput output = HTMLOutput::HTML);

// The text a reader sees: block elements and <br> become line breaks, runs of white
// space collapse (not inside <pre>), entities are decoded, and script, style and the
// head are dropped.
QString plainTextFromHTML(const QByteArray& html);

} // namespace net
