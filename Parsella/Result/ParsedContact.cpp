#include "Parsella/Result/ParsedContact.h"

#include "basis/text/CaseMapping.h"
#include "basis/text/Normalization.h"
#include "basis/time/Locale.h"

#include <array>

namespace zentact {

namespace {

constexpr std::array<const char*, 7> kKindNames = {
    "name", "companyName", "department", "phoneNumber", "emailAddress", "addresses", "link"};

const char* kindName(ParsedRangeType::Kind kind) {
  return kKindNames[static_cast<size_t>(kind)];
}

} // namespace

bool ParsedRangeType::operator==(const ParsedRangeType& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::phoneNumber:
    case Kind::emailAddress:
    case Kind::addresses:
      return basis::canonicallyEqual(text_, other.text_);
    case Kind::link:
      return url_ == other.url_;
    default:
      return true;
  }
}

size_t ParsedRangeType::hash() const {
  size_t h = static_cast<size_t>(kind_) * 0x9e3779b97f4a7c15ull;
  switch (kind_) {
    case Kind::phoneNumber:
    case Kind::emailAddress:
    case Kind::addresses:
      return basis::canonicalHash(text_, h);
    case Kind::link:
      return h ^ qHash(url_->relativeString());
    default:
      return h;
  }
}

QString ParsedRangeType::description() const {
  const QString name = QString::fromLatin1(kindName(kind_));
  switch (kind_) {
    case Kind::phoneNumber:
    case Kind::emailAddress:
      return name + QStringLiteral("(key: \"") + text_ + QStringLiteral("\")");
    case Kind::addresses:
      return name + QStringLiteral("(address: \"") + text_ + QStringLiteral("\")");
    case Kind::link:
      return name + QStringLiteral("(url: ") + url_->absoluteString() + u')';
    default:
      return name;
  }
}

void jsonEncode(basis::JsonEncoder& out, const ParsedRangeType& type) {
  basis::Json payload = basis::Json::object();
  switch (type.kind()) {
    case ParsedRangeType::Kind::phoneNumber:
    case ParsedRangeType::Kind::emailAddress:
      payload["key"] = type.text().toStdString();
      break;
    case ParsedRangeType::Kind::addresses:
      payload["address"] = type.text().toStdString();
      break;
    case ParsedRangeType::Kind::link:
      payload["url"] = type.url()->absoluteString().toStdString();
      break;
    default:
      break;
  }
  out.set(kindName(type.kind()), payload);
}

ParsedRangeType ParsedRangeType::decode(const basis::JsonDecoder& in) {
  if (!in.node().is_object()) in.expected("object");
  std::optional<size_t> found;
  int count = 0;
  for (size_t i = 0; i < kKindNames.size(); ++i) {
    if (in.contains(kKindNames[i])) {
      found = i;
      ++count;
    }
  }
  if (count != 1) in.fail(QStringLiteral("Invalid number of keys found, expected one."));
  const auto kind = static_cast<Kind>(*found);
  const basis::JsonDecoder payload = in.child(kKindNames[*found]);
  if (!payload.node().is_object()) payload.expected("object");
  switch (kind) {
    case Kind::phoneNumber:
      return phoneNumber(payload.get<QString>("key"));
    case Kind::emailAddress:
      return emailAddress(payload.get<QString>("key"));
    case Kind::addresses:
      return addresses(payload.get<QString>("address"));
    case Kind::link: {
      const basis::JsonDecoder urlNode = payload.child("url");
      const auto url = basis::Url::fromString(urlNode.get<QString>());
      if (!url) urlNode.fail(QStringLiteral("invalid URL"));
      return link(*url);
    }
    default:
      return ParsedRangeType(kind);
  }
}

ParsedContact::ParsedContact(std::optional<QString> addressBookHint, std::optional<ParsedName> name,
                             std::optional<QString> companyName, std::optional<QString> department,
                             LabelMap phoneNumbers, LabelMap emailAddresses,
                             std::vector<ParsedAddress> addresses, std::vector<ParsedLink> links,
                             RangeMap ranges)
    : addressBookHint_(std::move(addressBookHint)),
      name_(std::move(name)),
      companyName_(std::move(companyName)),
      department_(std::move(department)),
      phoneNumbers_(std::move(phoneNumbers)),
      emailAddresses_(std::move(emailAddresses)),
      addresses_(std::move(addresses)),
      links_(std::move(links)),
      ranges_(std::move(ranges)) {}

std::optional<basis::TextRange> ParsedContact::range(const RangeType& type) const {
  const auto it = ranges_.find(type);
  if (it == ranges_.end()) return std::nullopt;
  return it->second;
}

std::optional<basis::TextRange> ParsedContact::range(const QString& key) const {
  for (const RangeType& type :
       {RangeType::phoneNumber(key), RangeType::emailAddress(key), RangeType::addresses(key)})
    if (auto r = range(type)) return r;
  return std::nullopt;
}

std::optional<basis::Url> ParsedContact::linkURL(const QString& key) const {
  const QString locale = basis::Locale::current().identifier();
  const QString lowerKey = basis::toLower(key, locale);
  for (const ParsedLink& link : links_) {
    if (basis::canonicallyEqual(link.type(), key) ||
        basis::canonicallyEqual(basis::toLower(link.type(), locale), lowerKey))
      return link.url();
  }
  return std::nullopt;
}

} // namespace zentact
