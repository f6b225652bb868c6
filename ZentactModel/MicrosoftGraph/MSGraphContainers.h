#pragma once
// Graph containers (contact folders, calendars, task lists) and their pages, calendar
// groups, Microsoft 365 groups, and the category master list.
//
// Colours leave these records in their stored forms: components parsed from hex text,
// or a packed 0xRRGGBB integer; no colour class is involved.

#include "ZentactModel/MicrosoftGraph/MSGraphValues.h"

#include "Hexhue/ColorHex.h"

#include <QMap>

#include <cstdint>

namespace zentact {

// An opaque colour as red, green and blue bytes.
struct MSGraphColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const MSGraphColor&) const = default;
};

// What the request client and the sync read of every container alike. The factories
// (fromData and the withID constructor) are static members of each container type.
class MSGraphContainerType {
public:
  virtual ~MSGraphContainerType() = default;
  virtual std::optional<QString> containerTitle() const = 0;
  virtual QString identifier() const = 0;
  // The group that holds the container: local, never coded.
  const std::optional<QString>& groupContainerName() const { return groupContainerName_; }
  void setGroupContainerName(std::optional<QString> name) { groupContainerName_ = std::move(name); }
  const std::optional<QString>& groupContainerID() const { return groupContainerID_; }
  void setGroupContainerID(std::optional<QString> id) { groupContainerID_ = std::move(id); }
  // True when the group identifier is a text that is not empty.
  bool isGroupedContainer() const;
  virtual std::optional<QString> eTagKey() const = 0;
  virtual std::optional<MSGraphEmailAddress> otherUser() const = 0;
  virtual std::optional<QString> hexColor() const = 0;
  virtual std::optional<MSGraphColor> getColor() const = 0;

protected:
  std::optional<QString> groupContainerName_;
  std::optional<QString> groupContainerID_;
};

// The factories every container type offers besides the interface: from JSON bytes, and
// from an identifier and five optional texts (title, change key, hex colour, group
// identifier, other owner's address).
template <typename C>
concept MSGraphContainer = std::derived_from<C, MSGraphContainerType> &&
    requires(QByteArrayView data, GraphText text) {
  { C::fromData(data) } -> std::same_as<C>;
  { C::withID(QString(), text, text, text, text, text) } -> std::same_as<C>;
};

// --- Contact folders ----------------------------------------------------------------

struct MSGraphAddressBook : GraphJsonValue<MSGraphAddressBook, GraphCoderFamily::dateAware>,
                            MSGraphContainerType {
  GraphText odataContext;
  GraphText id;
  GraphText displayName;
  GraphText parentFolderId;
  GraphText wellKnownName;
  std::optional<std::vector<MSGraphExtendedProperty>> singleValueExtendedProperties;
  // Local fields.
  std::optional<MSGraphEmailAddress> otherUserAddress;
  GraphText localHexColor;

  MSGraphAddressBook() = default;
  // The change key, colour and group are accepted and not kept.
  static MSGraphAddressBook withID(const QString& id, const GraphText& title,
                                   const GraphText& changeKey, const GraphText& hexCode,
                                   const GraphText& groupID, const GraphText& otherOwnerEmail);

  std::optional<QString> containerTitle() const override { return displayName; }
  QString identifier() const override { return graphIdentifier(id); }
  std::optional<QString> eTagKey() const override { return std::nullopt; }
  std::optional<MSGraphEmailAddress> otherUser() const override { return otherUserAddress; }
  std::optional<QString> hexColor() const override { return localHexColor; }
  std::optional<MSGraphColor> getColor() const override { return std::nullopt; }

  static auto keys() {
    using B = MSGraphAddressBook;
    return std::make_tuple(
        graphKey("@odata.context", &B::odataContext), graphKey("id", &B::id),
        graphKey("displayName", &B::displayName), graphKey("parentFolderId", &B::parentFolderId),
        graphKey("wellKnownName", &B::wellKnownName),
        graphKey("singleValueExtendedProperties", &B::singleValueExtendedProperties));
  }
};

struct MSGraphAddressBookCollection
    : GraphJsonValue<MSGraphAddressBookCollection, GraphCoderFamily::plain> {
  GraphText odataContext;
  GraphText odataNextLink;
  std::optional<std::vector<MSGraphAddressBook>> value;
  static auto keys() {
    using C = MSGraphAddressBookCollection;
    return std::make_tuple(graphKey("@odata.context", &C::odataContext),
                           graphKey("@odata.nextLink", &C::odataNextLink),
                           graphKey("value", &C::value));
  }
};

// --- Calendars ----------------------------------------------------------------------

