#include "Fundex/Font/FontStringForm.h"

#include "Fundex/Attributed Strings/TextMeasurement.h"

#include "basis/bundle/Bundle.h"
#include "basis/values/NumberText.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <cmath>
#include <cstdio>

namespace zentact::fonts {
namespace {

struct WeightEntry {
  SystemFontWeight weight;
  char16_t code;
  const char* label;
  QFont::Weight qtWeight;
};

constexpr WeightEntry kWeights[] = {
    {SystemFontWeight::regular, u'r', "Regular", QFont::Normal},
    {SystemFontWeight::ultraLight, u'u', "Ultra Light", QFont::ExtraLight},
    {SystemFontWeight::thin, u't', "Thin", QFont::Thin},
    {SystemFontWeight::light, u'l', "Light", QFont::Light},
    {SystemFontWeight::medium, u'm', "Medium", QFont::Medium},
    {SystemFontWeight::semibold, u's', "Semi-Bold", QFont::DemiBold},
    {SystemFontWeight::bold, u'b', "Bold", QFont::Bold},
    {SystemFontWeight::heavy, u'h', "Heavy", QFont::ExtraBold},
    {SystemFontWeight::black, u'k', "Black", QFont::Black},
};

const WeightEntry& entryFor(SystemFontWeight weight) {
  for (const auto& entry : kWeights) {
    if (entry.weight == weight) return entry;
  }
  return kWeights[0];
}

// The standard weight whose system font equals the font, if any.
const WeightEntry* matchingWeight(const QFont& font) {
  for (const auto& entry : kWeights) {
    if (systemFont(font.pointSizeF(), entry.weight) == font) return &entry;
  }
  return nullptr;
}

// "%.0f": no decimals, halves to the even neighbour; the same in every locale.
QString wholeNumber(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return QString::fromLatin1(buffer);
}

} // namespace

QFont systemFont(double pointSize, SystemFontWeight weight) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSizeF(pointSize);
  font.setWeight(entryFor(weight).qtWeight);
  return font;
}

double systemFontSize() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF(); }

double defaultFontSize() { return std::ceil(systemFontSize()); }

QString fontName(const QFont& font) {
  const QString style = font.styleName();
  return style.isEmpty() ? font.family() : font.family() + u'-' + style;
}

std::optional<QFont> installedFont(const QString& name, double pointSize) {
  if (name.isEmpty()) return std::nullopt;
  QFont font;
  if (QFontDatabase::hasFamily(name)) {
    font = QFont(name);
  } else {
    const qsizetype dash = name.lastIndexOf(u'-');
    if (dash <= 0) return std::nullopt;
    const QString family = name.left(dash);
    const QString style = name.mid(dash + 1);
    if (!QFontDatabase::hasFamily(family) || !QFontDatabase::styles(family).contains(style)) return std::nullopt;
    font = QFont(family);
    font.setStyleName(style);
  }
  font.setPointSizeF(pointSize);
  return font;
}

QString stringRepresentation(const QFont& font) {
  const WeightEntry* weight = matchingWeight(font);
  const QString name = weight ? QString(QChar(weight->code)) : fontName(font);
  const double size = font.pointSizeF();
  if (size == defaultFontSize()) return name;
  return name + u'/' + wholeNumber(size);
}

QFont fontWithStringRepresentation(const std::optional<QString>& text) {
  QString name;
  QString sizeText;
  if (text) {
    const QStringList pieces = text->split(u'/');
    name = pieces.first();
    sizeText = pieces.last();
  }
  double size = basis::parseReal(sizeText).value_or(0);
  if (!(size > 1)) size = defaultFontSize();
  if (name.size() == 1) {
    for (const auto& entry : kWeights) {
      if (name[0] == entry.code) return systemFont(size, entry.weight);
    }
  }
  return installedFont(name, size).value_or(systemFont(size));
}

double lineHeight(const QFont& font) {
  return std::ceil(attributed::measuredSize(QStringLiteral("\u27A1\uFE0F"), font).height());
}

std::optional<QString> displayType(const QFont& font) {
  const WeightEntry* weight = matchingWeight(font);
  const QString label = QString::fromLatin1(weight ? weight->label : "Regular");
  const QString localized = basis::Bundle::main().localizedString(label, QString());
  return localized.isEmpty() ? label : localized;
}

QString displayNameAndSize(const QFont& font) {
  const QString family = QFontInfo(font).family();
  return (family.isEmpty() ? QStringLiteral("System") : family) + u' ' + wholeNumber(font.pointSizeF());
}

} // namespace zentact::fonts
