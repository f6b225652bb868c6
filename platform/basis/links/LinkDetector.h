#pragma once
// Finding links in free text: web addresses with a scheme ("https://…", "ftp://…"),
// addresses that start with "www.", bare host names whose last label is a real
// top-level domain ("example.org/path"), and e-mail addresses, which are reported as
// "mailto:" links. Ranges are UTF-16 ranges of the searched text, so an astral
// character before a link moves its location by two.
//
// The top-level domains are those of the public suffix list (Debian's package
// publicsuffix), read once per process on first use; a missing list is an installation
// fault and throws basis::Exception. Trailing sentence punctuation and unbalanced closing
// brackets are not part of a link. Free functions; any thread.

#include "basis/text/TextRange.h"
#include "basis/url/Url.h"

#include <QStringView>

#include <optional>
#include <vector>

namespace basis {

struct DetectedLink {
  TextRange range;
  // The link as a URL: the text itself when it has a scheme, "http://" before a bare
  // host, "mailto:" before an e-mail address; characters a URL may not hold are
  // percent-encoded as UTF-8.
  Url url;
  bool isEmailAddress() const { return url.scheme() == QStringLiteral("mailto"); }
};

// Every link in the range (the whole text when absent), in text order.
std::vector<DetectedLink> detectLinks(QStringView text, std::optional<TextRange> range = {});
// The first link, without looking further.
std::optional<DetectedLink> firstLink(QStringView text);
// Whether the label (any case) is a top-level domain of the public suffix list.
bool isTopLevelDomain(QStringView label);

} // namespace basis
