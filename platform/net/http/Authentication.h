#pragma once
// Authentication challenges of a session: what the server offered, where, and how
// the session's delegate answers.
//
// A 401 (or a 407 from a proxy) carries one or more offers in its WWW-Authenticate
// (Proxy-Authenticate) fields; the session hands them to the delegate one at a time,
// in the order the server gave them. Server trust is a challenge too: the delegate
// sees the certificate chain and whether the system's store trusts it, and may
// refuse it or accept one certificate the user approved, by its SHA-256 digest.
// There is no answer that accepts any certificate.
//
// Thread-safety: value types.

#include "net/http/HTTPURLResponse.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace net {

enum class AuthScheme { Basic, Digest, NTLM, Negotiate, Bearer, ServerTrust, Other };

// The scheme name as written in WWW-Authenticate ("Basic", "Digest", ...).
QString authSchemeName(AuthScheme scheme);

// One offer of a WWW-Authenticate or Proxy-Authenticate field.
struct AuthenticationOffer {
  AuthScheme scheme = AuthScheme::Other;
  // As the server wrote it.
  QString schemeName;
  // Parameter names lowercase; quoted values unquoted. A token68 (NTLM, Negotiate)
  // sits under the empty name.
  QMap<QString, QString> parameters;

  std::optional<QString> realm() const;
  bool operator==(const AuthenticationOffer&) const = default;
};

// Every offer of these field values, in order; malformed parts are skipped.
QList<AuthenticationOffer> parseAuthenticateHeaders(const QList<QString>& fieldValues);

// The certificates a TLS server presented and the system's verdict on them.
struct ServerTrust {
  // DER, the server's own certificate first.
  QList<QByteArray> certificateChain;
  // True when the chain verifies against the system's store for this host name.
  bool trustedBySystem = false;
  // Why it did not verify (OpenSSL's text), empty when it did.
  QString evaluationError;

  // SHA-256 of the server's own certificate (what an approval pins).
  QByteArray leafCertificateSha256() const;
};

struct ProtectionSpace {
  QString host;
  int port = 0;
  // "http" or "https".
  QString protocol;
  std::optional<QString> realm;
  AuthScheme authenticationMethod = AuthScheme::Other;
  // The scheme as the server wrote it (tells the Other schemes apart); empty for server
  // trust.
  QString authenticationMethodName;
  // The offer's parameters (nonce, qop, ...); empty for server trust.
  QMap<QString, QString> parameters;
  bool isProxy = false;
  // Present for server-trust challenges.
  std::optional<ServerTrust> serverTrust;

  // Same place, realm and method (the key of credentials kept for a session).
  bool sameSpace(const ProtectionSpace& other) const;
};

enum class CredentialPersistence { None, ForSession };

class Credential {
public:
  // A user name and password (Basic, Digest, NTLM, Negotiate).
  static Credential user(QString user, QString password,
                         CredentialPersistence persistence = CredentialPersistence::None);
  // A bearer token.
  static Credential bearer(QString token);
  // Accepts exactly the server certificate with this SHA-256 digest (32 bytes).
  static Credential trustCertificate(QByteArray sha256);

  enum class Kind { UserPassword, Bearer, TrustedCertificate };
  Kind kind() const { return kind_; }
  const QString& user() const { return user_; }
  // The password, or the bearer token.
  const QString& secret() const { return secret_; }
  const QByteArray& certificateSha256() const { return certificate_; }
  CredentialPersistence persistence() const { return persistence_; }

private:
  Credential() = default;
  Kind kind_ = Kind::UserPassword;
  QString user_;
  QString secret_;
  QByteArray certificate_;
  CredentialPersistence persistence_ = CredentialPersistence::None;
};

enum class ChallengeDisposition {
  // Send again with the credential (or accept the pinned certificate).
  UseCredential,
  // 401/407: deliver the answer as an ordinary response (after trying a credential
  // kept for the session, if any); server trust: the system's verdict stands.
  PerformDefaultHandling,
  // The task fails: 401/407 with -1012 (user cancelled authentication), server
  // trust with -999 (cancelled).
  CancelAuthenticationChallenge,
  // 401/407: try the next offered scheme, else deliver the answer; server trust:
  // the certificate is refused.
  RejectProtectionSpace,
};

struct AuthenticationChallenge {
  ProtectionSpace protectionSpace;
  // How many credentials for this task already failed.
  int previousFailureCount = 0;
  // The 401/407 answer; none for server trust.
  std::optional<HTTPURLResponse> failureResponse;
  // A credential kept for the session for this protection space.
  std::optional<Credential> proposedCredential;
};

} // namespace net
