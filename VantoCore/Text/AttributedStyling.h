#pragma once
// Normalising styled notes for light and dark appearance and for table cells: default
// font and colour in and out, cell styling by option bits, search-word highlighting,
// appending plain and linked text, and small questions about styled text. Works on
// basis::AttributedString with attributes in their stored forms: fonts as their stored
// text ("name" or "name/size"), colours as "#AARRGGBB", paragraph styles as
// dictionaries ("alignment", "headIndent", "lineSpacing", "lineHeightMultiple", and
// "lineBreakMode", "hyphenationFactor", "tighteningFactorForTruncation", "textBlocks"
// when set). Plain functions on values the caller owns; any thread.

#include "basis/values/AttributedString.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zentact {

inline const QString kFontAttribute = QStringLiteral("NSFont");
inline const QString kForegroundColorAttribute = QStringLiteral("NSColor");
inline const QString kBackgroundColorAttribute = QStringLiteral("NSBackgroundColor");
inline const QString kParagraphStyleAttribute = QStringLiteral("NSParagraphStyle");
inline const QString kUnderlineStyleAttribute = QStringLiteral("NSUnderline");
inline const QString kStrikethroughStyleAttribute = QStringLiteral("NSStrikethrough");
inline const QString kLinkAttribute = QStringLiteral("NSLink");
inline const QString kCursorAttribute = QStringLiteral("NSCursor");
// Left behind where a font was substituted for characters it lacks.
inline const QString kOriginalFontAttribute = QStringLiteral("NSOriginalFont");

// The standard paragraph style in its stored form.
basis::Value::Dictionary defaultParagraphStyle();

// Whether two stored colours are the same colour within 0.004 per component; equal
// values always are.
bool DXColorEqualLoose(const basis::Value& a, const basis::Value& b);
// Whether two stored fonts name the same font with sizes within 0.01 points; equal
// values always are. A name without size is at the default size.
bool DXFontEqualLoose(const basis::Value& a, const basis::Value& b);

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

// Gives uncoloured runs the default colour and, with darkMode given, swaps unreadable
// near-black (dark) or near-white (light) greys for it; drops table blocks from
// paragraph styles with removeTableBlocks; gives runs without a usable font the font.
void addDefaultFont(basis::AttributedString& text, const std::optional<basis::Value>& font,
                    const std::optional<basis::Value>& color, std::optional<bool> darkMode, bool removeTableBlocks);
// Removes what addDefaultFont added, so that only the user's own styling is stored.
void removeDefaultFonts(basis::AttributedString& text, const std::optional<QList<basis::Value>>& fonts,
                        bool defaultColors, const std::optional<QList<basis::Value>>& specificColors,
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
void styleWithOptions(basis::AttributedString& text, unsigned options, qsizetype skipToIndex, const basis::Value& font,
                      const basis::Value& color, const std::optional<basis::Value>& backgroundColor, double headIndent,
                      std::optional<bool> darkMode);

void appendString(basis::AttributedString& text, const QString& string,
                  const basis::AttributedString::Attributes& attributes = {});
// Appends displayString (the link when none) linked to link; attributes may override.
void appendLink(basis::AttributedString& text, const std::optional<QString>& link,
                const std::optional<QString>& displayString, const basis::AttributedString::Attributes& attributes);
// Highlights every occurrence of each word, ignoring case and diacritics.
void colorizeSearchWords(basis::AttributedString& text, const QStringList& words, bool darkMode);

// A font's default line height in points, from the caller's font metrics (this library
// has no font database).
using LineHeightProvider = std::function<double(const basis::Value& font)>;
// The text unchanged when it holds no emoji; else a copy whose colour-emoji runs take
// font and whose paragraphs all get the same minimum and maximum line height: the
// largest default line height, rounded up, of font and the text's other fonts.
basis::AttributedString normalizedForUniformEmojiLineHeight(const basis::AttributedString& text,
                                                            const basis::Value& font,
                                                            const LineHeightProvider& lineHeight);

} // namespace zentact