struct MSGraphCalendar : GraphJsonValue<MSGraphCalendar, GraphCoderFamily::dateAware>,
                         MSGraphContainerType {
  GraphText odataContext;
  GraphText id;
  GraphText changeKey;
  GraphText name;
  GraphText hexColorText;
  GraphText color;
  std::optional<bool> isShared;
  std::optional<bool> isSharedWithMe;
  std::optional<bool> canShare;
  std::optional<bool> canViewPrivateItems;
  std::optional<bool> canEdit;
  std::optional<QStringList> allowedOnlineMeetingProviders;
  GraphText defaultOnlineMeetingProvider;
  std::optional<bool> isDefaultCalendar;
  std::optional<bool> isTallyingResponses;
  std::optional<bool> isRemovable;
  std::optional<MSGraphEmailAddress> owner;
  std::optional<MSGraphRemoved> removed;
  // Local fields.
  std::optional<MSGraphEmailAddress> otherUserAddress;

  MSGraphCalendar() = default;
  static MSGraphCalendar withID(const QString& id, const GraphText& title,
                                const GraphText& changeKey, const GraphText& hexCode,
                                const GraphText& groupID, const GraphText& otherOwnerEmail);

  std::optional<QString> containerTitle() const override { return name; }
  QString identifier() const override { return graphIdentifier(id); }
  std::optional<QString> eTagKey() const override { return changeKey; }
  std::optional<MSGraphEmailAddress> otherUser() const override { return otherUserAddress; }
  std::optional<QString> hexColor() const override { return hexColorText; }
  // hexColor read with its alpha dropped; none for empty or unreadable text and for a
  // zero alpha.
  std::optional<MSGraphColor> getColor() const override;
  // A calendar grants no shared access and the store's access value 0.
  MSGraphSharedUserAccessType resolvedSharedAccessType() const {
    return MSGraphSharedUserAccessType::none;
  }
  std::uint64_t effectiveAccessType() const { return 0; }

  static auto keys() {
    using C = MSGraphCalendar;
    return std::make_tuple(
        graphKey("@odata.context", &C::odataContext), graphKey("id", &C::id),
        graphKey("name", &C::name), graphKey("color", &C::color),
        graphKey("hexColor", &C::hexColorText),
        graphKey("isDefaultCalendar", &C::isDefaultCalendar), graphKey("changeKey", &C::changeKey),
        graphKey("canShare", &C::canShare),
        graphKey("canViewPrivateItems", &C::canViewPrivateItems), graphKey("canEdit", &C::canEdit),
        graphKey("isShared", &C::isShared), graphKey("isSharedWithMe", &C::isSharedWithMe),
        graphKey("allowedOnlineMeetingProviders", &C::allowedOnlineMeetingProviders),
        graphKey("defaultOnlineMeetingProvider", &C::defaultOnlineMeetingProvider),
        graphKey("isTallyingResponses", &C::isTallyingResponses),
        graphKey("isRemovable", &C::isRemovable), graphKey("owner", &C::owner),
        graphKey("@removed", &C::removed));
  }
};

struct MSGraphCalendarCollection
    : GraphJsonValue<MSGraphCalendarCollection, GraphCoderFamily::dateAware> {
  GraphText odataContext;
  GraphText odataNextLink;
  GraphText odataDeltaLink;
  std::optional<std::vector<MSGraphCalendar>> value;
  static auto keys() {
    using C = MSGraphCalendarCollection;
    return std::make_tuple(graphKey("@odata.context", &C::odataContext),
                           graphKey("@odata.nextLink", &C::odataNextLink),
                           graphKey("@odata.deltaLink", &C::odataDeltaLink),
                           graphKey("value", &C::value));
  }
};

struct MSGraphCalendarGroup : GraphJsonValue<MSGraphCalendarGroup, GraphCoderFamily::dateAware> {
  GraphText id;
  GraphText name;
  GraphText changeKey;
  GraphText classId;
  GraphText odataContext;

  QString identifier() const { return graphIdentifier(id); }
  const GraphText& title() const { return name; }
  const GraphText& eTagKey() const { return changeKey; }

  static auto keys() {
    using G = MSGraphCalendarGroup;
    return std::make_tuple(graphKey("id", &G::id), graphKey("name", &G::name),
                           graphKey("changeKey", &G::changeKey), graphKey("classId", &G::classId),
                           graphKey("@odata.context", &G::odataContext));
  }
};

struct MSGraphCalendarGroupCollection
    : GraphJsonValue<MSGraphCalendarGroupCollection, GraphCoderFamily::plain> {
  GraphText odataContext;
  std::optional<std::vector<MSGraphCalendarGroup>> value;
  static auto keys() {
    return std::make_tuple(
        graphKey("@odata.context", &MSGraphCalendarGroupCollection::odataContext),
        graphKey("value", &MSGraphCalendarGroupCollection::value));
  }
};

// The owner of a shared container; never changes once made.
class MSGraphCalendarOwner {
public:
  MSGraphCalendarOwner(QString ownerEmail, std::optional<QString> ownerName)
      : ownerEmail_(std::move(ownerEmail)), ownerName_(std::move(ownerName)) {}
  const QString& ownerEmail() const { return ownerEmail_; }
  const std::optional<QString>& ownerName() const { return ownerName_; }

private:
  const QString ownerEmail_;
  const std::optional<QString> ownerName_;
};

// --- Task lists and groups ----------------------------------------------------------

