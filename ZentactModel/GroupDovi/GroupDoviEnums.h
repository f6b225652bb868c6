#pragma once
// The small enumerations that the Group Dovi records keep as 16-bit raw values. fromRaw
// refuses any raw value not listed (the raw value is read as unsigned, so negative numbers
// never match); the lenient readers map an unrecognised stored value to the fallback that
// the history and the send runs rely on. Plain values, any thread.

#include "VantoCore/Mail/DoviClientRegistry.h"

#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace zentact {

enum class GroupDoviPlaceholderValueType : std::uint16_t {
  text = 0,
  date,
  time,
  dateTime,
  dateRange
};
enum class GroupDoviDispatchMode : std::uint16_t { openDrafts = 0, sendNow };
enum class GroupDoviDeliveryShape : std::uint16_t { personal = 0, sharedBcc, sharedTo, sharedCc };
// 0 and 1 are not valid: the stored value is the case position plus 2.
enum class GroupDoviRunStatus : std::uint16_t {
  dispatching = 2,
  completed,
  partiallyCompleted,
  failed,
  interrupted,
  cancelled
};
enum class GroupDoviRecipientStatus : std::uint16_t {
  ready = 0,
  draftOpened,
  sendHandedToMailer,
  failed,
  excluded,
  attempting,
  outcomeUnknown
};
enum class GroupDoviHandoffMethod : std::uint16_t { none = 0, appleScript, doviTo };
enum class GroupDoviExternalHandoffDisposition : std::uint16_t {
  accepted = 0,
  notAttempted,
  outcomeUnknown
};
enum class GroupDoviMissingValueBehavior : std::uint16_t {
  leaveBlank = 0,
  useFallback,
  skipContact
};

// The first and last raw value of each enumeration; every value between them is a case.
template <typename E>
struct GroupDoviRawRange;
#define ZENTACT_GROUP_DOVI_RAW_RANGE(E, First, Last) \
  template <>                                        \
  struct GroupDoviRawRange<E> {                      \
    static constexpr std::uint16_t kFirst = First;   \
    static constexpr std::uint16_t kLast = Last;     \
  };
ZENTACT_GROUP_DOVI_RAW_RANGE(GroupDoviPlaceholderValueType, 0, 4)
ZENTACT_GROUP_DOVI_RAW_RANGE(GroupDoviDispatchMode, 0, 1)
ZENTACT_GROUP_DOVI_RAW_RANGE(GroupDoviDeliveryShape, 0, 3)
ZENTACT_GROUP_DOVI_RAW_RANGE(GroupDoviRunStatus, 2, 7)
ZENTACT_GROUP_DOVI_RAW_RANGE(GroupDoviRecipientStatus, 0, 6)
ZENTACT_GROUP_DOVI_RAW_RANGE(GroupDoviHandoffMethod, 0, 2)
ZENTACT_GROUP_DOVI_RAW_RANGE(GroupDoviExternalHandoffDisposition, 0, 2)
ZENTACT_GROUP_DOVI_RAW_RANGE(GroupDoviMissingValueBehavior, 0, 2)
#undef ZENTACT_GROUP_DOVI_RAW_RANGE

template <typename E>
constexpr std::int16_t rawValue(E value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// Strict construction from a stored raw value; nothing for a value no case holds.
template <typename E>
std::optional<E> groupDoviFromRaw(qint64 raw) {
  if (raw < GroupDoviRawRange<E>::kFirst || raw > GroupDoviRawRange<E>::kLast) return std::nullopt;
  return static_cast<E>(static_cast<std::uint16_t>(raw));
}

// Lenient readers of stored values, as the history and the run records read them.
inline GroupDoviPlaceholderValueType readPlaceholderValueType(qint64 raw) {
  return groupDoviFromRaw<GroupDoviPlaceholderValueType>(raw).value_or(
      GroupDoviPlaceholderValueType::text);
}
inline GroupDoviRunStatus readRunStatus(qint64 raw) {
  return groupDoviFromRaw<GroupDoviRunStatus>(raw).value_or(GroupDoviRunStatus::failed);
}
inline GroupDoviDispatchMode readDispatchMode(qint64 raw) {
  return raw == 1 ? GroupDoviDispatchMode::sendNow : GroupDoviDispatchMode::openDrafts;
}
inline GroupDoviDeliveryShape readDeliveryShape(qint64 raw) {
  return groupDoviFromRaw<GroupDoviDeliveryShape>(raw).value_or(GroupDoviDeliveryShape::personal);
}
inline GroupDoviRecipientStatus readRecipientStatus(qint64 raw) {
  return groupDoviFromRaw<GroupDoviRecipientStatus>(raw).value_or(GroupDoviRecipientStatus::failed);
}
inline GroupDoviHandoffMethod readHandoffMethod(qint64 raw) {
  return groupDoviFromRaw<GroupDoviHandoffMethod>(raw).value_or(GroupDoviHandoffMethod::none);
}
// The stored number is read as a 16-bit integer; an absent or unknown value is nothing.
inline std::optional<GroupDoviExternalHandoffDisposition> readExternalDisposition(
    std::optional<qint64> raw) {
  if (!raw) return std::nullopt;
  return groupDoviFromRaw<GroupDoviExternalHandoffDisposition>(static_cast<std::int16_t>(*raw));
}

// The stored delivery shape of a shared batch, and back.
inline GroupDoviDeliveryShape deliveryShapeSharedIn(mail::DoridUdodeRecipientPlacement placement) {
  switch (placement) {
    case mail::DoridUdodeRecipientPlacement::to:
      return GroupDoviDeliveryShape::sharedTo;
    case mail::DoridUdodeRecipientPlacement::cc:
      return GroupDoviDeliveryShape::sharedCc;
    case mail::DoridUdodeRecipientPlacement::bcc:
      return GroupDoviDeliveryShape::sharedBcc;
  }
  return GroupDoviDeliveryShape::sharedBcc;
}
inline std::optional<mail::DoridUdodeRecipientPlacement> recipientPlacement(
    GroupDoviDeliveryShape shape) {
  switch (shape) {
    case GroupDoviDeliveryShape::personal:
      return std::nullopt;
    case GroupDoviDeliveryShape::sharedTo:
      return mail::DoridUdodeRecipientPlacement::to;
    case GroupDoviDeliveryShape::sharedCc:
      return mail::DoridUdodeRecipientPlacement::cc;
    case GroupDoviDeliveryShape::sharedBcc:
      return mail::DoridUdodeRecipientPlacement::bcc;
  }
  return std::nullopt;
}

} // namespace zentact
