#include "VantoCore/Text/AttributedStyling.h"

#include "VantoCore/Text/TextHelpers.h"
#include "VantoCore/Utilities/MiscCategories+HTML.h"

#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "Fundex/Font/FontStringForm.h"
#include "Fundex/String/StringConversions.h"
#include "basis/text/CaseMapping.h"
#include "basis/text/Graphemes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace zentact {

namespace {

// Selected menu item text, and the selected-text background in dark appearance.
const QString kSelectedMenuItemTextColor = QStringLiteral("#FFFFFFFF");
const QString kDarkSelectedTextBackground = QStringLiteral("#FF3F638B");
// Calibrated RGB (1.0, 1.0, 0.6).
const QString kLightSearchHighlight = QStringLiteral("#FFFFFF99");

// Alpha, red, green, blue from 0 to 255.
std::optional<std::array<int, 4>> argb(const basis::Value& value) {
  if (!value.isString()) return std::nullopt;
  const QString text = *value.toString();
  if (text.size() != 9 || !text.startsWith(u'#')) return std::nullopt;
  std::array<int, 4> components{};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    components[i] = text.mid(1 + 2 * i, 2).toInt(&ok, 16);
    if (!ok) return std::nullopt;
  }
  return components;
}

QString colorText(int alpha, int red, int green, int blue) {
  return QStringLiteral("#%1%2%3%4")
      .arg(alpha, 2, 16, QChar(u'0'))
      .arg(red, 2, 16, QChar(u'0'))
      .arg(green, 2, 16, QChar(u'0'))
      .arg(blue, 2, 16, QChar(u'0'))
      .toUpper();
}

// The name a stored font gives; empty for anything but a font.
QString storedName(const basis::Value& font) {
  const QString* text = font.stringIf();
  return text ? fonts::parseStringRepresentation(*text).name : QString();
}

// The font a stored font stands for, when it is installed here.
std::optional<QFont> installedFont(const basis::Value& font) {
  const QString* text = font.stringIf();
  if (!text) return std::nullopt;
  const fonts::StoredFont stored = fonts::parseStringRepresentation(*text);
  return fonts::namedFont(stored.name, stored.pointSize);
}

// What loose font equality compares.
struct FontIdentity {
  QString postScriptName;
  double pointSize = 0;
  fonts::FontTraits traits;
  // Only a font installed here tells its weight.
  bool hasWeight = false;
};

std::optional<FontIdentity> fontIdentity(const basis::Value& value) {
  const QString* text = value.stringIf();
  if (!text) return std::nullopt;
  const fonts::StoredFont stored = fonts::parseStringRepresentation(*text);
  FontIdentity identity{stored.name, stored.pointSize, {}, false};
  if (const auto font = fonts::namedFont(stored.name, stored.pointSize)) {
    const QString postScriptName = fonts::postScriptName(*font);
    if (!postScriptName.isEmpty()) identity.postScriptName = postScriptName;
    identity.traits = fonts::fontTraits(*font);
    identity.hasWeight = true;
  } else {
    // A font not installed here claims no more than its name says.
    identity.traits.condensed = stored.name.contains(u"Condensed", Qt::CaseInsensitive);
  }
  return identity;
}

bool isCondensed(const basis::Value& font) {
  const auto identity = fontIdentity(font);
  return identity && identity->traits.condensed;
}

// The font the system shows the first character of the text in when the text is set in
// font, in stored form; none when font is not installed here.
std::optional<basis::Value> fontShowingFirstCharacter(const QString& text,
                                                      const basis::Value& font) {
  const auto asked = installedFont(font);
  const auto first = basis::graphemeRangeAt(text, 0);
  if (!asked || !first) return std::nullopt;
  const auto spans = attributed::fontSpans(text.mid(first->location, first->length), *asked);
  if (spans.isEmpty()) return std::nullopt;
  return attributed::fontValue(spans.first().font);
}

// The runs of one attribute over the range, collected before any change.
std::vector<std::pair<basis::Value, basis::TextRange>> runsOf(const basis::AttributedString& text,
                                                              const QString& name,
                                                              basis::TextRange range) {
  std::vector<std::pair<basis::Value, basis::TextRange>> runs;
  text.enumerateAttribute(name, range, [&](const basis::Value& value, basis::TextRange run, bool&) {
    runs.emplace_back(value, run);
  });
  return runs;
}

} // namespace

