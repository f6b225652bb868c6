#include "ZentactModel/GoogleLabels/GoogleContactAuthorization.h"

#include "basis/bundle/Bundle.h"

#include <QSet>

namespace zentact {

std::optional<GoogleContactOAuthGrant> googleContactOAuthGrant(int rawValue) {
  if (rawValue < 0 || rawValue > 3) return std::nullopt;
  return static_cast<GoogleContactOAuthGrant>(rawValue);
}

QStringList GoogleContactAuthorization::scopes(bool forLabels,
                                               const GooglePeopleSettings& settings) {
  QStringList list{settings.cardDAVScope};
  if (forLabels) list.append(settings.contactsScope);
  return list;
}

GoogleContactOAuthGrant GoogleContactAuthorization::grant(
    const GoogleOAuthAuthorization* authorization, const GooglePeopleSettings& settings) {
  if (!authorization || !authorization->authState) return GoogleContactOAuthGrant::undetermined;
  const GoogleOAuthAuthorizationState& state = *authorization->authState;
  std::optional<QString> text;
  if (state.lastTokenResponse) text = state.lastTokenResponse->scope;
  if (!text && state.lastAuthorizationResponse) text = state.lastAuthorizationResponse->scope;
  if (!text) return GoogleContactOAuthGrant::undetermined;
  const QStringList pieces = text->split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QSet<QString> granted(pieces.begin(), pieces.end());
  if (!granted.contains(settings.cardDAVScope)) return GoogleContactOAuthGrant::missingCardDAV;
  return granted.contains(settings.contactsScope) ? GoogleContactOAuthGrant::cardDAVAndContacts
                                                  : GoogleContactOAuthGrant::cardDAVOnly;
}

basis::Error GoogleContactAuthorization::missingCardDAVError() {
  // Translator comment: The Google OAuth response omitted required address-book access.
  const QString text = basis::Bundle::main().localizedString(
      QStringLiteral("Google didn\u2019t grant access to sync contacts. Sign in again and allow "
                     "access to your contacts."),
      QString(), QStringLiteral("Alert"));
  return basis::Error::withDescription(kErrorDomain, kMissingCardDAVCode, text);
}

} // namespace zentact
