// The parsed text styled for display: recognised stretches stand out from the rest.
#include "Parsella/Parser/Parsella.h"

#include "Fundex/AttributedStrings/TextAttributes.h"

#include <QColor>
#include <QFont>

#include <algorithm>

namespace zentact {

namespace {

// The font one standard weight heavier; the font itself at the heaviest weight.
QFont heavierFont(const QFont& font) {
  static constexpr std::array kWeights = {QFont::Thin,   QFont::ExtraLight, QFont::Light,
                                          QFont::Normal, QFont::Medium,     QFont::DemiBold,
                                          QFont::Bold,   QFont::ExtraBold,  QFont::Black};
  for (QFont::Weight weight : kWeights) {
    if (weight > font.weight()) {
      QFont heavier = font;
      heavier.setWeight(weight);
      return heavier;
    }
  }
  return font;
}

} // namespace

basis::AttributedString Parsella::attributedString(const QString& text, const RangeMap& ranges,
                                                   const QFont& baseFont, const QColor& baseColor) {
  QColor faded = baseColor;
  faded.setAlphaF(0.5f);
  basis::AttributedString result(
      text, {{attributed::kFontAttribute, attributed::fontValue(baseFont)},
             {attributed::kForegroundColorAttribute, attributed::colorValue(faded)}});
  const basis::AttributedString::Attributes emphasis = {
      {attributed::kFontAttribute, attributed::fontValue(heavierFont(baseFont))},
      {attributed::kForegroundColorAttribute, attributed::colorValue(baseColor)}};

  std::vector<std::pair<ParsedRangeType, basis::TextRange>> stretches(ranges.begin(), ranges.end());
  std::stable_sort(stretches.begin(), stretches.end(), [](const auto& a, const auto& b) {
    return a.second.location < b.second.location;
  });
  // Latest start first, so that where stretches overlap the earlier one is applied last.
  for (auto it = stretches.rbegin(); it != stretches.rend(); ++it) {
    const auto& [type, range] = *it;
    result.setAttributes(emphasis, range);
    switch (type.kind()) {
      case ParsedRangeType::Kind::phoneNumber:
      case ParsedRangeType::Kind::emailAddress:
        result.addAttribute(attributed::kUnderlineStyleAttribute,
                            basis::Value(attributed::kSingleLineStyle), range);
        break;
      case ParsedRangeType::Kind::link:
        result.addAttribute(attributed::kLinkAttribute, type.url()->absoluteString(), range);
        break;
      default:
        break;
    }
  }
  return result;
}

} // namespace zentact
