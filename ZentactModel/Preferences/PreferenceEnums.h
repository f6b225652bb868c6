#pragma once
// The enumerations that general preferences store as their raw numbers, shared by the
// model and the application. The raw values are the stored format: never renumber.

#include "Fundex/UserDefaults/UserDefaultEnum.h"
#include "ZentactModel/Entities/ContactMO.h"

#include <cstdint>

namespace zentact {

// Which centre view the contacts window shows.
enum class ViewControlSegmentType : std::int64_t { columnView = 0, listView = 1 };

// The maps application that map links open.
enum class OpenMapsChoiceType : std::int64_t { appleMaps = 0, googleMaps = 1 };

// Which theme each system appearance uses.
enum class AppAppearanceStyle : std::int64_t { followSystem = 0, dark = 1, light = 2 };

enum class InfoPhotoSize : std::int64_t {
  small = 0,
  medium = 1,
  large = 2,
  extraLarge = 3,
  none = 4
};

enum class InfoCardLayout : std::int64_t { sideBySide = 0, stacked = 1 };

enum class PhoneDisplayFormatStyle : std::uint64_t {
  original = 0,
  minimal = 1,
  international = 2,
  national = 3
};

// How the tag list sorts: by name, or the most used tags first.
enum class TagListSortChoice : std::int64_t { byName = 0, byFrequency = 1 };

// How the list view's name column sorts: "Last, First" or "First, Last".
enum class ListViewNameSortChoice : std::uint64_t { lastFirst = 0, firstLast = 1 };

template <>
struct UserDefaultEnumCases<TagListSortChoice> {
  static constexpr TagListSortChoice all[] = {TagListSortChoice::byName,
                                              TagListSortChoice::byFrequency};
};
template <>
struct UserDefaultEnumCases<ListViewNameSortChoice> {
  static constexpr ListViewNameSortChoice all[] = {ListViewNameSortChoice::lastFirst,
                                                   ListViewNameSortChoice::firstLast};
};
template <>
struct UserDefaultEnumCases<ViewControlSegmentType> {
  static constexpr ViewControlSegmentType all[] = {ViewControlSegmentType::columnView,
                                                   ViewControlSegmentType::listView};
};
template <>
struct UserDefaultEnumCases<OpenMapsChoiceType> {
  static constexpr OpenMapsChoiceType all[] = {OpenMapsChoiceType::appleMaps,
                                               OpenMapsChoiceType::googleMaps};
};
template <>
struct UserDefaultEnumCases<AppAppearanceStyle> {
  static constexpr AppAppearanceStyle all[] = {AppAppearanceStyle::followSystem,
                                               AppAppearanceStyle::dark, AppAppearanceStyle::light};
};
template <>
struct UserDefaultEnumCases<InfoPhotoSize> {
  static constexpr InfoPhotoSize all[] = {InfoPhotoSize::small, InfoPhotoSize::medium,
                                          InfoPhotoSize::large, InfoPhotoSize::extraLarge,
                                          InfoPhotoSize::none};
};
template <>
struct UserDefaultEnumCases<InfoCardLayout> {
  static constexpr InfoCardLayout all[] = {InfoCardLayout::sideBySide, InfoCardLayout::stacked};
};
template <>
struct UserDefaultEnumCases<NameOrderType> {
  static constexpr NameOrderType all[] = {NameOrderType::byDefault, NameOrderType::firstLast,
                                          NameOrderType::lastFirst};
};
template <>
struct UserDefaultEnumCases<PhoneDisplayFormatStyle> {
  static constexpr PhoneDisplayFormatStyle all[] = {
      PhoneDisplayFormatStyle::original, PhoneDisplayFormatStyle::minimal,
      PhoneDisplayFormatStyle::international, PhoneDisplayFormatStyle::national};
};

} // namespace zentact
