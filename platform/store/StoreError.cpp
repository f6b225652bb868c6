#include "store/StoreError.h"

#include "basis/values/Value.h"

namespace store {

long long errorCode(StoreErrorCondition condition) {
  switch (condition) {
    case StoreErrorCondition::ObjectVanished:
      return 133000;
    case StoreErrorCondition::MergeConflict:
      return 133020;
    case StoreErrorCondition::ValidationFailed:
      return 1550;
    case StoreErrorCondition::ValidationMultiple:
      return 1560;
    case StoreErrorCondition::ValidationMissingMandatory:
      return 1570;
    case StoreErrorCondition::ValidationDeniedDelete:
      return 1600;
    case StoreErrorCondition::SaveFailed:
      return 134030;
    case StoreErrorCondition::OperationFailed:
      return 134070;
    case StoreErrorCondition::IncompatibleModel:
      return 134100;
    case StoreErrorCondition::HistoryTokenExpired:
      return 134301;
    case StoreErrorCondition::Busy:
      return 132001;
    case StoreErrorCondition::Corrupt:
      return 259;
  }
  return 134070;
}

basis::Error makeError(StoreErrorCondition condition, const QString& description) {
  return basis::Error::withDescription(QString::fromLatin1(kCocoaErrorDomain), errorCode(condition),
                                       description);
}

basis::Error makeSqliteError(int extendedCode, const QString& description,
                             StoreErrorCondition fallback) {
  const int primary = extendedCode & 0xff;
  StoreErrorCondition condition = fallback;
  if (primary == 5 || primary == 6) {
    condition = StoreErrorCondition::Busy;
  } else if (primary == 11 || primary == 26) {
    condition = StoreErrorCondition::Corrupt;
  }
  basis::Error error = makeError(condition, description);
  error.userInfo().insert(QString::fromLatin1(kSQLiteErrorKey), basis::Value(primary));
  error.userInfo().insert(QString::fromLatin1(kSQLiteExtendedCodeKey), basis::Value(extendedCode));
  basis::Error underlying =
      basis::Error::withDescription(QString::fromLatin1(kSQLiteErrorKey), primary, description);
  error.userInfo().insert(QString::fromLatin1(basis::kUnderlyingErrorKey), errorValue(underlying));
  return error;
}

basis::Value errorValue(const basis::Error& error) {
  basis::Value::Dictionary d;
  d.insert(QStringLiteral("domain"), error.domain());
  d.insert(QStringLiteral("code"), basis::Value(error.code()));
  d.insert(QStringLiteral("userInfo"), error.userInfo());
  return basis::Value(std::move(d));
}

} // namespace store
