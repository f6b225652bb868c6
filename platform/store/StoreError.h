#pragma once
// The store's errors, made from one table of conditions: every failure the store
// reports is a basis::Error in the Cocoa domain with the code the callers test for,
// and, when SQLite was involved, the extended result code under "NSSQLiteErrorDomain".
//
//   condition                     code     meaning
//   ObjectVanished                133000   the object's row is gone
//   MergeConflict                 133020   a save met newer rows under the error policy
//   ValidationFailed              1550     one object or value failed validation
//   ValidationMultiple            1560     several validation errors (in NSDetailedErrors)
//   ValidationMissingMandatory    1570     a required value is missing
//   ValidationDeniedDelete        1600     a deny rule kept an object from being deleted
//   SaveFailed                    134030   the save failed in SQLite
//   OperationFailed               134070   another store operation failed in SQLite
//   IncompatibleModel             134100   the store was made with another model version
//   HistoryTokenExpired           134301   a history token that is garbage or expired
//   Busy                          132001   the store is held by another connection (passing)
//   Corrupt                       259      SQLite 11 or 26: the file is no sound database
//
// Pure functions, any thread.

#include "basis/core/Error.h"

#include <QString>

namespace store {

inline constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* kSQLiteErrorKey = "NSSQLiteErrorDomain";
inline constexpr const char* kSQLiteExtendedCodeKey = "NSSQLiteExtendedResultCode";
inline constexpr const char* kAffectedObjectKey = "NSAffectedObjectsErrorKey";
inline constexpr const char* kConflictListKey = "conflictList";
inline constexpr const char* kValidationKeyKey = "NSValidationErrorKey";

enum class StoreErrorCondition {
  ObjectVanished,
  MergeConflict,
  ValidationFailed,
  ValidationMultiple,
  ValidationMissingMandatory,
  ValidationDeniedDelete,
  SaveFailed,
  OperationFailed,
  IncompatibleModel,
  HistoryTokenExpired,
  Busy,
  Corrupt,
};

long long errorCode(StoreErrorCondition condition);

// An error for the condition with a description.
basis::Error makeError(StoreErrorCondition condition, const QString& description);

// An error for a failed SQLite call. The primary result code (the low byte of the
// extended one) decides the condition: 5 (busy) and 6 (locked) give Busy, 11 (corrupt)
// and 26 (not a database) give Corrupt, anything else `fallback`. The user info holds
// the primary code under "NSSQLiteErrorDomain" (so callers compare it whole with 5, 11
// or 26), the extended code under "NSSQLiteExtendedResultCode", and an underlying
// error of the domain "NSSQLiteErrorDomain" with the primary code.
basis::Error makeSqliteError(int extendedCode, const QString& description,
                             StoreErrorCondition fallback);

// An error as a Value, for the user info of another error (under NSUnderlyingError or in
// NSDetailedErrors): { "domain", "code", "userInfo" }.
basis::Value errorValue(const basis::Error& error);

// The exception the store throws from code that cannot return an Error (faults fired by
// a key read, fetch results built on demand).
using StoreException = basis::ErrorException;

} // namespace store
