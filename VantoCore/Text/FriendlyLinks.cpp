#include "VantoCore/Text/FriendlyLinks.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace zentact {

namespace {

const QString kFontAttribute = QStringLiteral("NSFont");
const QString kColorAttribute = QStringLiteral("NSColor");
const QString kUnderlineAttribute = QStringLiteral("NSUnderline");
const QString kParagraphStyleAttribute = QStringLiteral("NSParagraphStyle");

// The system font at 12 points and the system link colour, in their stored forms.
const QString kDefaultLinkFont = QStringLiteral("r/12");
const QString kDefaultLinkColor = QStringLiteral("#FF0068DA");

std::optional<std::array<int, 4>> colorComponents(const basis::Value& value) {
  const auto text = value.toString();
  if (!value.isString() || !text || text->size() != 9 || !text->startsWith(u'#')) return std::nullopt;
  std::array<int, 4> components{};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    components[i] = text->mid(1 + 2 * i, 2).toInt(&ok, 16);
    if (!ok) return std::nullopt;
  }
  return components;
}

std::optional<std::pair<QString, double>> fontParts(const basis::Value& value) {
  if (!value.isString()) return std::nullopt;
  const QString text = *value.toString();
  const qsizetype slash = text.lastIndexOf(u'/');
  if (slash < 0) return std::pair{text, 0.0};
  bool ok = false;
  const double size = text.mid(slash + 1).toDouble(&ok);
  if (!ok) return std::pair{text, 0.0};
  return std::pair{text.left(slash), size};
}

// The five presentation attributes other than the link.
const std::array<QString, 5>& presentationAttributes() {
  static const std::array<QString, 5> names{kColorAttribute, kUnderlineAttribute, kFontAttribute, kCursorAttribute,
                                            kParagraphStyleAttribute};
  return names;
}

basis::AttributedString::Attributes linkAttributes(const QString& link, const basis::Value& font,
                                                   const basis::Value& color) {
  basis::Value::Dictionary paragraph{{QStringLiteral("alignment"), QStringLiteral("natural")},
                                     {QStringLiteral("headIndent"), 0.0},
                                     {QStringLiteral("lineSpacing"), 0.0},
                                     {QStringLiteral("lineHeightMultiple"), 0.0},
                                     {QStringLiteral("lineBreakMode"), QStringLiteral("charWrapping")}};
  return {{kLinkAttribute, link},
          {kColorAttribute, color},
          {kUnderlineAttribute, 1},
          {kFontAttribute, font},
          {kCursorAttribute, kPointingHandCursor},
          {kParagraphStyleAttribute, paragraph}};
}

bool presentationValueMatches(const QString& name, const basis::Value& a, const basis::Value& b) {
  if (name == kFontAttribute) return DXFontEqualLoose(a, b);
  if (name == kColorAttribute) return DXColorEqualLoose(a, b);
  return a == b;
}

} // namespace

bool DXColorEqualLoose(const basis::Value& a, const basis::Value& b) {
  if (a == b) return true;
  const auto left = colorComponents(a);
  const auto right = colorComponents(b);
  if (!left || !right) return false;
  // 0.004 of the unit range is one step of 255.
  for (int i = 0; i < 4; ++i) {
    if (std::abs((*left)[i] - (*right)[i]) > 1) return false;
  }
  return true;
}

bool DXFontEqualLoose(const basis::Value& a, const basis::Value& b) {
  if (a == b) return true;
  const auto left = fontParts(a);
  const auto right = fontParts(b);
  if (!left || !right || left->first.isEmpty() || left->first != right->first) return false;
  return std::abs(left->second - right->second) <= 0.01;
}

QStringList findAndReplaceKnownURLsToFriendlyLinks(basis::AttributedString& text, std::optional<basis::Value> font,
                                                   std::optional<basis::Value> color,
                                                   const DisplayStringProvider& displayStringProvider) {
  QStringList result;
  if (text.length() == 0) return result;

  text.enumerateAttribute(kLinkAttribute, text.fullRange(), [&](const basis::Value& value, basis::TextRange range, bool&) {
    if (!value.isString()) return;
    const QString link = *value.toString();
    const QString label = displayStringProvider(link);
    if (!label.isEmpty() && label != link && label == text.string().mid(range.location, range.length)) result << link;
  });

  static const QRegularExpression messageLink(QStringLiteral("message:(?:%3C|<)[^%<>\\s]+?(?:%3E|>)"),
                                              QRegularExpression::CaseInsensitiveOption);
  std::vector<basis::TextRange> matches;
  for (auto it = messageLink.globalMatch(text.string()); it.hasNext();) {
    const auto match = it.next();
    matches.push_back({match.capturedStart(), match.capturedLength()});
  }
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

void removeFriendlyLinkPresentationAttributes(basis::AttributedString& text, basis::TextRange range,
                                              const std::optional<basis::Value::Dictionary>& forwardValues) {
  for (const auto& name : presentationAttributes()) {
    if (forwardValues && forwardValues->contains(name)) {
      const basis::Value forward = forwardValues->value(name);
      std::vector<basis::TextRange> matching;
      text.enumerateAttribute(name, range, [&](const basis::Value& value, basis::TextRange run, bool&) {
        if (!value.isNull() && presentationValueMatches(name, value, forward)) matching.push_back(run);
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
  text.enumerateAttribute(kLinkAttribute, text.fullRange(), [&](const basis::Value& value, basis::TextRange range, bool&) {
    if (value.isString() && links.contains(*value.toString())) runs.emplace_back(range, *value.toString());
  });
  // From the end, so that replacing a run's characters leaves the earlier ranges valid.
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    const auto& [range, link] = *it;
    const QString shown = text.string().mid(range.location, range.length);
    if (!frozenDisplayLabels || (frozenDisplayLabels->contains(link) && frozenDisplayLabels->value(link) == shown)) {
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
