#pragma once
// The user's mailbox settings, Graph custom time-zone definitions, and the profile
// e-mail collection (also the answer of the room lookup).

#include "ZentactModel/MicrosoftGraph/MSGraphDate.h"
#include "ZentactModel/MicrosoftGraph/MSGraphValues.h"

#include "basis/time/Clock.h"

namespace zentact {

struct MSGraphLanguage : GraphJsonValue<MSGraphLanguage, GraphCoderFamily::plain> {
  GraphText locale;
  GraphText displayName;
  static auto keys() {
    return std::make_tuple(graphKey("locale", &MSGraphLanguage::locale),
                           graphKey("displayName", &MSGraphLanguage::displayName));
  }
};

struct MSGraphAutomaticRepliesSetting
    : GraphJsonValue<MSGraphAutomaticRepliesSetting, GraphCoderFamily::plain> {
  GraphText status;
  GraphText externalAudience;
  GraphText internalReplyMessage;
  GraphText externalReplyMessage;
  std::optional<MSGraphScheduledDateTime> scheduledStartDateTime;
  std::optional<MSGraphScheduledDateTime> scheduledEndDateTime;
  static auto keys() {
    using S = MSGraphAutomaticRepliesSetting;
    return std::make_tuple(graphKey("status", &S::status),
                           graphKey("externalAudience", &S::externalAudience),
                           graphKey("internalReplyMessage", &S::internalReplyMessage),
                           graphKey("externalReplyMessage", &S::externalReplyMessage),
                           graphKey("scheduledStartDateTime", &S::scheduledStartDateTime),
                           graphKey("scheduledEndDateTime", &S::scheduledEndDateTime));
  }
};

struct MSGraphMailboxSettings : GraphJsonValue<MSGraphMailboxSettings, GraphCoderFamily::plain> {
  GraphText odataContext;
  GraphText archiveFolder;
  GraphText timeZone;
  GraphText delegateMeetingMessageDeliveryOptions;
  GraphText dateFormat;
  GraphText timeFormat;
  GraphText userPurpose;
  std::optional<MSGraphAutomaticRepliesSetting> automaticRepliesSetting;
  std::optional<MSGraphLanguage> language;
  // When the value was decoded (a restored value counts as fetched when restored).
  basis::Date fetchDate = basis::Clock::current().now();

  static auto keys() {
    using M = MSGraphMailboxSettings;
    return std::make_tuple(
        graphKey("@odata.context", &M::odataContext), graphKey("archiveFolder", &M::archiveFolder),
        graphKey("timeZone", &M::timeZone),
        graphKey("delegateMeetingMessageDeliveryOptions",
                 &M::delegateMeetingMessageDeliveryOptions),
        graphKey("dateFormat", &M::dateFormat), graphKey("timeFormat", &M::timeFormat),
        graphKey("userPurpose", &M::userPurpose),
        graphKey("automaticRepliesSetting", &M::automaticRepliesSetting),
        graphKey("language", &M::language));
  }
};

struct MSGraphOffset : GraphJsonValue<MSGraphOffset, GraphCoderFamily::plain> {
  std::optional<long long> daylightBias;
  GraphText time;
  std::optional<long long> dayOccurrence;
  GraphText dayOfWeek;
  std::optional<long long> month;
  std::optional<long long> year;
  static auto keys() {
    using O = MSGraphOffset;
    return std::make_tuple(graphKey("daylightBias", &O::daylightBias), graphKey("time", &O::time),
                           graphKey("dayOccurrence", &O::dayOccurrence),
                           graphKey("dayOfWeek", &O::dayOfWeek), graphKey("month", &O::month),
                           graphKey("year", &O::year));
  }
};

struct MSGraphTimeZone : GraphJsonValue<MSGraphTimeZone, GraphCoderFamily::plain> {
  GraphText name;
  GraphText odataType;
  std::optional<long long> bias;
  std::optional<MSGraphOffset> standardOffset;
  std::optional<MSGraphOffset> daylightOffset;
  static auto keys() {
    using Z = MSGraphTimeZone;
    return std::make_tuple(graphKey("name", &Z::name), graphKey("@odata.type", &Z::odataType),
                           graphKey("bias", &Z::bias),
                           graphKey("standardOffset", &Z::standardOffset),
                           graphKey("daylightOffset", &Z::daylightOffset));
  }
};

// --- Profile e-mail addresses -------------------------------------------------------

struct MSGraphApplication : GraphJsonValue<MSGraphApplication, GraphCoderFamily::plain> {
  GraphText displayName;
  GraphText id;
  static auto keys() {
    return std::make_tuple(graphKey("displayName", &MSGraphApplication::displayName),
                           graphKey("id", &MSGraphApplication::id));
  }
};

struct MSGraphDataSource : GraphJsonValue<MSGraphDataSource, GraphCoderFamily::plain> {
  std::optional<QStringList> type;
  static auto keys() { return std::make_tuple(graphKey("type", &MSGraphDataSource::type)); }
};

struct MSGraphItemEmail : GraphJsonValue<MSGraphItemEmail, GraphCoderFamily::plain> {
  GraphText address;
  GraphText displayName;
  GraphText type;
  GraphText allowedAudiences;
  std::optional<bool> isSearchable;
  GraphText id;
  std::optional<MSGraphIdentitySet> createdBy;
  // Date-time texts as Graph sends them.
  GraphText createdDateTime;
  std::optional<MSGraphIdentitySet> lastModifiedBy;
  GraphText lastModifiedDateTime;
  std::optional<MSGraphDataSource> source;
  static auto keys() {
    using I = MSGraphItemEmail;
    return std::make_tuple(
        graphKey("address", &I::address), graphKey("displayName", &I::displayName),
        graphKey("type", &I::type), graphKey("allowedAudiences", &I::allowedAudiences),
        graphKey("isSearchable", &I::isSearchable), graphKey("id", &I::id),
        graphKey("createdBy", &I::createdBy), graphKey("createdDateTime", &I::createdDateTime),
        graphKey("lastModifiedBy", &I::lastModifiedBy),
        graphKey("lastModifiedDateTime", &I::lastModifiedDateTime), graphKey("source", &I::source));
  }
};

// Its bookkeeping members travel in its own stored JSON: notSupported (false when
// missing), fetchDate (now when missing) and the login it was fetched for.
struct MSGraphEmailCollection
    : GraphJsonValue<MSGraphEmailCollection, GraphCoderFamily::dateAware> {
  GraphText odataContext;
  std::optional<std::vector<MSGraphItemEmail>> value;
  bool notSupported = false;
  basis::Date fetchDate = basis::Clock::current().now();
  GraphText authenticatedLogin;
};
void jsonDecode(const basis::JsonDecoder& in, MSGraphEmailCollection& collection);
void jsonEncode(basis::JsonEncoder& out, const MSGraphEmailCollection& collection);

} // namespace zentact
