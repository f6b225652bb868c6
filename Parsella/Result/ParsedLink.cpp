#include "Parsella/Result/ParsedLink.h"

#include "basis/text/Normalization.h"

#include <QHash>

#include <algorithm>

namespace zentact {

QString ParsedLink::id() const {
  return type_ + u':' + url_.absoluteString();
}

bool ParsedLink::operator==(const ParsedLink& other) const {
  return basis::canonicallyEqual(type_, other.type_) && url_ == other.url_;
}

size_t ParsedLink::hash() const {
  size_t seed = basis::canonicalHash(type_);
  return seed ^ (qHash(url_.relativeString()) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

void jsonEncode(basis::JsonEncoder& out, const ParsedLink& link) {
  out.set("type", link.type());
  out.set("url", link.url().absoluteString());
}

ParsedLink ParsedLink::decode(const basis::JsonDecoder& in) {
  const QString type = in.get<QString>("type");
  const basis::JsonDecoder urlNode = in.child("url");
  const auto url = basis::Url::fromString(urlNode.get<QString>());
  if (!url) urlNode.fail(QStringLiteral("invalid URL"));
  return ParsedLink(type, *url);
}

std::optional<basis::Url> normalizedLinkURL(const basis::Url& url) {
  basis::UrlComponents components = basis::UrlComponents::fromUrl(url, false);
  if (const auto host = components.percentEncodedHost())
    components.setPercentEncodedHost(host->toLower());
  const auto rebuilt = components.url();
  if (!rebuilt) return url;
  QString text = rebuilt->absoluteString();
  if (text.endsWith(u'/')) text.chop(1);
  return basis::Url::fromString(text);
}

bool LinkSet::insert(const ParsedLink& link) {
  if (contains(link)) return false;
  links_.push_back(link);
  return true;
}

bool LinkSet::contains(const ParsedLink& link) const {
  return std::find(links_.begin(), links_.end(), link) != links_.end();
}

} // namespace zentact
