#pragma once
// CQMarkdownHTMLRenderer: Markdown source to an HTML fragment. Block structure becomes
// paragraphs, headings, quotes, lists and code blocks; inline styles become nested tags
// around each run of text; the kit's highlight and underline decorations become "<mark>"
// and "<u>". Everything taken from the source is escaped: raw HTML is shown as text,
// never passed through, and a link becomes an anchor only when its destination's scheme
// is one of the caller's safe schemes (a bare e-mail address counts as "mailto" when that
// is allowed). Images show their description, tables their cells' text run together. A
// source nested too deeply to parse becomes one escaped "<pre>" block.
//
// One pure function; any thread, any number at once.

#include <QSet>
#include <QString>

#include <optional>

namespace zentact {

class CQMarkdownHTMLRenderer {
public:
  struct Options {
    // Stores the schemes lower-cased; schemes are compared in lower case.
    Options(const QSet<QString>& safeLinkSchemes, std::optional<QString> highlightCSSClass);

    // Assigned directly, the set is stored as given (an upper-case element never matches).
    QSet<QString> safeLinkSchemes;
    // The class attribute of "<mark>"; none or empty writes a bare "<mark>".
    std::optional<QString> highlightCSSClass;
  };

  CQMarkdownHTMLRenderer() = delete;

  static QString renderedHTML(const QString& source, const Options& options);
  // The five HTML-significant characters replaced by entities ("&" first).
  static QString escapedHTML(QStringView text);
  // The href to write for a destination, or none when its scheme is refused.
  static std::optional<QString> sanitizedLinkDestination(const std::optional<QString>& destination,
                                                         const QSet<QString>& safeLinkSchemes);
  static bool isEmailAddress(const QString& text);
};

} // namespace zentact
