#include "ZentactModel/MicrosoftGraph/MSGraphContainers.h"

#include <array>

namespace zentact {

bool MSGraphContainerType::isGroupedContainer() const {
  const GraphText& groupID = groupContainerID();
  return groupID && !groupID->isEmpty();
}

namespace {
MSGraphEmailAddress ownerAddress(const QString& address, std::optional<QString> name) {
  MSGraphEmailAddress owner;
  owner.address = address;
  owner.name = std::move(name);
  return owner;
}
} // namespace

MSGraphAddressBook MSGraphAddressBook::withID(const QString& id, const GraphText& title,
                                              const GraphText&, const GraphText&, const GraphText&,
                                              const GraphText& otherOwnerEmail) {
  MSGraphAddressBook book;
  book.id = id;
  book.displayName = title;
  if (otherOwnerEmail) book.otherUserAddress = ownerAddress(*otherOwnerEmail, std::nullopt);
  return book;
}

MSGraphCalendar MSGraphCalendar::withID(const QString& id, const GraphText& title,
                                        const GraphText& changeKey, const GraphText& hexCode,
                                        const GraphText& groupID,
                                        const GraphText& otherOwnerEmail) {
  MSGraphCalendar calendar;
  calendar.id = id;
  calendar.name = title;
  calendar.changeKey = changeKey;
  calendar.hexColorText = hexCode;
  calendar.setGroupContainerID(groupID);
  if (otherOwnerEmail) calendar.otherUserAddress = ownerAddress(*otherOwnerEmail, QString());
  return calendar;
}

std::optional<MSGraphColor> MSGraphCalendar::getColor() const {
  if (!hexColorText || hexColorText->isEmpty()) return std::nullopt;
  const std::optional<ColorHex::RGBA> rgba = ColorHex::parse(*hexColorText);
  if (!rgba) return std::nullopt;
  return MSGraphColor{rgba->red, rgba->green, rgba->blue};
}

MSGraphTaskList MSGraphTaskList::withID(const QString& id, const GraphText& title,
                                        const GraphText& changeKey, const GraphText&,
                                        const GraphText&, const GraphText&) {
  MSGraphTaskList list;
  list.id = id;
  list.odataEtag = changeKey;
  list.displayName = title;
  return list;
}

std::optional<QString> MSGraphTaskList::containerTitle() const {
  return displayName.value_or(QStringLiteral("Untitled"));
}

// --- Categories ---------------------------------------------------------------------

namespace {

struct OutlookPreset {
  const char* preset;
  const char* name;
  std::uint32_t rgb;
};

// The colours are Outlook's own and not derived from the names ("Brown" is a yellow).
constexpr std::array<OutlookPreset, 25> kOutlookPresets{{
    {"preset0", "Red", 0xD6252E},
    {"preset1", "Orange", 0xF06C15},
    {"preset2", "Brown", 0xFFCA4C},
    {"preset3", "Yellow", 0xFFFE3D},
    {"preset4", "Green", 0x4AB63F},
    {"preset5", "Teal", 0x40BD95},
    {"preset6", "Olive", 0x859A52},
    {"preset7", "Blue", 0x3267B8},
    {"preset8", "Purple", 0x613DB4},
    {"preset9", "Cranberry", 0xA34E78},
    {"preset10", "Steel", 0xC4CCDD},
    {"preset11", "DarkSteel", 0x8C9CBD},
    {"preset12", "Gray", 0xC4C4C4},
    {"preset13", "DarkGray", 0xA5A5A5},
    {"preset14", "Black", 0x1C1C1C},
    {"preset15", "DarkRed", 0xAF1E25},
    {"preset16", "DarkOrange", 0xB14F0D},
    {"preset17", "DarkBrown", 0xAB7B05},
    {"preset18", "DarkYellow", 0x999400},
    {"preset19", "DarkGreen", 0x35792B},
    {"preset20", "DarkTeal", 0x2E7D64},
    {"preset21", "DarkOlive", 0x5F6C3A},
    {"preset22", "DarkBlue", 0x2A5191},
    {"preset23", "DarkPurple", 0x50328F},
    {"preset24", "DarkCranberry", 0x82375F},
}};

} // namespace

const QMap<QString, QString>& MSGraphCategory::outlookColorMapping() {
  static const QMap<QString, QString> kMapping = [] {
    QMap<QString, QString> mapping{{QStringLiteral("none"), QStringLiteral("No color mapped")}};
    for (const auto& preset : kOutlookPresets)
      mapping.insert(QString::fromLatin1(preset.preset), QString::fromLatin1(preset.name));
    return mapping;
  }();
  return kMapping;
}

std::optional<std::uint32_t> MSGraphCategory::toDXLColorRGB() const {
  if (!color) return std::nullopt;
  for (const auto& preset : kOutlookPresets)
    if (*color == QLatin1String(preset.preset)) return preset.rgb;
  return std::nullopt;
}

std::optional<MSGraphColor> MSGraphCategory::toDXLColor() const {
  const std::optional<std::uint32_t> rgb = toDXLColorRGB();
  if (!rgb) return std::nullopt;
  return MSGraphColor{static_cast<std::uint8_t>((*rgb >> 16) & 0xFF),
                      static_cast<std::uint8_t>((*rgb >> 8) & 0xFF),
                      static_cast<std::uint8_t>(*rgb & 0xFF)};
}

} // namespace zentact
