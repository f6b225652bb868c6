#include "ZentactModel/Shared/Utilities/ModelTypeString.h"

#include <array>

namespace zentact {

namespace {
const std::array<const char*, 17> kSharedNames = {"CommonData",
                                                  "CommonContainer",
                                                  "CommonChild",
                                                  "CommonGroup",
                                                  "SmartGroup",
                                                  "CalendarTimeBlockingRule",
                                                  "SyncableObject",
                                                  "SyncableContainer",
                                                  "SyncableChild",
                                                  "UnpublishedContainer",
                                                  "Notification",
                                                  "RemoteService",
                                                  "BonjourPublisher",
                                                  "FileAttachmentExtra",
                                                  "ServiceAutomation",
                                                  "RemoteObject",
                                                  "Label"};
const std::array<const char*, 8> kContactNames = {
    "BookGroup", "BookSmartGroup",         "Book",         "Contact",
    "FieldData", "ContactAttachmentExtra", "SyncableBook", "SyncableContact"};

template <class E, std::size_t N>
std::optional<E> fromName(const std::array<const char*, N>& names, const QString& text) {
  for (std::size_t i = 0; i < N; ++i)
    if (text == QLatin1String(names[i])) return static_cast<E>(i);
  return std::nullopt;
}
} // namespace

QString rawValue(SharedModelType type) {
  return QString::fromLatin1(kSharedNames[static_cast<std::size_t>(type)]);
}

QString rawValue(ContactModelType type) {
  return QString::fromLatin1(kContactNames[static_cast<std::size_t>(type)]);
}

std::optional<SharedModelType> sharedModelTypeFromRawValue(const QString& text) {
  return fromName<SharedModelType>(kSharedNames, text);
}

std::optional<ContactModelType> contactModelTypeFromRawValue(const QString& text) {
  return fromName<ContactModelType>(kContactNames, text);
}

} // namespace zentact
