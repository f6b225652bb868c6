#include "ContactsMCPHTTP/ZentactAutomationSupportDiagnostics.h"

#include "ZentactModel/Store/DBController.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/time/ISO8601DateFormatter.h"

namespace zentact {

namespace {

const QString kLastRequestKey = QStringLiteral("ClaudeMCPLastObservedRequestDate");

std::shared_ptr<basis::UserDefaults> groupDefaults() {
  if (auto suite = basis::UserDefaults::suite(kGroupContainerIdentifier)) return suite;
  return basis::UserDefaults::standard();
}

} // namespace

void ZentactAutomationSupportDiagnostics::recordRequestSeen() {
  groupDefaults()->set(kLastRequestKey, basis::Value(basis::Date::now()));
}

QString ZentactAutomationSupportDiagnostics::mcpSummary() {
  const basis::Value value = groupDefaults()->objectForKey(kLastRequestKey);
  if (!value.isDate()) return QStringLiteral("No");
  const auto date = value.toDate();
  return QStringLiteral("Yes (Last request: ") +
         basis::ISO8601DateFormatter::string(*date, basis::TimeZone::gmt(),
                                             basis::ISO8601DateFormatter::withInternetDateTime) +
         QStringLiteral(")");
}

} // namespace zentact
