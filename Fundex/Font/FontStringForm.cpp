#include "Fundex/Font/FontStringForm.h"

#include "Fundex/AttributedStrings/TextMeasurement.h"

#include "basis/bundle/Bundle.h"
#include "basis/values/NumberText.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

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

// OpenType "name" table: version, count, string storage offset, then records of
// platform, encoding, language, name id, length and offset, all big-endian 16-bit.
QString postScriptNameFromNameTable(const QByteArray& table) {
  const auto u16 = [&](qsizetype at) {
    return static_cast<quint16>((static_cast<quint8>(table[at]) << 8) |
                                static_cast<quint8>(table[at + 1]));
  };
  constexpr quint16 kPostScriptNameId = 6;
  if (table.size() < 6) return QString();
  const qsizetype count = u16(2);
  const qsizetype storage = u16(4);
  QString macName;
  for (qsizetype i = 0; i < count; ++i) {
    const qsizetype record = 6 + 12 * i;
    if (record + 12 > table.size()) break;
    if (u16(record + 6) != kPostScriptNameId) continue;
    const quint16 platform = u16(record);
    const qsizetype length = u16(record + 8);
    const qsizetype start = storage + u16(record + 10);
    if (start + length > table.size()) continue;
    if (platform == 0 || platform == 3) {
      // UTF-16, big-endian.
      QString name;
      for (qsizetype at = start; at + 1 < start + length; at += 2) name.append(QChar(u16(at)));
      if (!name.isEmpty()) return name;
    } else if (platform == 1 && macName.isEmpty()) {
      // PostScript names are printable ASCII in every encoding.
      macName = QString::fromLatin1(table.mid(start, length));
    }
  }
  return macName;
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

double systemFontSize() {
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
}

double defaultFontSize() {
  return std::ceil(systemFontSize());
}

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
    if (!QFontDatabase::hasFamily(family) || !QFontDatabase::styles(family).contains(style))
      return std::nullopt;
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
  const StoredFont stored = parseStringRepresentation(text);
  return namedFont(stored.name, stored.pointSize).value_or(systemFont(stored.pointSize));
}

StoredFont parseStringRepresentation(const std::optional<QString>& text) {
  StoredFont stored;
  QString sizeText;
  if (text) {
    const QStringList pieces = text->split(u'/');
    stored.name = pieces.first();
    sizeText = pieces.last();
  }
  stored.pointSize = basis::parseReal(sizeText).value_or(0);
  if (!(stored.pointSize > 1)) stored.pointSize = defaultFontSize();
  return stored;
}

std::optional<QFont> namedFont(const QString& name, double pointSize) {
  if (name.size() == 1) {
    for (const auto& entry : kWeights) {
      if (name[0] == entry.code) return systemFont(pointSize, entry.weight);
    }
  }
  return installedFont(name, pointSize);
}

QString postScriptName(const QFont& font) {
  return postScriptNameFromNameTable(QRawFont::fromFont(font).fontTable("name"));
}

FontTraits fontTraits(const QFont& font) {
  const QString family = font.family();
  const QString style = font.styleName();
  FontTraits traits;
  if (style.isEmpty()) {
    traits.weight = font.weight();
    traits.italic = font.style() != QFont::StyleNormal;
  } else {
    traits.weight = QFontDatabase::weight(family, style);
    traits.italic =
        QFontDatabase::italic(family, style) || style.contains(u"Oblique", Qt::CaseInsensitive);
  }
  traits.condensed = (font.stretch() > 0 && font.stretch() < QFont::Unstretched) ||
                     family.contains(u"Condensed", Qt::CaseInsensitive) ||
                     style.contains(u"Condensed", Qt::CaseInsensitive);
  traits.monospace = QFontDatabase::isFixedPitch(family, style);
  return traits;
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
  return (family.isEmpty() ? QStringLiteral("System") : family) + u' ' +
         wholeNumber(font.pointSizeF());
}

} // namespace zentact::fonts
