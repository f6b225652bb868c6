#pragma once
// ParsedLink: one web or profile link with the label that names its kind ("Website",
// "Twitter", a label written in the text). An immutable value with equality, hashing
// and a JSON form; any thread.
//
// LinkSet: the links of one parse without repeats, in the order they were first
// inserted; inserting a link that is already there keeps the first one.

#include "basis/url/Url.h"
#include "basis/values/JsonCoding.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace zentact {

class ParsedLink {
public:
  ParsedLink(QString type, basis::Url url) : type_(std::move(type)), url_(std::move(url)) {}

  const QString& type() const { return type_; }
  const basis::Url& url() const { return url_; }
  // The link's identity: type, ":", the URL's absolute text.
  QString id() const;

  // Equal types (canonical equivalence) and equal URLs (same text, same base).
  bool operator==(const ParsedLink& other) const;
  bool operator!=(const ParsedLink& other) const { return !(*this == other); }
  size_t hash() const;

  // Reads {"type": ..., "url": ...}; both members are required.
  static ParsedLink decode(const basis::JsonDecoder& in);

private:
  QString type_;
  basis::Url url_;
};

// {"type": label, "url": absolute URL text}.
void jsonEncode(basis::JsonEncoder& out, const ParsedLink& link);

// The URL with its host lower-cased and one trailing "/" removed; the URL unchanged when
// it cannot be rebuilt from its components; none when the rebuilt text is no URL.
std::optional<basis::Url> normalizedLinkURL(const basis::Url& url);

class LinkSet {
public:
  // False (nothing changed) when an equal link is already present.
  bool insert(const ParsedLink& link);
  bool contains(const ParsedLink& link) const;
  bool isEmpty() const { return links_.empty(); }
  size_t size() const { return links_.size(); }
  const std::vector<ParsedLink>& links() const { return links_; }
  auto begin() const { return links_.begin(); }
  auto end() const { return links_.end(); }

private:
  std::vector<ParsedLink> links_;
};

} // namespace zentact

template <>
struct std::hash<zentact::ParsedLink> {
  size_t operator()(const zentact::ParsedLink& link) const { return link.hash(); }
};
