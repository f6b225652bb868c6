#include "basis/url/UrlComponents.h"

#include "basis/url/PercentEncoding.h"
#include "basis/url/Url.h"

#include <charconv>

namespace basis {

namespace {

// What each component may hold unescaped (RFC 3986 grammar, not the narrower sets the
// setters encode with).
constexpr const char* kUnreservedSubDelims =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=";

const UrlCharacterSet& grammarUser() {
  static const UrlCharacterSet set = UrlCharacterSet::ascii(kUnreservedSubDelims);
  return set;
}
const UrlCharacterSet& grammarPassword() {
  static const UrlCharacterSet set =
      UrlCharacterSet::ascii((QByteArray(kUnreservedSubDelims) + ":").constData());
  return set;
}
const UrlCharacterSet& grammarIpLiteral() {
  static const UrlCharacterSet set =
      UrlCharacterSet::ascii((QByteArray(kUnreservedSubDelims) + ":").constData());
  return set;
}
const UrlCharacterSet& grammarPath() {
  static const UrlCharacterSet set =
      UrlCharacterSet::ascii((QByteArray(kUnreservedSubDelims) + ":@/").constData());
  return set;
}
const UrlCharacterSet& grammarQuery() {
  static const UrlCharacterSet set =
      UrlCharacterSet::ascii((QByteArray(kUnreservedSubDelims) + ":@/?").constData());
  return set;
}

bool isHex(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// Every character allowed, or "%" with two hex digits.
bool isValidEncoded(QStringView text, const UrlCharacterSet& allowed) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('%')) {
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
    } else if (!allowed.contains(c.unicode())) {
      return false;
    }
  }
  return true;
}

bool isValidScheme(QStringView s) {
  if (s.isEmpty()) return false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (i == 0 ? !alpha : !(alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
      return false;
  }
  return true;
}

bool isValidHost(QStringView host) {
  if (host.startsWith(QLatin1Char('['))) {
    return host.size() > 2 && host.endsWith(QLatin1Char(']')) &&
           isValidEncoded(host.mid(1, host.size() - 2), grammarIpLiteral()) &&
           !host.mid(1, host.size() - 2).contains(QLatin1Char('%'));
  }
  return isValidEncoded(host, grammarUser());
}

bool isDigits(QStringView s) {
  for (const QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// A path without scheme and authority whose first segment holds ":" would read back as
// a scheme.
bool firstSegmentHasColon(const QString& path) {
  const qsizetype slash = path.indexOf(QLatin1Char('/'));
  return QStringView(path).left(slash < 0 ? path.size() : slash).contains(QLatin1Char(':'));
}

std::optional<QString> decodedOptional(const std::optional<QString>& encoded) {
  if (!encoded) return std::nullopt;
  return percentDecoded(*encoded);
}

std::optional<QString> encodedOptional(const std::optional<QString>& text,
                                       const UrlCharacterSet& allowed) {
  if (!text) return std::nullopt;
  // Text with unpaired surrogates has no UTF-8 form; such a component is dropped.
  return percentEncoded(*text, allowed);
}

} // namespace

std::optional<UrlComponents> UrlComponents::fromString(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7f) return std::nullopt;

  UrlComponents parts;
  QStringView rest(text);
  if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0) {
    parts.fragment_ = rest.mid(hash + 1).toString();
    if (!isValidEncoded(*parts.fragment_, grammarQuery())) return std::nullopt;
    rest = rest.left(hash);
  }
  if (const qsizetype question = rest.indexOf(QLatin1Char('?')); question >= 0) {
    parts.query_ = rest.mid(question + 1).toString();
    if (!isValidEncoded(*parts.query_, grammarQuery())) return std::nullopt;
    rest = rest.left(question);
  }
  if (const qsizetype colon = rest.indexOf(QLatin1Char(':')); colon > 0) {
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if ((slash < 0 || colon < slash) && isValidScheme(rest.left(colon))) {
      parts.scheme_ = rest.left(colon).toString();
      rest = rest.mid(colon + 1);
    }
  }
  if (rest.startsWith(QLatin1String("//"))) {
    rest = rest.mid(2);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    QStringView authority = slash < 0 ? rest : rest.left(slash);
    rest = slash < 0 ? QStringView() : rest.mid(slash);
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
      const QStringView userInfo = authority.left(at);
      authority = authority.mid(at + 1);
      const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
      parts.user_ = (colon < 0 ? userInfo : userInfo.left(colon)).toString();
      if (!isValidEncoded(*parts.user_, grammarUser())) return std::nullopt;
      if (colon >= 0) {
        parts.password_ = userInfo.mid(colon + 1).toString();
        if (!isValidEncoded(*parts.password_, grammarPassword())) return std::nullopt;
      }
    }
    const qsizetype bracket = authority.lastIndexOf(QLatin1Char(']'));
    const qsizetype portColon = authority.lastIndexOf(QLatin1Char(':'));
    QStringView host = authority;
    if (portColon >= 0 && portColon > bracket) {
      host = authority.left(portColon);
      parts.port_ = authority.mid(portColon + 1).toString();
      if (!isDigits(*parts.port_)) return std::nullopt;
    }
    if (!host.isEmpty() && !isValidHost(host)) return std::nullopt;
    parts.host_ = host.toString();
  } else if (!parts.scheme_ && firstSegmentHasColon(rest.toString())) {
    return std::nullopt;
  }
  parts.path_ = rest.toString();
  if (!isValidEncoded(parts.path_, grammarPath())) return std::nullopt;
  if (!parts.port() && parts.port_ && !parts.port_->isEmpty()) return std::nullopt; // out of range
  return parts;
}

