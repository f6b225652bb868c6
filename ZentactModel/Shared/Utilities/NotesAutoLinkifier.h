#pragma once
// Derived links in notes: web addresses, "tel:" links and telephone numbers written as
// plain text become links only while a note is shown or edited. Scanning finds them;
// applying lays them as link attributes and marks each added link with the auto-link
// marker, so later passes tell a derived link from one the user made. The notes
// transformer, the openable-link collector, the telephone-link sanitizer and the notes
// editor use it.
//
// Scanning runs the link detector (web addresses), then, with data detection on, a
// pass for written "tel:" links (only when the text holds "tel:") and one for telephone
// numbers (libphonenumber, for the current locale's region); a later pass never links
// positions an earlier one covered. Results are ordered by location, the shorter link
// first. A scan whose stop token is triggered answers an empty list, never a partial one.
//
// Threads: scanning and the pure helpers run on any thread; apply functions edit text
// the caller owns (a text view's storage on the main thread).

#include "basis/text/TextRange.h"
#include "basis/url/Url.h"
#include "basis/values/AttributedString.h"

#include <QString>

#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

namespace zentact {

// Laid with the value true over exactly the range of a link that autolinking added.
inline const QString kAutoLinkMarkerAttribute = QStringLiteral("VantoAutoLinkifierAutoLink");

// The text view a note is edited in, as the link passes need it; the interface layer
// implements it.
class LinkableTextView {
public:
  virtual ~LinkableTextView() = default;
  // None when the view has no storage.
  virtual const basis::AttributedString* textStorage() const = 0;
  // Runs the edit inside one editing bracket of the storage.
  virtual void editTextStorage(const std::function<void(basis::AttributedString&)>& edit) = 0;
  virtual basis::Value::Dictionary typingAttributes() const = 0;
  virtual void setTypingAttributes(const basis::Value::Dictionary& attributes) = 0;
  virtual bool isAutomaticLinkDetectionEnabled() const = 0;
  virtual bool isAutomaticDataDetectionEnabled() const = 0;
};

namespace NotesAutoLinkifier {

struct ScannedLink {
  basis::TextRange range;
  basis::Url url;
  bool operator==(const ScannedLink& other) const {
    return range.location == other.range.location && range.length == other.range.length &&
           url == other.url;
  }
};

std::vector<ScannedLink> scanLinks(const QString& text, bool includeLinkDetection = true,
                                   bool includeDataDetectors = true, std::stop_token stop = {});
// The URL of a link covering the whole text (surrounding blanks aside); none otherwise.
std::optional<basis::Url> fullRangeScannedURL(const QString& text);
// Whether the text, read as a link, names the same target as the URL.
bool visibleText(const QString& text, const basis::Url& url);
// Adds the links in place, each with the marker, skipping ranges that hold a link.
void applyDisplayLinks(const std::vector<ScannedLink>& links, basis::AttributedString& text);
// Replaces the stale auto links of the view's storage by the given ones.
void applyLinks(const std::vector<ScannedLink>& links, LinkableTextView& textView,
                const basis::Value::Dictionary& baseTypingAttributes, bool markAutoLinkedRanges);
void relink(LinkableTextView& textView, const basis::Value::Dictionary& baseTypingAttributes);
// A link attribute's value as a URL: a text gives the URL it spells; anything else none.
std::optional<basis::Url> linkURL(const basis::Value& value);

// "http://www.…" as "https://www.…"; every other URL unchanged.
basis::Url httpsUpgradedURL(const basis::Url& url);
// The form in which two link targets are compared.
basis::Url comparisonURL(const basis::Url& url, const QString& visibleText);
// "+", the decimal digits and "#*,;" of the number; "+" in front when either text
// starts with one. None without a digit.
std::optional<QString> telephoneDigits(const QString& phoneNumber, const QString& matchedText);
// "tel:" and the digits, everything but "+0123456789,;" percent-encoded.
std::optional<basis::Url> telephoneURL(const QString& phoneNumber, const QString& matchedText);

} // namespace NotesAutoLinkifier

} // namespace zentact
