#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/SocialProfileData.h"

#include <gtest/gtest.h>

namespace zentact {

void PrintTo(const SocialProfileData& p, std::ostream* out) {
  auto text = [](const std::optional<QString>& v) {
    return v ? "\"" + v->toStdString() + "\"" : std::string("none");
  };
  *out << "{" << p.type << ", url " << text(p.url) << ", name " << text(p.displayName)
       << ", userid " << text(p.userId) << ", user " << text(p.user) << "}";
}

namespace {

using Profile = SocialProfileData;
const std::nullopt_t none = std::nullopt;

QString q(const char* text) {
  return QString::fromUtf8(text);
}

TEST(SocialProfileRecognitionTest, ReadsNetworkAndUserFromAddresses) {
  struct Case {
    const char* text;
    std::uint64_t hint;
    Profile expected;
  };
  auto user = [](std::uint64_t type, const char* url, const char* name) {
    return Profile(type, q(url), none, none, q(name));
  };
  const Case cases[] = {
      // Facebook's two checks come before the table.
      {"https://www.facebook.com/profile.php?id=1234", 0,
       Profile(1, q("https://www.facebook.com/profile.php?id=1234"), none, q("1234"), none)},
      {"https://m.facebook.com/jane.doe/?ref=bookmarks", 0,
       user(1, "https://m.facebook.com/jane.doe", "jane.doe")},
      {"https://facebook.com/jane.doe", 0, user(1, "https://facebook.com/jane.doe", "jane.doe")},
      // A ".php" page without a usable id is no Facebook profile.
      {"https://www.facebook.com/profile.php", 0,
       Profile(0, q("https://www.facebook.com/profile.php"), none, none, none)},
      {"https://facebook.com/profile.php?id=12ab", 13,
       Profile(13, q("https://facebook.com/profile.php?id=12ab"), none, none,
               q("https://facebook.com/profile.php?id=12ab"))},
      {"https://twitter.com/#!/jack", 0, user(3, "https://twitter.com/#!/jack", "jack")},
      {"https://x.com/jack/", 0, user(3, "https://x.com/jack/", "jack")},
      {"https://jane.yelp.com", 0, user(12, "https://jane.yelp.com", "jane")},
      {"https://mastodon.example/@jane", 0, user(14, "https://mastodon.example/@jane", "@jane")},
      // Any host with "/@" and a user, when no earlier row took it, is Mastodon.
      {"https://chaos.example.org/@jane", 0, user(14, "https://chaos.example.org/@jane", "@jane")},
      {"https://www.linkedin.com/profile/view?id=123456", 0,
       Profile(4, q("https://www.linkedin.com/profile/view?id=123456"), none, q("123456"), none)},
      {"https://de.linkedin.com/in/jane-doe/", 0,
       user(4, "https://de.linkedin.com/in/jane-doe/", "jane-doe")},
      {"https://www.linkedin.com/posts/jane_abc", 0,
       user(22, "https://www.linkedin.com/posts/jane_abc", "jane_abc")},
      // YouTube, TikTok and Threads take their "@" addresses before Mastodon sees them.
      {"https://www.youtube.com/@janedoe", 0,
       user(10, "https://www.youtube.com/@janedoe", "janedoe")},
      {"https://www.tiktok.com/@jane_doe", 0,
       user(16, "https://www.tiktok.com/@jane_doe", "jane_doe")},
      {"https://www.threads.net/@jane", 0, user(17, "https://www.threads.net/@jane", "jane")},
      {"https://github.com/jane/project", 0, user(20, "https://github.com/jane/project", "jane")},
      {"https://bsky.app/profile/jane.bsky.social", 0,
       user(15, "https://bsky.app/profile/jane.bsky.social", "jane.bsky.social")},
      {"https://www.reddit.com/r/cpp", 0, user(18, "https://www.reddit.com/r/cpp", "cpp")},
      // Positions stay right past characters outside the BMP.
      {"😀 https://www.instagram.com/jane", 0, user(13, "😀 https://www.instagram.com/jane", "jane")},
      // Without a web address a hint takes the text as it is; without one nothing is known.
      {" @jane ", 14, Profile(14, none, none, none, q("@jane"))},
      {"janedoe", 13, Profile(13, none, none, none, q("janedoe"))},
      {"janedoe", 0, Profile(0, q("janedoe"), none, none, none)},
      {"https://unknown.example/jane", 3,
       Profile(3, q("https://unknown.example/jane"), none, none,
               q("https://unknown.example/jane"))},
      {"x-apple:jane", 13, Profile(0, none, none, none, q("jane"))},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SocialProfileHelper::socialProfileFieldDataFromURL(q(c.text), c.hint), c.expected)
        << c.text;
  EXPECT_FALSE(SocialProfileHelper::socialProfileFieldDataFromURL(none, 13));
}

TEST(SocialProfileDataTest, ScreenNamesDictionaryAndProfileAddresses) {
  const Profile spaced(13, none, q("Jane"), none, q("  @jane "));
  EXPECT_EQ(spaced.screenName(false), q("jane"));
  EXPECT_EQ(spaced.screenName(true), q("@jane"));
  EXPECT_FALSE(Profile(13, q("https://x"), none, none, none).screenName(true));

  const Profile userOnly(13, none, none, none, q("jane"));
  const auto dictionary = userOnly.toDictionary();
  EXPECT_EQ(dictionary, (basis::Value::Dictionary{{q("user"), q("jane")}}));
  EXPECT_EQ(Profile(13, dictionary), userOnly);
  EXPECT_EQ(Profile(5, basis::Value::Dictionary{{q("url"), 3}, {q("name"), q("J")}}),
            Profile(5, none, q("J"), none, none));

  struct Case {
    Profile profile;
    std::optional<QString> expected;
  };
  auto named = [](std::uint64_t type, const char* name) {
    return Profile(type, none, none, none, q(name));
  };
  const Case cases[] = {
      {named(1, "jane"), q("https://facebook.com/jane")},
      {named(3, "jack"), q("https://x.com/jack")},
      {named(10, "@jane"), q("https://youtube.com/@jane")},
      {named(10, "c/jane"), q("https://youtube.com/c/jane")},
      {named(13, "jane"), q("https://www.instagram.com/jane")},
      {named(14, "@jane"), q("https://mastodon.social/@jane")},
      {named(14, "@jane@fosstodon.org"), q("https://fosstodon.org/@jane")},
      {named(15, "jane"), q("https://bsky.app/profile/jane.bsky.social")},
      {named(15, "jane.example.com"), q("https://bsky.app/profile/jane.example.com")},
      {named(16, "@jane"), q("https://www.tiktok.com/@jane")},
      {named(17, "jane"), q("https://www.threads.net/@jane")},
      {named(18, "r/cpp"), q("https://www.reddit.com/r/cpp")},
      {named(18, "jane"), q("https://www.reddit.com/user/jane")},
      {named(19, "@jane"), q("https://dribbble.com/jane")},
      {named(2, "jane"), none},
      {named(0x200D, "jane"), none}, // modifier bits: no network of its own
      {Profile(2, q("HTTPS://plus.google.com/jane"), none, none, none),
       q("HTTPS://plus.google.com/jane")},
      // LinkedIn addresses always pass through the normaliser.
      {Profile(4, q("https://de.linkedin.com/in/jane/?trk=x"), none, none, q("other")),
       q("https://de.linkedin.com/in/jane")},
      {Profile(4, q("https://www.linkedin.com/in/jane"), none, none, none), none},
      {named(22, "jane"), q("https://www.linkedin.com/in/jane/recent-activity/all/")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.profile.profileURL(), c.expected)
        << c.profile.type << " " << c.profile.user.value_or(QString()).toStdString();
}

TEST(SocialProfileAddressTest, BuildsCanonicalAddressesFromWhatIsTyped) {
  struct Case {
    std::uint64_t type;
    const char* text;
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {13, "@jane", q("https://www.instagram.com/jane")},
      {13, "jane", q("https://www.instagram.com/jane")},
      {0x200D, "jane", q("https://www.instagram.com/jane")},
      {13, "https://instagram.com/jane?x", q("https://instagram.com/jane?x")},
      {3, "@jack", q("https://x.com/jack")},
      {3, "HTTPS://TWITTER.COM/JACK", q("HTTPS://TWITTER.COM/JACK")},
      {3, "HTTP://twitter.com/jack", q("https://x.com/jack")},
      {10, "jane", q("https://www.youtube.com/@jane")},
      {10, "@jane", q("https://www.youtube.com/@jane")},
      {10, "c/jane", q("https://www.youtube.com/@jane")},
      {16, "jane", q("https://www.tiktok.com/@jane")},
      {16, "@jane", q("https://www.tiktok.com/@jane")},
      {17, "jane", q("https://www.threads.net/@jane")},
      {17, "@jane", q("https://www.threads.net/jane")},
      {18, "jane", q("https://www.reddit.com/user/jane")},
      {18, "@jane", q("https://www.reddit.com/user/jane")},
      {18, "r/cpp", q("https://www.reddit.com/user/cpp")},
      {18, "HTTP://reddit.com/r/cpp", q("https://www.reddit.com/r/cpp")},
      {14, "@jane@fosstodon.org", q("https://fosstodon.org/@jane")},
      {14, "@jane", q("https://mastodon.social/@jane")},
      {14, "jane", q("jane")},
      {14, "fosstodon.org/@jane", q("https://fosstodon.org/@jane")},
      {15, "jane.bsky.social", q("https://bsky.app/profile/jane.bsky.social")},
      {15, "@jane.example.com", q("https://bsky.app/profile/jane.example.com")},
      {15, "HTTPS://jane.example.com", q("https://bsky.app/profile/jane.example.com")},
      {12, "jane", q("https://jane.yelp.com")},
      {2, "jane", q("https://plus.google.com/jane/posts")},
      {9, "jane", q("https://link.gamecenter.apple.com/user/jane")},
      {1, "https://www.facebook.com/jane.doe/?ref=x", q("https://www.facebook.com/jane.doe")},
      {1, "https://www.facebook.com/profile.php?id=1",
       q("https://www.facebook.com/profile.php?id=1")},
      {1, "@jane", q("https://facebook.com/jane")},
      {1, "jane", q("https://facebook.com/jane")},
      {4, "jane", q("https://www.linkedin.com/in/jane")},
      {4, "company/acme", q("https://www.linkedin.com/company/acme")},
      {4, "https://fr.linkedin.com/in/jane/detail", q("https://fr.linkedin.com/in/jane")},
      {4, "https://www.linkedin.com/profile/view?id=123",
       q("https://www.linkedin.com/profile/view?id=123")},
      {4, "https://www.linkedin.com/profile/view?id=jane1", q("https://www.linkedin.com/in/jane1")},
      {4, "https://example.com/in/jane", q("https://example.com/in/jane")},
      {22, "jane", q("https://www.linkedin.com/in/jane/recent-activity/all/")},
      {22, "https://www.linkedin.com/company/acme",
       q("https://www.linkedin.com/company/acme/posts/")},
      {22, "https://www.linkedin.com/posts/jane_1", q("https://www.linkedin.com/posts/jane_1")},
      {22, "posts/jane_1", q("https://www.linkedin.com/posts/jane_1")},
      {5, "https://flickr.com/x", q("https://flickr.com/x")},
      {99, " jane ", q("jane")},
      {13, "   ", none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtraDataMO::socialProfileURLFromScreenName(q(c.text), c.type), c.expected)
        << c.type << " " << c.text;
  EXPECT_FALSE(ExtraDataMO::socialProfileURLFromScreenName(none, 13));
}

TEST(SocialProfileAddressTest, SmallParts) {
  EXPECT_EQ(ExtraDataMO::cleanUsernameFromURL(q("https://www.github.com/a/b"), q("github.com")),
            q("a/b"));
  EXPECT_FALSE(ExtraDataMO::cleanUsernameFromURL(q("https://github.com/"), q("github.com")));
  EXPECT_FALSE(ExtraDataMO::cleanUsernameFromURL(q("https://gitlab.com/a"), q("github.com")));
  EXPECT_FALSE(ExtraDataMO::cleanUsernameFromURL(q("jane"), q("github.com")));
  EXPECT_EQ(ExtraDataMO::lastComponentFromURL(q("https://x.com/jane")), q("jane"));
  EXPECT_EQ(ExtraDataMO::secondLastComponentFromURL(q("https://x.com/jane")), q("/"));
  EXPECT_EQ(ExtraDataMO::lastComponentFromURL(q("server.org/@jane")), q("@jane"));
  EXPECT_EQ(ExtraDataMO::secondLastComponentFromURL(q("server.org/@jane")), q("server.org"));
  EXPECT_EQ(ExtraDataMO::lastComponentFromURL(q("Jane Doe")), q("Jane Doe"));
  EXPECT_TRUE(ExtraDataMO::isLinkedInHost(q("DE.LinkedIn.com")));
  EXPECT_FALSE(ExtraDataMO::isLinkedInHost(q("notlinkedin.com")));
  EXPECT_TRUE(ExtraDataMO::isFacebookHost(q("Mobile.Facebook.com")));
  EXPECT_FALSE(ExtraDataMO::isFacebookHost(q("de.facebook.com")));
  EXPECT_TRUE(ExtraDataMO::isRecoverableLinkedInVanityIdentifier(q("12ж")));
  EXPECT_FALSE(ExtraDataMO::isRecoverableLinkedInVanityIdentifier(q("123")));
  EXPECT_FALSE(ExtraDataMO::normalizedFacebookProfileURLFrom(q("https://x.com/jane")));
}

} // namespace
} // namespace zentact
