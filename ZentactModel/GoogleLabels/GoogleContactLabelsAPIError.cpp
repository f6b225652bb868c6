#include "ZentactModel/GoogleLabels/GoogleContactLabelsAPIError.h"

#include "basis/bundle/Bundle.h"

#include <QStringList>

#include <algorithm>

namespace zentact {

namespace {

constexpr int kConflictStatus = 409;
constexpr int kForbiddenStatus = 403;
constexpr int kRpcAborted = 10;
constexpr int kRpcPermissionDenied = 7;

QString quotedSortedList(const QSet<QString>& names) {
  QStringList sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end());
  for (QString& name : sorted) name = QLatin1Char('"') + name + QLatin1Char('"');
  return QLatin1Char('[') + sorted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QString googleLabelsConflictText() {
  // Translator comment: Account status while Google Contacts label changes are waiting
  // for the next sync.
  return basis::Bundle::main().localizedString(QStringLiteral(
      "Google Contacts couldn\u2019t sync all your labels. Zentact will try again automatically."));
}

GoogleContactLabelsAPIError::GoogleContactLabelsAPIError(Case value)
    : basis::Exception(describe(value)), case_(std::move(value)) {}

QString GoogleContactLabelsAPIError::describe(const Case& value) {
  if (const auto* e = std::get_if<InvalidRequest>(&value)) return e->message;
  if (const auto* e = std::get_if<InvalidResponse>(&value)) return e->message;
  if (const auto* e = std::get_if<ExpiredSyncToken>(&value)) return e->message;
  if (const auto* e = std::get_if<Http>(&value)) {
    if (e->status == kConflictStatus) return googleLabelsConflictText();
    return QStringLiteral("Google Contacts returned HTTP ") + QString::number(e->status) +
           QStringLiteral(". ") + e->body;
  }
  if (const auto* e = std::get_if<PersonRead>(&value)) {
    if (e->rpcCode == kRpcAborted) return googleLabelsConflictText();
    return QStringLiteral("Google could not verify ") + e->resourceName +
           QStringLiteral(". code=") + QString::number(e->rpcCode) + QStringLiteral(" message=") +
           e->message;
  }
  if (const auto* e = std::get_if<PartialMembership>(&value)) {
    return QStringLiteral("Google rejected contact group memberships. notFound=") +
           quotedSortedList(e->notFound) + QStringLiteral(" cannotRemoveLastGroup=") +
           quotedSortedList(e->cannotRemoveLast);
  }
  if (std::holds_alternative<MissingAuthorization>(value)) {
    return QStringLiteral("Google Contacts labels require an authorized account.");
  }
  return QStringLiteral("The live test did not authorize Google label changes.");
}

QSet<QString> GoogleContactLabelsAPIError::permissionReasons() const {
  if (const auto* e = as<Http>(); e && e->status == kForbiddenStatus) return e->reasons;
  if (const auto* e = as<PersonRead>(); e && e->rpcCode == kRpcPermissionDenied) return e->reasons;
  return {};
}

bool GoogleContactLabelsAPIError::isGooglePermissionError() const {
  const QSet<QString> reasons = permissionReasons();
  return reasons.contains(QStringLiteral("ACCESS_TOKEN_SCOPE_INSUFFICIENT")) ||
         reasons.contains(QStringLiteral("insufficientPermissions"));
}

} // namespace zentact