UrlComponents UrlComponents::fromUrl(const Url& url, bool resolvingAgainstBase) {
  return resolvingAgainstBase ? url.absolute_ : url.own_;
}

QString UrlComponents::compose() const {
  QString out;
  if (scheme_) out += *scheme_ + QLatin1Char(':');
  if (hasAuthority()) {
    out += QLatin1String("//");
    if (user_ || password_) {
      out += user_.value_or(QString());
      if (password_) out += QLatin1Char(':') + *password_;
      out += QLatin1Char('@');
    }
    out += host_.value_or(QString());
    if (port_) out += QLatin1Char(':') + *port_;
  }
  out += path_;
  if (query_) out += QLatin1Char('?') + *query_;
  if (fragment_) out += QLatin1Char('#') + *fragment_;
  return out;
}

// A user, password or port stands in an authority even without a host (then empty), as
// the platform writes it, rather than being dropped.
bool UrlComponents::hasAuthority() const {
  return host_ || user_ || password_ || port_;
}

std::optional<QString> UrlComponents::string() const {
  const bool authority = hasAuthority();
  if (authority && !path_.isEmpty() && !path_.startsWith(QLatin1Char('/'))) return std::nullopt;
  if (!authority && path_.startsWith(QLatin1String("//"))) return std::nullopt;
  if (!scheme_ && !authority && firstSegmentHasColon(path_)) return std::nullopt;
  return compose();
}

std::optional<Url> UrlComponents::url() const {
  const auto text = string();
  if (!text) return std::nullopt;
  return Url::fromString(*text);
}

bool UrlComponents::setScheme(const std::optional<QString>& scheme) {
  if (scheme && !isValidScheme(*scheme)) return false;
  scheme_ = scheme;
  return true;
}

std::optional<QString> UrlComponents::user() const {
  return decodedOptional(user_);
}
void UrlComponents::setUser(const std::optional<QString>& user) {
  user_ = encodedOptional(user, UrlCharacterSet::urlUserAllowed());
}
std::optional<QString> UrlComponents::password() const {
  return decodedOptional(password_);
}
void UrlComponents::setPassword(const std::optional<QString>& password) {
  password_ = encodedOptional(password, UrlCharacterSet::urlPasswordAllowed());
}

std::optional<QString> UrlComponents::host() const {
  if (!host_) return std::nullopt;
  if (host_->startsWith(QLatin1Char('['))) return host_->mid(1, host_->size() - 2);
  return percentDecoded(*host_);
}

void UrlComponents::setHost(const std::optional<QString>& host) {
  if (host && host->contains(QLatin1Char(':')) && !host->startsWith(QLatin1Char('['))) {
    host_ = QLatin1Char('[') + *host + QLatin1Char(']');
    if (!isValidHost(*host_))
      host_ = encodedOptional(host, UrlCharacterSet::urlHostAllowed().removing(":[]"));
    return;
  }
  host_ = encodedOptional(host, UrlCharacterSet::urlHostAllowed().removing(":[]"));
}

std::optional<int> UrlComponents::port() const {
  if (!port_ || port_->isEmpty()) return std::nullopt;
  const QByteArray digits = port_->toLatin1();
  int value = 0;
  const auto [end, error] =
      std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
  if (error != std::errc() || end != digits.constData() + digits.size()) return std::nullopt;
  return value;
}

bool UrlComponents::setPort(std::optional<int> port) {
  if (port && *port < 0) return false;
  if (port) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *port);
    port_ = QString::fromLatin1(buffer, result.ptr - buffer);
  } else {
    port_.reset();
  }
  return true;
}

QString UrlComponents::path() const {
  return percentDecoded(path_).value_or(QString());
}
void UrlComponents::setPath(const QString& path) {
  path_ = percentEncoded(path, UrlCharacterSet::urlPathAllowed()).value_or(QString());
}
std::optional<QString> UrlComponents::query() const {
  return decodedOptional(query_);
}
void UrlComponents::setQuery(const std::optional<QString>& query) {
  query_ = encodedOptional(query, UrlCharacterSet::urlQueryAllowed());
}
std::optional<QString> UrlComponents::fragment() const {
  return decodedOptional(fragment_);
}
void UrlComponents::setFragment(const std::optional<QString>& fragment) {
  fragment_ = encodedOptional(fragment, UrlCharacterSet::urlFragmentAllowed());
}

