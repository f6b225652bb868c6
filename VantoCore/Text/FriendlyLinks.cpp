#include "VantoCore/Text/FriendlyLinks.h"

#include "basis/text/Regex.h"

#include <array>
#include <utility>
#include <vector>

namespace zentact {

namespace {

// The system font at 12 points and the system link colour, in their stored forms.
const QString kDefaultLinkFont = QStringLiteral("r/12");
const QString kDefaultLinkColor = QStringLiteral("#FF0068DA");

// The five presentation attributes other than the link.
const std::array<QString, 5>& presentationAttributes() {
  static const std::array<QString, 5> names{kForegroundColorAttribute, kUnderlineStyleAttribute,
                                            kFontAttribute, kCursorAttribute,
                                            kParagraphStyleAttribute};
  return names;
}

basis::AttributedString::Attributes linkAttributes(const QString& link, const basis::Value& font,
                                                   const basis::Value& color) {
  basis::AttributedString::Attributes attributes = friendlyLinkPresentationValues(font, color);
  attributes.insert(kLinkAttribute, link);
  return attributes;
}

bool presentationValueMatches(const QString& name, const basis::Value& a, const basis::Value& b) {
  if (name == kFontAttribute) return DXFontEqualLoose(a, b);
  if (name == kForegroundColorAttribute) return DXColorEqualLoose(a, b);
  return a == b;
}

} // namespace

basis::Value::Dictionary friendlyLinkPresentationValues(const std::optional<basis::Value>& font,
                                                        const std::optional<basis::Value>& color) {
  basis::Value::Dictionary paragraph = defaultParagraphStyle();
  paragraph.insert(QStringLiteral("lineBreakMode"), QStringLiteral("charWrapping"));
  return {{kForegroundColorAttribute, color.value_or(kDefaultLinkColor)},
          {kUnderlineStyleAttribute, 1},
          {kFontAttribute, font.value_or(kDefaultLinkFont)},
          {kCursorAttribute, kPointingHandCursor},
          {kParagraphStyleAttribute, paragraph}};
}

QStringList findAndReplaceKnownURLsToFriendlyLinks(
    basis::AttributedString& text, std::optional<basis::Value> font,
    std::optional<basis::Value> color, const DisplayStringProvider& displayStringProvider) {
  QStringList result;
  if (text.length() == 0) return result;

  text.enumerateAttribute(kLinkAttribute, text.fullRange(),
                          [&](const basis::Value& value, basis::TextRange range, bool&) {
                            if (!value.isString()) return;
                            const QString link = *value.toString();
                            const QString label = displayStringProvider(link);
                            if (!label.isEmpty() && label != link &&
                                label == text.string().mid(range.location, range.length))
                              result << link;
                          });

  static const basis::Regex messageLink(QStringLiteral("message:(?:%3C|<)[^%<>\\s]+?(?:%3E|>)"),
                                        basis::Regex::CaseInsensitive);
  std::vector<basis::TextRange> matches;
  for (const auto& match : messageLink.allMatches(text.string())) matches.push_back(match.range());
  const basis::Value linkFont = font.value_or(kDefaultLinkFont);
  const basis::Value linkColor = color.value_or(kDefaultLinkColor);
  qsizetype shift = 0;
  for (const auto& found : matches) {
    const basis::TextRange range{found.location + shift, found.length};
    const QString matched = text.string().mid(range.location, range.length);
    const QString label = displayStringProvider(matched);
    if (label.isEmpty()) continue;
    text.removeAttribute(kLinkAttribute, range);
    for (const auto& name : presentationAttributes()) text.removeAttribute(name, range);
    const auto attributes = linkAttributes(matched, linkFont, linkColor);
    if (label == matched) {
      text.addAttributes(attributes, range);
    } else {
      result << matched;
      text.replaceCharacters(range, basis::AttributedString(label, attributes));
      shift += label.size() - range.length;
    }
  }
  return result;
}

void removeFriendlyLinkPresentationAttributes(
    basis::AttributedString& text, basis::TextRange range,
    const std::optional<basis::Value::Dictionary>& forwardValues) {
  for (const auto& name : presentationAttributes()) {
    if (forwardValues && forwardValues->contains(name)) {
      const basis::Value forward = forwardValues->value(name);
      std::vector<basis::TextRange> matching;
      text.enumerateAttribute(
          name, range, [&](const basis::Value& value, basis::TextRange run, bool&) {
            if (!value.isNull() && presentationValueMatches(name, value, forward))
              matching.push_back(run);
          });
      for (const auto& run : matching) text.removeAttribute(name, run);
    } else {
      text.removeAttribute(name, range);
    }
  }
}

void removeFriendlyLinks(basis::AttributedString& text, const QSet<QString>& links,
                         const std::optional<QHash<QString, QString>>& frozenDisplayLabels,
                         const std::optional<basis::Value::Dictionary>& forwardValues) {
  std::vector<std::pair<basis::TextRange, QString>> runs;
  text.enumerateAttribute(kLinkAttribute, text.fullRange(),
                          [&](const basis::Value& value, basis::TextRange range, bool&) {
                            if (value.isString() && links.contains(*value.toString()))
                              runs.emplace_back(range, *value.toString());
                          });
  // From the end, so that replacing a run's characters leaves the earlier ranges valid.
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    const auto& [range, link] = *it;
    const QString shown = text.string().mid(range.location, range.length);
    if (!frozenDisplayLabels ||
        (frozenDisplayLabels->contains(link) && frozenDisplayLabels->value(link) == shown)) {
      text.removeAttribute(kLinkAttribute, range);
      removeFriendlyLinkPresentationAttributes(text, range, std::nullopt);
      const auto attributes = text.attributes(range.location);
      text.replaceCharacters(range, basis::AttributedString(link, attributes));
    } else {
      removeFriendlyLinkPresentationAttributes(text, range, forwardValues);
    }
  }
}

} // namespace zentact
