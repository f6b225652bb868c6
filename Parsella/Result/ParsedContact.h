#pragma once
// ParsedContact: everything one parse found in a piece of free text, with the range of
// the source text each value came from. An immutable value; any thread.
//
// ParsedRangeType (ParsedContact::RangeType) names one found value and keys the ranges.
// Equality: same kind and equal payload (texts by canonical equivalence, URLs by URL
// equality); hashing agrees. Its JSON form is an object with one member, the kind's name,
// holding an object with the payload: {"phoneNumber": {"key": "work"}}, {"department": {}}.
//
// Source ranges are basis::TextRange values in UTF-16 units of the parsed text.

#include "Parsella/Result/ParsedAddress.h"
#include "Parsella/Result/ParsedLink.h"
#include "Parsella/Result/ParsedName.h"

#include "basis/text/TextRange.h"
#include "basis/url/Url.h"
#include "basis/values/JsonCoding.h"

#include <QMap>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

namespace zentact {

class ParsedRangeType {
public:
  // In declared order; the index feeds the hash.
  enum class Kind { name, companyName, department, phoneNumber, emailAddress, addresses, link };

  static ParsedRangeType name() { return ParsedRangeType(Kind::name); }
  static ParsedRangeType companyName() { return ParsedRangeType(Kind::companyName); }
  static ParsedRangeType department() { return ParsedRangeType(Kind::department); }
  static ParsedRangeType phoneNumber(const QString& key) { return {Kind::phoneNumber, key}; }
  static ParsedRangeType emailAddress(const QString& key) { return {Kind::emailAddress, key}; }
  // Keyed by the address's single-line form.
  static ParsedRangeType addresses(const QString& address) { return {Kind::addresses, address}; }
  static ParsedRangeType link(const basis::Url& url) { return ParsedRangeType(url); }

  Kind kind() const { return kind_; }
  // The label (phone, e-mail) or the single-line address; empty for the other kinds.
  const QString& text() const { return text_; }
  // The link's URL; none for the other kinds.
  const std::optional<basis::Url>& url() const { return url_; }

  bool operator==(const ParsedRangeType& other) const;
  bool operator!=(const ParsedRangeType& other) const { return !(*this == other); }
  size_t hash() const;
  // "name", "phoneNumber(key: work)" and so on, for debug lines.
  QString description() const;

  // Reads the JSON form; fails with "Invalid number of keys found, expected one." unless
  // exactly one member of the object is a kind's name (other members are ignored).
  static ParsedRangeType decode(const basis::JsonDecoder& in);

  struct Hasher {
    size_t operator()(const ParsedRangeType& t) const { return t.hash(); }
  };

private:
  explicit ParsedRangeType(Kind kind) : kind_(kind) {}
  ParsedRangeType(Kind kind, QString text) : kind_(kind), text_(std::move(text)) {}
  explicit ParsedRangeType(basis::Url url) : kind_(Kind::link), url_(std::move(url)) {}

  Kind kind_ = Kind::name;
  QString text_;
  std::optional<basis::Url> url_;
};

void jsonEncode(basis::JsonEncoder& out, const ParsedRangeType& type);

using RangeMap = std::unordered_map<ParsedRangeType, basis::TextRange, ParsedRangeType::Hasher>;
// Label to value (phone numbers, e-mail addresses); one value per label.
using LabelMap = QMap<QString, QString>;

class ParsedContact {
public:
  using RangeType = ParsedRangeType;

  ParsedContact(std::optional<QString> addressBookHint, std::optional<ParsedName> name,
                std::optional<QString> companyName, std::optional<QString> department,
                LabelMap phoneNumbers, LabelMap emailAddresses,
                std::vector<ParsedAddress> addresses, std::vector<ParsedLink> links,
                RangeMap ranges);

  // The address book the text named by a first or last word beginning with "/".
  const std::optional<QString>& addressBookHint() const { return addressBookHint_; }
  const std::optional<ParsedName>& name() const { return name_; }
  const std::optional<QString>& companyName() const { return companyName_; }
  const std::optional<QString>& department() const { return department_; }
  const LabelMap& phoneNumbers() const { return phoneNumbers_; }
  const LabelMap& emailAddresses() const { return emailAddresses_; }
  const std::vector<ParsedAddress>& addresses() const { return addresses_; }
  const std::vector<ParsedLink>& links() const { return links_; }
  const RangeMap& ranges() const { return ranges_; }

  std::optional<basis::TextRange> range(const RangeType& type) const;
  // The range of a bare key: as a phone label, else an e-mail label, else a single-line
  // address (never a link, the name, the company or the department).
  std::optional<basis::TextRange> range(const QString& key) const;
  // The URL of the first link whose type equals the key, exactly or lower-cased.
  std::optional<basis::Url> linkURL(const QString& key) const;

private:
  std::optional<QString> addressBookHint_;
  std::optional<ParsedName> name_;
  std::optional<QString> companyName_;
  std::optional<QString> department_;
  LabelMap phoneNumbers_;
  LabelMap emailAddresses_;
  std::vector<ParsedAddress> addresses_;
  std::vector<ParsedLink> links_;
  RangeMap ranges_;
};

// The range covering the whole text (location 0, its UTF-16 length).
inline basis::TextRange fullRange(QStringView text) {
  return {0, text.size()};
}

} // namespace zentact
