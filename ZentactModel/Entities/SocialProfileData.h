#pragma once
// Social profiles: what the text of a social-profile field (a profile's web address, an
// "@" handle or a bare user name) says about the network and the user, and the address
// to open for it. The network is the field's label sub-type (1 Facebook ... 22 LinkedIn
// activity, 0 unknown); the numbers are stored and packed into field keys.
//
// Everything here is a pure computation on texts: nothing is stored, no network is
// contacted. Canonical addresses built from what a user types are ExtraDataMO's
// socialProfileURLFromScreenName (ExtraDataMO+SocialURLs.cpp).
//
// Threads: any. The recognition patterns are compiled once per process, on first use,
// and only read afterwards. A SocialProfileData is a plain value.

#include "basis/values/Value.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace zentact {

struct SocialProfileData {
  SocialProfileData(std::uint64_t type, std::optional<QString> url,
                    std::optional<QString> displayName, std::optional<QString> userId,
                    std::optional<QString> user);
  // From "url", "name", "userid" and "user"; a value that is no text counts as absent.
  SocialProfileData(std::uint64_t type, const basis::Value::Dictionary& dictionary);

  // The keys above, for the present values only. The network travels apart (as the
  // field's label sub-type).
  basis::Value::Dictionary toDictionary() const;

  // The first present of user, userId and displayName, trimmed; without decorations one
  // leading "@" is dropped. None when all three are absent.
  std::optional<QString> screenName(bool withDecorations) const;
  // The web address to open: a stored "http" address as it is (LinkedIn's always through
  // its normaliser), else one built from the screen name for the networks that have a
  // profile address of their own; none otherwise.
  std::optional<QString> profileURL() const;

  bool operator==(const SocialProfileData&) const = default;

  std::uint64_t type = 0;
  std::optional<QString> url;
  std::optional<QString> displayName;
  std::optional<QString> userId;
  std::optional<QString> user;
};

namespace SocialProfileHelper {

// The profile a text names. A web address is read by the networks' address patterns; a
// text that is none, or that no pattern takes, goes to the hinted network (0: none) as
// a user name. None only for an absent text.
std::optional<SocialProfileData> socialProfileFieldDataFromURL(const std::optional<QString>& text,
                                                               std::uint64_t labelHint);
// The text before its first "?" or "#", without "/" at either end.
QString addressWithoutQuery(const QString& text);

} // namespace SocialProfileHelper

// The networks' public web domains, shared by the recogniser and the address builders.
namespace SocialDomains {
inline constexpr const char* kFacebook = "facebook.com";
inline constexpr const char* kGoogle = "google.com";
inline constexpr const char* kTwitterFormer = "twitter.com";
inline constexpr const char* kTwitterCurrent = "x.com";
inline constexpr const char* kLinkedIn = "linkedin.com";
inline constexpr const char* kFlickr = "flickr.com";
inline constexpr const char* kMySpace = "myspace.com";
inline constexpr const char* kSinaWeibo = "weibo.com";
inline constexpr const char* kTencentWeibo = "t.qq.com";
inline constexpr const char* kGameCenter = "gamecenter.apple.com";
inline constexpr const char* kYouTube = "youtube.com";
inline constexpr const char* kXing = "xing.com";
inline constexpr const char* kYelp = "yelp.com";
inline constexpr const char* kInstagram = "instagram.com";
inline constexpr const char* kBlueskyApp = "bsky.app";
// Where Bluesky gives out its default handles.
inline constexpr const char* kBlueskyHandles = "bsky.social";
inline constexpr const char* kTikTok = "tiktok.com";
inline constexpr const char* kThreads = "threads.net";
inline constexpr const char* kReddit = "reddit.com";
inline constexpr const char* kDribbble = "dribbble.com";
inline constexpr const char* kGitHub = "github.com";
inline constexpr const char* kPinterest = "pinterest.com";
// The public server a Mastodon handle without a server of its own is sent to.
inline constexpr const char* kMastodonDefaultServer = "mastodon.social";
} // namespace SocialDomains

} // namespace zentact