basis::Value::Dictionary defaultParagraphStyle() {
  return {{QStringLiteral("alignment"), QStringLiteral("natural")},
          {QStringLiteral("headIndent"), 0.0},
          {QStringLiteral("lineSpacing"), 0.0},
          {QStringLiteral("lineHeightMultiple"), 0.0}};
}

bool DXColorEqualLoose(const basis::Value& a, const basis::Value& b) {
  if (a == b) return true;
  const auto left = argb(a);
  const auto right = argb(b);
  if (!left || !right) return false;
  // 0.004 of the unit range is one step of 255.
  for (int i = 0; i < 4; ++i) {
    if (std::abs((*left)[i] - (*right)[i]) > 1) return false;
  }
  return true;
}

bool DXFontEqualLoose(const basis::Value& a, const basis::Value& b) {
  if (a == b) return true;
  const auto left = fontIdentity(a);
  const auto right = fontIdentity(b);
  if (!left || !right || left->postScriptName.isEmpty() ||
      left->postScriptName != right->postScriptName)
    return false;
  if (std::abs(left->pointSize - right->pointSize) > 0.01) return false;
  const fonts::FontTraits& l = left->traits;
  const fonts::FontTraits& r = right->traits;
  if (l.italic != r.italic || l.condensed != r.condensed || l.monospace != r.monospace)
    return false;
  return !(left->hasWeight && right->hasWeight) || l.weight == r.weight;
}

QString DXFontPostScriptName(const basis::Value& font) {
  const auto identity = fontIdentity(font);
  return identity ? identity->postScriptName : QString();
}

double luminance(const basis::Value& color) {
  const auto c = argb(color);
  if (!c) return 0;
  return (0.299 * (*c)[1] + 0.587 * (*c)[2] + 0.114 * (*c)[3]) / 255.0;
}

basis::Value selectionForegroundColor(const basis::Value& color, bool increaseContrast) {
  const double threshold = increaseContrast ? 0.4 : 0.28;
  return std::abs(1 - luminance(color)) >= threshold ? QStringLiteral("#FFFFFFFF")
                                                     : QStringLiteral("#FF000000");
}

bool isTelephoneLinkString(const QString& link) {
  return link.toLower().startsWith(u"tel:");
}

int countOfAttributes(const basis::AttributedString& text) {
  int count = 0;
  text.enumerateAttributes(
      text.fullRange(), [&](const basis::AttributedString::Attributes& attributes, basis::TextRange,
                            bool&) { count += attributes.isEmpty() ? 0 : 1; });
  return count;
}

bool doesHaveAttributes(const basis::AttributedString& text, bool ignoringLinks) {
  bool found = false;
  text.enumerateAttributes(
      text.fullRange(),
      [&](const basis::AttributedString::Attributes& attributes, basis::TextRange, bool& stop) {
        const bool onlyLink = attributes.size() == 1 && attributes.contains(kLinkAttribute);
        if (!attributes.isEmpty() && !(ignoringLinks && onlyLink)) found = stop = true;
      });
  return found;
}

bool doesContainHTML(const basis::AttributedString& text) {
  return text.length() > 0 && stringByStrippingHTML(text.string()) != text.string();
}

QString urlString(const basis::AttributedString& text) {
  QString link;
  if (text.length() > 0) link = text.attribute(kLinkAttribute, 0).toString().value_or(QString());
  return link.isEmpty() ? text.string() : link;
}

QString plainTextWithRetainedLinks(const basis::AttributedString& text) {
  QString plain = text.string();
  const auto runs = runsOf(text, kLinkAttribute, text.fullRange());
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    const QString link = it->first.isString() ? *it->first.toString() : QString();
    if (link.isEmpty() || isTelephoneLinkString(link)) continue;
    if (plain.mid(it->second.location, it->second.length) != link)
      plain.replace(it->second.location, it->second.length, link);
  }
  return plain;
}