struct MSGraphTaskList : GraphJsonValue<MSGraphTaskList, GraphCoderFamily::plain>,
                         MSGraphContainerType {
  GraphText id;
  GraphText odataEtag;
  GraphText displayName;
  std::optional<bool> isOwner;
  std::optional<bool> isShared;
  GraphText wellknownListName;
  std::optional<MSGraphRemoved> removed;
  // Local fields.

  MSGraphTaskList() = default;
  // Keeps the id, the change key and the title; the rest is accepted and not kept.
  static MSGraphTaskList withID(const QString& id, const GraphText& title,
                                const GraphText& changeKey, const GraphText& hexCode,
                                const GraphText& groupID, const GraphText& otherOwnerEmail);

  // The display name, or "Untitled" without one.
  std::optional<QString> containerTitle() const override;
  QString identifier() const override { return graphIdentifier(id); }
  std::optional<QString> eTagKey() const override { return odataEtag; }
  std::optional<MSGraphEmailAddress> otherUser() const override { return std::nullopt; }
  std::optional<QString> hexColor() const override { return std::nullopt; }
  std::optional<MSGraphColor> getColor() const override { return std::nullopt; }
  // A task list grants no shared access and the store's access value 0.
  MSGraphSharedUserAccessType resolvedSharedAccessType() const {
    return MSGraphSharedUserAccessType::none;
  }
  std::uint64_t effectiveAccessType() const { return 0; }

  static auto keys() {
    using T = MSGraphTaskList;
    return std::make_tuple(graphKey("@odata.etag", &T::odataEtag),
                           graphKey("displayName", &T::displayName),
                           graphKey("isOwner", &T::isOwner), graphKey("isShared", &T::isShared),
                           graphKey("wellknownListName", &T::wellknownListName),
                           graphKey("id", &T::id), graphKey("@removed", &T::removed));
  }
};

struct MSGraphTaskListCollection
    : GraphJsonValue<MSGraphTaskListCollection, GraphCoderFamily::plain> {
  GraphText odataContext;
  GraphText odataNextLink;
  GraphText odataDeltaLink;
  GraphText microsoftGraphTips;
  std::optional<std::vector<MSGraphTaskList>> value;
  static auto keys() {
    using C = MSGraphTaskListCollection;
    return std::make_tuple(graphKey("@odata.context", &C::odataContext),
                           graphKey("@odata.nextLink", &C::odataNextLink),
                           graphKey("@odata.deltaLink", &C::odataDeltaLink),
                           graphKey("@microsoft.graph.tips", &C::microsoftGraphTips),
                           graphKey("value", &C::value));
  }
};

struct MSGraphGroup : GraphJsonValue<MSGraphGroup, GraphCoderFamily::plain> {
  QString id;
  QString displayName;
  GraphText description;
  GraphText accessType;
  static auto keys() {
    return std::make_tuple(graphKey("id", &MSGraphGroup::id),
                           graphKey("displayName", &MSGraphGroup::displayName),
                           graphKey("description", &MSGraphGroup::description),
                           graphKey("accessType", &MSGraphGroup::accessType));
  }
};

struct MSGraphGroupCollection : GraphJsonValue<MSGraphGroupCollection, GraphCoderFamily::plain> {
  GraphText odataContext;
  std::optional<std::vector<MSGraphGroup>> value;
  static auto keys() {
    return std::make_tuple(graphKey("@odata.context", &MSGraphGroupCollection::odataContext),
                           graphKey("value", &MSGraphGroupCollection::value));
  }
};

// --- Categories ---------------------------------------------------------------------

struct MSGraphCategory : GraphJsonValue<MSGraphCategory, GraphCoderFamily::plain> {
  GraphText id;
  GraphText displayName;
  GraphText color;

  // The preset's colour as packed 0xRRGGBB; none for "none" and for any text that is
  // not one of the 25 presets.
  std::optional<std::uint32_t> toDXLColorRGB() const;
  // The same colour in components.
  std::optional<MSGraphColor> toDXLColor() const;
  // Preset text to colour name, "none" included.
  static const QMap<QString, QString>& outlookColorMapping();

  bool operator==(const MSGraphCategory&) const = default;

  static auto keys() {
    return std::make_tuple(graphKey("id", &MSGraphCategory::id),
                           graphKey("displayName", &MSGraphCategory::displayName),
                           graphKey("color", &MSGraphCategory::color));
  }
};

struct MSGraphCategoryCollection
    : GraphJsonValue<MSGraphCategoryCollection, GraphCoderFamily::plain> {
  GraphText odataContext;
  std::optional<std::vector<MSGraphCategory>> value;
  // Set by the request client when it fetched the list; kept in the stored JSON.
  std::optional<basis::Date> fetchDate;
  static auto keys() {
    using C = MSGraphCategoryCollection;
    return std::make_tuple(graphKey("@odata.context", &C::odataContext),
                           graphKey("value", &C::value), graphKey("fetchDate", &C::fetchDate));
  }
};

static_assert(MSGraphContainer<MSGraphAddressBook>);
static_assert(MSGraphContainer<MSGraphCalendar>);
static_assert(MSGraphContainer<MSGraphTaskList>);

} // namespace zentact
