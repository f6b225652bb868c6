#pragma once
// GoogleContactLabelsAPIError: the error of every People API label operation. The label
// operations never retry by themselves; the caller decides what to repeat at a later
// sync. Transport and cancellation errors pass through as they are.
//
// Thread-safety: a value type.

#include "basis/core/Error.h"

#include <QSet>
#include <QString>

#include <variant>

namespace zentact {

class GoogleContactLabelsAPIError : public basis::Exception {
public:
  struct InvalidRequest {
    QString message;
  };
  struct InvalidResponse {
    QString message;
  };
  struct ExpiredSyncToken {
    QString message;
  };
  struct Http {
    int status = 0;
    QSet<QString> reasons;
    QString body;
  };
  struct PersonRead {
    QString resourceName;
    int rpcCode = 0;
    QSet<QString> reasons;
    QString message;
  };
  struct PartialMembership {
    QSet<QString> notFound;
    QSet<QString> cannotRemoveLast;
  };
  struct MissingAuthorization {};
  struct MissingLiveMutationAuthority {};
  using Case = std::variant<InvalidRequest, InvalidResponse, ExpiredSyncToken, Http, PersonRead,
                            PartialMembership, MissingAuthorization, MissingLiveMutationAuthority>;

  explicit GoogleContactLabelsAPIError(Case value);

  static GoogleContactLabelsAPIError invalidRequest(QString message) {
    return GoogleContactLabelsAPIError(InvalidRequest{std::move(message)});
  }
  static GoogleContactLabelsAPIError invalidResponse(QString message) {
    return GoogleContactLabelsAPIError(InvalidResponse{std::move(message)});
  }

  const Case& value() const { return case_; }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&case_);
  }

  // The user-facing text (what message() holds as well).
  static QString describe(const Case& value);
  // A 403 answer, or a person read refused with permission denied, that names a missing
  // scope or permission.
  bool isGooglePermissionError() const;
  // The reasons of a 403 answer or a permission-denied person read; empty otherwise.
  QSet<QString> permissionReasons() const;

private:
  Case case_;
};

// The status shown while label changes wait for the next sync after a conflict.
QString googleLabelsConflictText();

} // namespace zentact