double textViewHeightForWidth(const basis::AttributedString& text, double width) {
  return attributed::measuredSize(text, width).height();
}

double textViewMaxWidth(const basis::AttributedString& text) {
  return attributed::measuredSize(text).width();
}

basis::AttributedString attributedStringWithImage(const QImage& image) {
  return basis::AttributedString(QString(QChar(attributed::kAttachmentCharacter)),
                                 {{kAttachmentAttribute, attributed::attachmentValue(image)}});
}

void fixAttributes(basis::AttributedString& text) {
  // Fonts: characters the run's font lacks go to the font the system shows them in.
  const basis::Value systemFont =
      attributed::fontValue(fonts::systemFont(fonts::defaultFontSize()));
  for (const auto& [value, range] : runsOf(text, kFontAttribute, text.fullRange())) {
    const basis::Value own = value.isNull() ? systemFont : value;
    const QFont font =
        attributed::fontFromValue(own).value_or(fonts::systemFont(fonts::defaultFontSize()));
    for (const auto& span :
         attributed::fontSpans(text.string().mid(range.location, range.length), font)) {
      if (!span.substituted) continue;
      const basis::TextRange substituted{range.location + span.location, span.length};
      text.addAttribute(kFontAttribute, attributed::fontValue(span.font), substituted);
      text.addAttribute(kOriginalFontAttribute, own, substituted);
    }
  }
  // Paragraph styles: a paragraph has one, that of its first character.
  for (const basis::TextRange& paragraph : strings::paragraphRanges(text.string())) {
    const basis::Value style = text.attribute(kParagraphStyleAttribute, paragraph.location);
    if (style.isNull()) {
      text.removeAttribute(kParagraphStyleAttribute, paragraph);
    } else {
      text.addAttribute(kParagraphStyleAttribute, style, paragraph);
    }
  }
  // Attachments: only the attachment character holds one.
  for (const auto& [value, range] : runsOf(text, kAttachmentAttribute, text.fullRange())) {
    if (value.isNull()) continue;
    for (qsizetype i = range.location; i < range.location + range.length; ++i) {
      if (text.string()[i] != attributed::kAttachmentCharacter)
        text.removeAttribute(kAttachmentAttribute, {i, 1});
    }
  }
}

void addDefaultFont(basis::AttributedString& text, const std::optional<basis::Value>& font,
                    const std::optional<basis::Value>& color, std::optional<bool> darkMode,
                    bool removeTableBlocks) {
  if (text.length() == 0) return;
  if (color) {
    for (const auto& [value, range] : runsOf(text, kForegroundColorAttribute, text.fullRange())) {
      if (value.isNull()) {
        text.addAttribute(kForegroundColorAttribute, *color, range);
        continue;
      }
      const auto c = argb(value);
      if (!darkMode || !c) continue;
      const auto [low, high] = std::minmax({(*c)[1], (*c)[2], (*c)[3]});
      if (high - low > 20) continue;
      if ((*darkMode && high <= 80) || (!*darkMode && low >= 175)) {
        text.removeAttribute(kForegroundColorAttribute, range);
        text.addAttribute(kForegroundColorAttribute, *color, range);
      }
    }
  }
  if (removeTableBlocks) {
    for (const auto& [value, range] : runsOf(text, kParagraphStyleAttribute, text.fullRange())) {
      if (!value.isDictionary()) continue;
      auto style = *value.toDictionary();
      if (style.remove(QStringLiteral("textBlocks")) > 0)
        text.addAttribute(kParagraphStyleAttribute, style, range);
    }
  }
  if (font) {
    for (const auto& [value, range] : runsOf(text, kFontAttribute, text.fullRange())) {
      const QString name = DXFontPostScriptName(value);
      if (value.isNull() || name == u"LastResort" || name == u"TimesNewRomanPSMT")
        text.addAttribute(kFontAttribute, *font, range);
    }
  }
}

