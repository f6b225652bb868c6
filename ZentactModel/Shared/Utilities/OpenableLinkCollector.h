#pragma once
// Every destination a contact's data points to, so that it can be opened: web and mail
// addresses, telephone links and file locations from the raw texts of its fields, from
// free text blocks and from its rich-text notes. One URL per destination, in the order
// of discovery: two URLs are the same destination when they differ only in the letter
// case of scheme or host.
//
// Pure functions; any thread.

#include "basis/url/Url.h"
#include "basis/values/AttributedString.h"

#include <QString>

#include <optional>
#include <vector>

namespace zentact::OpenableLinkCollector {

std::vector<basis::Url> collectURLs(const std::vector<std::optional<QString>>& rawFieldStrings,
                                    const std::vector<std::optional<QString>>& textBlocks,
                                    const std::optional<basis::AttributedString>& attributedNotes);
// Later URLs whose key was already seen left out, order kept.
std::vector<basis::Url> deduplicate(const std::vector<basis::Url>& urls);
QString deduplicationKey(const basis::Url& url);
// The URL a field's raw text stands for: none for blank text, or for words with blanks
// that are neither a URL with a scheme nor a path.
std::optional<basis::Url> openableURL(const std::optional<QString>& rawFieldString);

} // namespace zentact::OpenableLinkCollector
