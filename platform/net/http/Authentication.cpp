#include "net/http/Authentication.h"

#include "basis/data/Digest.h"

namespace net {

QString authSchemeName(AuthScheme scheme) {
  switch (scheme) {
    case AuthScheme::Basic:
      return QStringLiteral("Basic");
    case AuthScheme::Digest:
      return QStringLiteral("Digest");
    case AuthScheme::NTLM:
      return QStringLiteral("NTLM");
    case AuthScheme::Negotiate:
      return QStringLiteral("Negotiate");
    case AuthScheme::Bearer:
      return QStringLiteral("Bearer");
    case AuthScheme::ServerTrust:
      return QStringLiteral("ServerTrust");
    case AuthScheme::Other:
      break;
  }
  return QStringLiteral("Other");
}

std::optional<QString> AuthenticationOffer::realm() const {
  const auto it = parameters.constFind(QStringLiteral("realm"));
  if (it == parameters.constEnd()) return std::nullopt;
  return *it;
}

namespace {

AuthScheme schemeFromName(const QString& name) {
  for (AuthScheme s : {AuthScheme::Basic, AuthScheme::Digest, AuthScheme::NTLM,
                       AuthScheme::Negotiate, AuthScheme::Bearer})
    if (name.compare(authSchemeName(s), Qt::CaseInsensitive) == 0) return s;
  return AuthScheme::Other;
}

bool isToken68Char(QChar c) {
  const char16_t u = c.unicode();
  if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return true;
  return QStringLiteral("-._~+/").contains(c);
}

// A scanner over one field value (RFC 9110 section 11.6.1 grammar).
struct Scanner {
  const QString& s;
  qsizetype i = 0;
  void skipSpace() {
    while (i < s.size() && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t'))) ++i;
  }
  bool atEnd() const { return i >= s.size(); }
  QString token() {
    const qsizetype start = i;
    while (i < s.size() && isHTTPTokenChar(s[i])) ++i;
    return s.mid(start, i - start);
  }
  QString quoted() { // at the opening quote
    QString out;
    ++i;
    while (i < s.size() && s[i] != QLatin1Char('"')) {
      if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) ++i;
      out += s[i++];
    }
    if (i < s.size()) ++i;
    return out;
  }
  // Skips to just after the next comma outside quotes (recovery from junk).
  void skipPastComma() {
    while (i < s.size() && s[i] != QLatin1Char(',')) {
      if (s[i] == QLatin1Char('"'))
        quoted();
      else
        ++i;
    }
    if (i < s.size()) ++i;
  }
};

void parseField(const QString& value, QList<AuthenticationOffer>& out) {
  Scanner sc{value};
  AuthenticationOffer* current = nullptr;
  while (true) {
    sc.skipSpace();
    while (!sc.atEnd() && sc.s[sc.i] == QLatin1Char(',')) {
      ++sc.i;
      sc.skipSpace();
    }
    if (sc.atEnd()) break;
    const qsizetype start = sc.i;
    const QString word = sc.token();
    if (word.isEmpty()) {
      sc.skipPastComma();
      continue;
    }
    sc.skipSpace();
    const bool isParam = !sc.atEnd() && sc.s[sc.i] == QLatin1Char('=') && current &&
                         // "a==" is a token68 ending, not a parameter
                         !(sc.i + 1 < sc.s.size() && sc.s[sc.i + 1] == QLatin1Char('='));
    if (isParam) {
      ++sc.i;
      sc.skipSpace();
      QString v = (!sc.atEnd() && sc.s[sc.i] == QLatin1Char('"')) ? sc.quoted() : sc.token();
      current->parameters.insert(word.toLower(), v);
      sc.skipSpace();
      if (!sc.atEnd() && sc.s[sc.i] != QLatin1Char(',')) sc.skipPastComma();
      continue;
    }
    // A new challenge: the word is its scheme.
    sc.i = start + word.size();
    out.append(AuthenticationOffer{schemeFromName(word), word, {}});
    current = &out.last();
    sc.skipSpace();
    // A token68 (NTLM, Negotiate) follows the scheme alone up to a comma or the end:
    // letters, digits and "-._~+/", then "=" padding. "realm=x" is a parameter.
    const qsizetype t = sc.i;
    qsizetype j = t;
    while (j < value.size() && isToken68Char(value[j])) ++j;
    const qsizetype bodyEnd = j;
    while (j < value.size() && value[j] == QLatin1Char('=')) ++j;
    qsizetype k = j;
    while (k < value.size() && (value[k] == QLatin1Char(' ') || value[k] == QLatin1Char('\t'))) ++k;
    if (bodyEnd > t && (k >= value.size() || value[k] == QLatin1Char(','))) {
      current->parameters.insert(QString(), value.mid(t, j - t));
      sc.i = k;
    }
  }
}

} // namespace

QList<AuthenticationOffer> parseAuthenticateHeaders(const QList<QString>& fieldValues) {
  QList<AuthenticationOffer> offers;
  for (const QString& v : fieldValues) parseField(v, offers);
  return offers;
}

QByteArray ServerTrust::leafCertificateSha256() const {
  if (certificateChain.isEmpty()) return {};
  return basis::sha256(certificateChain.first());
}

bool ProtectionSpace::sameSpace(const ProtectionSpace& o) const {
  return host.compare(o.host, Qt::CaseInsensitive) == 0 && port == o.port &&
         protocol == o.protocol && realm == o.realm &&
         authenticationMethod == o.authenticationMethod && isProxy == o.isProxy;
}

Credential Credential::user(QString user, QString password, CredentialPersistence persistence) {
  Credential c;
  c.kind_ = Kind::UserPassword;
  c.user_ = std::move(user);
  c.secret_ = std::move(password);
  c.persistence_ = persistence;
  return c;
}

Credential Credential::bearer(QString token) {
  Credential c;
  c.kind_ = Kind::Bearer;
  c.secret_ = std::move(token);
  return c;
}

Credential Credential::trustCertificate(QByteArray sha256) {
  Credential c;
  c.kind_ = Kind::TrustedCertificate;
  c.certificate_ = std::move(sha256);
  return c;
}

} // namespace net