void removeDefaultFonts(basis::AttributedString& text,
                        const std::optional<QList<basis::Value>>& fonts, bool defaultColors,
                        const std::optional<QList<basis::Value>>& specificColors,
                        bool removeBackgroundColor, bool removeAllParagraphStyles) {
  if (text.length() == 0) return;
  if (defaultColors || specificColors) {
    for (const auto& [value, range] : runsOf(text, kForegroundColorAttribute, text.fullRange())) {
      if (value.isNull()) continue;
      bool remove = specificColors &&
                    std::any_of(specificColors->begin(), specificColors->end(),
                                [&](const basis::Value& c) { return DXColorEqualLoose(value, c); });
      const auto c = argb(value);
      if (!remove && defaultColors && c) {
        const auto [low, high] = std::minmax({(*c)[1], (*c)[2], (*c)[3]});
        // A spread of at most 0.08 of the unit range.
        remove = (high <= 80 || low >= 175) && (high - low) / 255.0 <= 0.08;
      }
      if (remove) text.removeAttribute(kForegroundColorAttribute, range);
    }
  }
  if (fonts && !fonts->isEmpty()) {
    std::optional<basis::TextRange> previous;
    for (const auto& [value, range] : runsOf(text, kFontAttribute, text.fullRange())) {
      const QString runText = text.string().mid(range.location, range.length);
      if (!value.isNull()) {
        const bool isDefault =
            std::any_of(fonts->begin(), fonts->end(), [&](const basis::Value& f) {
              if (DXFontEqualLoose(value, f)) return true;
              const auto fixed = fontShowingFirstCharacter(runText, f);
              return fixed && DXFontEqualLoose(*fixed, value);
            });
        if (isDefault ||
            (runText.trimmed().isEmpty() && DXFontPostScriptName(value) == u".AppleColorEmojiUI") ||
            (previous && storedName(value).startsWith(u"Monaco") &&
             readsAsEmoji(QStringView(text.string()).mid(previous->location, previous->length))))
          text.removeAttribute(kFontAttribute, range);
      }
      previous = range;
    }
    text.removeAttribute(kOriginalFontAttribute, text.fullRange());
  }
  if (removeBackgroundColor) text.removeAttribute(kBackgroundColorAttribute, text.fullRange());
  if (removeAllParagraphStyles) {
    text.removeAttribute(kParagraphStyleAttribute, text.fullRange());
  } else {
    const basis::Value standard = defaultParagraphStyle();
    for (const auto& [value, range] : runsOf(text, kParagraphStyleAttribute, text.fullRange())) {
      if (value == standard) text.removeAttribute(kParagraphStyleAttribute, range);
    }
  }
}

void styleWithOptions(basis::AttributedString& text, unsigned options, qsizetype skipToIndex,
                      const basis::Value& font, const basis::Value& color,
                      const std::optional<basis::Value>& backgroundColor, double headIndent,
                      std::optional<bool> darkMode) {
  if (text.length() == 0) return;
  const basis::TextRange range{skipToIndex, text.length() - skipToIndex};
  if (options & StyleReplaceWithDefaults) {
    text.setAttributes({{kFontAttribute, font}, {kForegroundColorAttribute, color}}, range);
  } else if (options & StyleAddDefaults) {
    addDefaultFont(text, font, color, darkMode, false);
  }
  if (options & StyleSelected) {
    basis::Value selected = kSelectedMenuItemTextColor;
    if (backgroundColor) {
      auto c = argb(*backgroundColor).value_or(std::array<int, 4>{255, 0, 0, 0});
      if (c[0] < 255) {
        const double fraction = c[0] / 255.0;
        const int base = darkMode.value_or(false) ? 0 : 255;
        for (int i = 1; i < 4; ++i)
          c[i] = static_cast<int>(std::lround(base * (1 - fraction) + c[i] * fraction));
      }
      // The system's increase-contrast setting has no counterpart here: off.
      selected = selectionForegroundColor(colorText(255, c[1], c[2], c[3]), false);
    }
    text.addAttribute(kForegroundColorAttribute, selected, range);
  }
  if (options & StyleStrikethrough) text.addAttribute(kStrikethroughStyleAttribute, 1, range);
  if (options & 0x33f0) {
    bool condensed = false;
    text.enumerateAttribute(kFontAttribute, text.fullRange(),
                            [&](const basis::Value& value, basis::TextRange, bool& stop) {
                              if (isCondensed(value)) condensed = stop = true;
                            });
    for (const auto& [value, run] : runsOf(text, kParagraphStyleAttribute, text.fullRange())) {
      auto style = value.isDictionary() ? *value.toDictionary() : defaultParagraphStyle();
      QString lineBreak;
      if (options & StyleWordWrapping) {
        lineBreak = QStringLiteral("wordWrapping");
      } else if (options & StyleCharWrapping) {
        lineBreak = QStringLiteral("charWrapping");
      } else {
        lineBreak = (options & StyleClipping) ? QStringLiteral("clipping")
                                              : QStringLiteral("truncatingTail");
        if (condensed) style.insert(QStringLiteral("tighteningFactorForTruncation"), 0.0);
      }
      style.insert(QStringLiteral("lineBreakMode"), lineBreak);
      if (options & StyleHeadIndent) style.insert(QStringLiteral("headIndent"), headIndent);
      if (options & StyleHyphenation) style.insert(QStringLiteral("hyphenationFactor"), 0.75);
      if (options & (StyleAlignCenter | StyleAlignRight))
        style.insert(QStringLiteral("alignment"), (options & StyleAlignRight)
                                                      ? QStringLiteral("right")
                                                      : QStringLiteral("center"));
      text.addAttribute(kParagraphStyleAttribute, style, run);
    }
  }
}

