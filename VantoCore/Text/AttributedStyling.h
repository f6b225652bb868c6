#pragma once
// Normalising styled notes for light and dark appearance and for table cells: default
// font and colour in and out, font substitution, cell styling by option bits,
// search-word highlighting, measuring, appending plain and linked text and images, and
// small questions about styled text. Works on basis::AttributedString with the
// attributes and stored forms of "Fundex/AttributedStrings/TextAttributes.h"; paragraph
// styles also carry "lineBreakMode", "hyphenationFactor", "tighteningFactorForTruncation",
// "minimumLineHeight", "maximumLineHeight" and "textBlocks" when set. Plain functions on
// values the caller owns. Everything that looks at fonts (font equality and names,
// default fonts, fixing, measuring, styling paragraphs, line heights) needs the
// application's QGuiApplication and runs on the thread that owns it; the rest runs on
// any thread.

#include "Fundex/AttributedStrings/TextAttributes.h"

#include "basis/values/AttributedString.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace zentact {

using attributed::kAttachmentAttribute;
using attributed::kBackgroundColorAttribute;
using attributed::kCursorAttribute;
using attributed::kFontAttribute;
using attributed::kForegroundColorAttribute;
using attributed::kLinkAttribute;
using attributed::kOriginalFontAttribute;
using attributed::kParagraphStyleAttribute;
using attributed::kStrikethroughStyleAttribute;
using attributed::kUnderlineStyleAttribute;

// The standard paragraph style in its stored form.
basis::Value::Dictionary defaultParagraphStyle();

// Whether two stored colours are the same colour within 0.004 per component; equal
// values always are.
bool DXColorEqualLoose(const basis::Value& a, const basis::Value& b);
// Whether two stored fonts are the same face (same PostScript name) at sizes within
// 0.01 points, claiming the same traits and, when both are installed here, the same
// weight; equal values always are. A name without size is at the default size.
bool DXFontEqualLoose(const basis::Value& a, const basis::Value& b);
// The PostScript name of the face a stored font is drawn with; the stored name when no
// such font is installed here or its face names none; empty for anything but a font.
QString DXFontPostScriptName(const basis::Value& font);

// 0.299 R + 0.587 G + 0.114 B of a stored colour; 0 for anything else.
double luminance(const basis::Value& color);
// White ("#FFFFFFFF") when the colour's luminance is at least 0.28 (0.4 with increased
// contrast) away from 1, else black.
basis::Value selectionForegroundColor(const basis::Value& color, bool increaseContrast);

bool isTelephoneLinkString(const QString& link);
// Runs carrying at least one attribute.
int countOfAttributes(const basis::AttributedString& text);
// Whether some run carries an attribute; with ignoringLinks a link alone does not count.
bool doesHaveAttributes(const basis::AttributedString& text, bool ignoringLinks);
// Whether stripping HTML changes the plain text.
bool doesContainHTML(const basis::AttributedString& text);
// The link at index 0 as text, else the plain text.
QString urlString(const basis::AttributedString& text);
// The plain text with every non-telephone link's characters replaced by its link text.
QString plainTextWithRetainedLinks(const basis::AttributedString& text);

// The height of the text laid out within the width (unlimited height, no inset).
double textViewHeightForWidth(const basis::AttributedString& text, double width);
// The width of the text laid out without a width limit.
double textViewMaxWidth(const basis::AttributedString& text);
// One attachment character holding the image.
basis::AttributedString attributedStringWithImage(const QImage& image);

// Makes the attributes consistent: characters a run's font lacks get the font the system
// shows them in, with the run's own font left under "NSOriginalFont" (runs without a
// font are in the system font at the default size); each paragraph takes the paragraph
// style of its first character; only attachment characters keep an attachment.
void fixAttributes(basis::AttributedString& text);
// Gives uncoloured runs the default colour and, with darkMode given, swaps unreadable
// near-black (dark) or near-white (light) greys for it; drops table blocks from
// paragraph styles with removeTableBlocks; gives runs without a usable font the font.
void addDefaultFont(basis::AttributedString& text, const std::optional<basis::Value>& font,
                    const std::optional<basis::Value>& color, std::optional<bool> darkMode,
                    bool removeTableBlocks);
// Removes what addDefaultFont added, so that only the user's own styling is stored. A
// run's font also counts as one of the given fonts when it is what the system shows the
// run's first character in when that text is set in one of them.
void removeDefaultFonts(basis::AttributedString& text,
                        const std::optional<QList<basis::Value>>& fonts, bool defaultColors,
                        const std::optional<QList<basis::Value>>& specificColors,
                        bool removeBackgroundColor, bool removeAllParagraphStyles);

// Option bits of styleWithOptions.
enum StyleOption : unsigned {
  StyleAddDefaults = 0x2,
  StyleReplaceWithDefaults = 0x4,
  StyleSelected = 0x8,
  StyleWordWrapping = 0x10,
  StyleHeadIndent = 0x40,
  StyleHyphenation = 0x80,
  StyleAlignCenter = 0x100,
  StyleAlignRight = 0x200,
  StyleStrikethrough = 0x400,
  StyleClipping = 0x1000,
  StyleCharWrapping = 0x2000,
};
// Styles text from skipToIndex to the end for a table cell. Without a dark-mode value
// the appearance counts as light (there is no drawing appearance to ask).
void styleWithOptions(basis::AttributedString& text, unsigned options, qsizetype skipToIndex,
                      const basis::Value& font, const basis::Value& color,
                      const std::optional<basis::Value>& backgroundColor, double headIndent,
                      std::optional<bool> darkMode);

void appendString(basis::AttributedString& text, const QString& string,
                  const basis::AttributedString::Attributes& attributes = {});
// Appends displayString (the link when none) linked to link; attributes may override.
void appendLink(basis::AttributedString& text, const std::optional<QString>& link,
                const std::optional<QString>& displayString,
                const basis::AttributedString::Attributes& attributes);
// Highlights every occurrence of each word, ignoring case and diacritics.
void colorizeSearchWords(basis::AttributedString& text, const QStringList& words, bool darkMode);

// The text unchanged when it holds no emoji; else a copy whose colour-emoji runs take
// font and whose paragraphs all get the same minimum and maximum line height: the
// largest line height (fonts::lineHeight) of font and the text's other fonts.
basis::AttributedString normalizedForUniformEmojiLineHeight(const basis::AttributedString& text,
                                                            const basis::Value& font);

} // namespace zentact
