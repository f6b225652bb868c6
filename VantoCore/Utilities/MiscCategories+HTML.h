#pragma once
// Deciding whether a text is HTML (a careful tag scan, not a bare test for "<"), making
// text safe for XML, and turning HTML into plain text by several means: a tag strip by
// pattern, a character walk that keeps line breaks, a tag strip that keeps words apart,
// and a converter that reads the markup as XML and falls back to the HTML parser.
//
// Pure functions; any thread. The element-name set and the invalid-XML set are built
// once per process. An HTMLToPlainTextConverter is used from one thread at a time.

#include "basis/values/AttributedString.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace zentact {

bool containsHTML(QStringView text);
// The text without characters XML 1.0 does not allow.
QString validXMLString(const QString& text);
// Every "&" that does not begin a character or entity reference as "&amp;".
QString replaceAmpersand(const QString& text);
// Every "<...>" removed; no line breaks added, entities left.
QString stringByStrippingHTML(const QString& text);
// Each CR LF pair, and else each line-break character, as "<br />".
QString stringWithNewLinesAsBRs(QStringView text);
// Runs of blanks, tabs and line breaks as one blank; none at the ends.
QString stringByRemovingNewLinesAndWhitespace(QStringView text);
// http and https links not already inside an attribute wrapped as anchor elements.
QString stringByLinkifyingURLs(const QString& text);
// Inline tags removed, other tags made blanks, white space collapsed.
QString stringByStrippingTags(const QString& text);
// Whether the tag text is one of the few tags kept by stringByPreservingNonHTMLTags.
bool isValidHTMLTag(QStringView tag);
// "<name>" texts that are not valid tags written as "&lt;name&gt;", so that a following
// HTML conversion keeps them as text; trailing white space trimmed.
QString stringByPreservingNonHTMLTags(const QString& text);
// Tags removed by a walk that respects double quotes; "<br>", "<p>" and "<div>" become
// line breaks. Entities stay.
QString stringByRemovingHTML(const QString& text);
QString stringByConvertingHTMLToPlainText(const QString& text);

// HTML as styled text through Qt's rich-text importer: fonts (bold, italic, headings),
// colours, underlines and links (in the palette's link colour) become attributes, and
// blocks (paragraphs, list items, table cells) are separated by line breaks, without
// margins. With `preservingSourceNewlines` the line breaks of the source's text stay
// line breaks. A font size above 0 is the default size.
// Fonts need the application's QGuiApplication: call from its thread.
basis::AttributedString attributedStringByTurningHTMLToPlainTextUsingCoreTextUsingFontSize(
    const QString& html, double fontSize, bool preservingSourceNewlines);
// The text of the above, with source line breaks preserved.
QString stringByTurningHTMLToPlainTextUsingCoreTextUsingFontSize(const QString& html,
                                                                 double fontSize);

// Plain text of an HTML document: read as XML (text nodes kept, "br" and "p" elements
// starting new lines); when that fails, through the HTML parser.
class HTMLToPlainTextConverter {
public:
  explicit HTMLToPlainTextConverter(QByteArray html) : html_(std::move(html)) {}
  // Computed on first use and kept.
  const QString& plainText();

private:
  QByteArray html_;
  std::optional<QString> plainText_;
};

} // namespace zentact