void appendString(basis::AttributedString& text, const QString& string,
                  const basis::AttributedString::Attributes& attributes) {
  text.append(basis::AttributedString(string, attributes));
}

void appendLink(basis::AttributedString& text, const std::optional<QString>& link,
                const std::optional<QString>& displayString,
                const basis::AttributedString::Attributes& attributes) {
  basis::AttributedString::Attributes all{{kLinkAttribute, link.value_or(QString())}};
  all.insert(attributes);
  text.append(basis::AttributedString(displayString.value_or(link.value_or(QString())), all));
}

void colorizeSearchWords(basis::AttributedString& text, const QStringList& words, bool darkMode) {
  const basis::Value highlight = darkMode ? kDarkSelectedTextBackground : kLightSearchHighlight;
  const QString& plain = text.string();
  for (const QString& word : words) {
    if (word.isEmpty()) continue;
    for (qsizetype i = 0; i + word.size() <= plain.size();) {
      if (basis::equalFolded(QStringView(plain).mid(i, word.size()), word,
                             basis::FoldCase | basis::FoldDiacritics)) {
        text.addAttribute(kBackgroundColorAttribute, highlight, {i, word.size()});
        i += word.size();
      } else {
        ++i;
      }
    }
  }
}

basis::AttributedString normalizedForUniformEmojiLineHeight(const basis::AttributedString& text,
                                                            const basis::Value& font) {
  if (!readsAsEmoji(text.string())) return text;
  const auto lineHeight = [](const basis::Value& value) {
    return fonts::lineHeight(
        attributed::fontFromValue(value).value_or(fonts::systemFont(fonts::defaultFontSize())));
  };
  double height = lineHeight(font);
  std::vector<basis::TextRange> emojiRuns;
  for (const auto& [value, range] : runsOf(text, kFontAttribute, text.fullRange())) {
    if (value.isNull()) continue;
    const QString name = storedName(value);
    // The colour-emoji faces: the one notes written elsewhere name, and this desktop's.
    if (name == u"Apple Color Emoji" || name.startsWith(u"Apple Color Emoji-") ||
        DXFontPostScriptName(value) == u"AppleColorEmoji" || name == u"Noto Color Emoji") {
      emojiRuns.push_back(range);
    } else {
      height = std::max(height, lineHeight(value));
    }
  }
  basis::AttributedString result = text;
  for (const auto& range : emojiRuns) result.addAttribute(kFontAttribute, font, range);
  for (const auto& [value, range] : runsOf(text, kParagraphStyleAttribute, text.fullRange())) {
    auto style = value.isDictionary() ? *value.toDictionary() : defaultParagraphStyle();
    style.insert(QStringLiteral("minimumLineHeight"), height);
    style.insert(QStringLiteral("maximumLineHeight"), height);
    result.addAttribute(kParagraphStyleAttribute, style, range);
  }
  return result;
}

} // namespace zentact