bool UrlComponents::setPercentEncodedUser(const std::optional<QString>& user) {
  if (user && !isValidEncoded(*user, grammarUser())) return false;
  user_ = user;
  return true;
}
bool UrlComponents::setPercentEncodedPassword(const std::optional<QString>& password) {
  if (password && !isValidEncoded(*password, grammarPassword())) return false;
  password_ = password;
  return true;
}
std::optional<QString> UrlComponents::percentEncodedHost() const {
  return host_;
}
bool UrlComponents::setPercentEncodedHost(const std::optional<QString>& host) {
  if (host && !host->isEmpty() && !isValidHost(*host)) return false;
  host_ = host;
  return true;
}
bool UrlComponents::setPercentEncodedPath(const QString& path) {
  if (!isValidEncoded(path, grammarPath())) return false;
  path_ = path;
  return true;
}
bool UrlComponents::setPercentEncodedQuery(const std::optional<QString>& query) {
  if (query && !isValidEncoded(*query, grammarQuery())) return false;
  query_ = query;
  return true;
}
bool UrlComponents::setPercentEncodedFragment(const std::optional<QString>& fragment) {
  if (fragment && !isValidEncoded(*fragment, grammarQuery())) return false;
  fragment_ = fragment;
  return true;
}

std::optional<QList<UrlQueryItem>> UrlComponents::queryItems() const {
  if (!query_) return std::nullopt;
  QList<UrlQueryItem> items;
  if (query_->isEmpty()) return items;
  for (const QStringView part : QStringView(*query_).split(QLatin1Char('&'))) {
    const qsizetype equals = part.indexOf(QLatin1Char('='));
    const QString rawName = (equals < 0 ? part : part.left(equals)).toString();
    UrlQueryItem item;
    // An undecodable escape is handed on as written rather than dropped.
    item.name = percentDecoded(rawName).value_or(rawName);
    if (equals >= 0) {
      const QString rawValue = part.mid(equals + 1).toString();
      item.value = percentDecoded(rawValue).value_or(rawValue);
    }
    items.append(std::move(item));
  }
  return items;
}

void UrlComponents::setQueryItems(const std::optional<QList<UrlQueryItem>>& items) {
  if (!items) {
    query_.reset();
    return;
  }
  static const UrlCharacterSet nameAllowed = UrlCharacterSet::urlQueryAllowed().removing("&=+");
  static const UrlCharacterSet valueAllowed = UrlCharacterSet::urlQueryAllowed().removing("&+");
  QStringList parts;
  for (const UrlQueryItem& item : *items) {
    QString part = percentEncoded(item.name, nameAllowed).value_or(QString());
    if (item.value)
      part += QLatin1Char('=') + percentEncoded(*item.value, valueAllowed).value_or(QString());
    parts.append(part);
  }
  query_ = parts.join(QLatin1Char('&'));
}

QString removingDotSegments(const QString& path) {
  if (path.isEmpty()) return path;
  const bool absolute = path.startsWith(QLatin1Char('/'));
  const QStringList input = (absolute ? path.mid(1) : path).split(QLatin1Char('/'));
  QStringList output;
  for (qsizetype i = 0; i < input.size(); ++i) {
    const QString& segment = input[i];
    const bool last = i == input.size() - 1;
    if (segment == QLatin1String("..")) {
      // A relative path keeps the ".." it cannot climb over; an absolute one stops at "/".
      if (!output.isEmpty() && output.last() != QLatin1String(".."))
        output.removeLast();
      else if (!absolute)
        output.append(segment);
    } else if (segment != QLatin1String(".")) {
      output.append(segment);
      continue;
    }
    if (last) output.append(QString()); // "a/.." names the folder: keep the final "/"
  }
  const QString joined = output.join(QLatin1Char('/'));
  return absolute ? QLatin1Char('/') + joined : joined;
}

UrlComponents UrlComponents::resolve(const UrlComponents& base, const UrlComponents& reference) {
  UrlComponents target;
  if (reference.scheme_) {
    target = reference;
    target.path_ = removingDotSegments(reference.path_);
    return target;
  }
  target.scheme_ = base.scheme_;
  target.fragment_ = reference.fragment_;
  if (reference.host_) {
    target.user_ = reference.user_;
    target.password_ = reference.password_;
    target.host_ = reference.host_;
    target.port_ = reference.port_;
    target.path_ = removingDotSegments(reference.path_);
    target.query_ = reference.query_;
    return target;
  }
  target.user_ = base.user_;
  target.password_ = base.password_;
  target.host_ = base.host_;
  target.port_ = base.port_;
  if (reference.path_.isEmpty()) {
    target.path_ = base.path_;
    target.query_ = reference.query_ ? reference.query_ : base.query_;
    return target;
  }
  target.query_ = reference.query_;
  if (reference.path_.startsWith(QLatin1Char('/'))) {
    target.path_ = removingDotSegments(reference.path_);
  } else if (base.host_ && base.path_.isEmpty()) {
    target.path_ = removingDotSegments(QLatin1Char('/') + reference.path_);
  } else {
    const qsizetype slash = base.path_.lastIndexOf(QLatin1Char('/'));
    target.path_ = removingDotSegments(base.path_.left(slash + 1) + reference.path_);
  }
  return target;
}

} // namespace basis
