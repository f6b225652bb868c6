#include "ZentactModel/Shared/Utilities/NotesAutoLinkifier.h"

#include "Fundex/AttributedStrings/TextAttributes.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using namespace NotesAutoLinkifier;
using attributed::kLinkAttribute;

QStringList described(const std::vector<ScannedLink>& links, const QString& text) {
  QStringList list;
  for (const ScannedLink& link : links)
    list.append(text.mid(link.range.location, link.range.length) + QStringLiteral(" => ") +
                link.url.absoluteString());
  return list;
}

basis::Url url(const char* text) {
  return *basis::Url::fromString(QString::fromUtf8(text));
}

TEST(NotesAutoLinkifier, ScansWebAddressesTelephoneLinksAndNumbers) {
  const struct {
    const char* text;
    bool links;
    bool data;
    QStringList expected;
  } cases[] = {
      {"", true, true, {}},
      {"Call +1 (415) 555-0132 today", true, true, {"+1 (415) 555-0132 => tel:+14155550132"}},
      {"Call +1 (415) 555-0132 today", true, false, {}},
      // The written link wins over the number inside it; the web address comes first.
      {"www.example.com or tel:+1-415-555-0132.",
       true,
       true,
       {"www.example.com => http://www.example.com", "tel:+1-415-555-0132 => tel:+1-415-555-0132"}},
      {"www.example.com or tel:+1-415-555-0132.",
       false,
       true,
       {"tel:+1-415-555-0132 => tel:+1-415-555-0132"}},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(described(scanLinks(text, c.links, c.data), text), c.expected) << c.text;
  }
  std::stop_source cancelled;
  cancelled.request_stop();
  EXPECT_TRUE(
      scanLinks(QStringLiteral("www.example.com"), true, true, cancelled.get_token()).empty());
}

TEST(NotesAutoLinkifier, TelephoneURLsKeepOnlyDialableCharacters) {
  EXPECT_EQ(telephoneURL(QStringLiteral("+1 (415) 555-0132"), QStringLiteral("+1 (415) 555-0132")),
            url("tel:+14155550132"));
  EXPECT_EQ(telephoneURL(QStringLiteral("415 555 0132"), QStringLiteral("415 555 0132")),
            url("tel:4155550132"));
  // The plus of the matched text counts; "#" and "*" survive encoded.
  EXPECT_EQ(telephoneURL(QStringLiteral("44 20*31#"), QStringLiteral(" +44 20*31#")),
            url("tel:+4420%2A31%23"));
  EXPECT_FALSE(telephoneURL(QStringLiteral("+#*"), QStringLiteral("+#*")));
}

TEST(NotesAutoLinkifier, ComparesVisibleTextWithItsTarget) {
  const struct {
    const char* text;
    const char* url;
    bool matches;
  } cases[] = {
      {" www.example.com ", "https://www.example.com", true},
      {"www.example.com", "http://www.example.com", true},
      {"www.other.com", "https://www.example.com", false},
      {"see www.example.com", "https://www.example.com", false},
      {"tel:+1-415-555-0132", "tel:+14155550132", true},
      {"tel:+1 (415) 555.0132", "tel:+14155550132", false}, // the blank ends the written link
      {"+1 (415) 555-0132", "tel:+14155550132", true},
      {"Jane", "tel:+14155550132", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(visibleText(QString::fromUtf8(c.text), url(c.url)), c.matches) << c.text;
  }
  EXPECT_EQ(fullRangeScannedURL(QStringLiteral("  www.example.com\n")),
            url("http://www.example.com"));
  EXPECT_FALSE(fullRangeScannedURL(QStringLiteral("www.example.com x")));
  EXPECT_EQ(httpsUpgradedURL(url("http://www.example.com/a")), url("https://www.example.com/a"));
  EXPECT_EQ(httpsUpgradedURL(url("http://example.com/a")), url("http://example.com/a"));
}

TEST(NotesAutoLinkifier, DisplayLinksNeverReplaceExistingLinks) {
  basis::AttributedString text(QStringLiteral("www.example.com and www.other.org"));
  text.addAttribute(kLinkAttribute, QStringLiteral("https://mine.example"), {0, 3});
  applyDisplayLinks(scanLinks(text.string()), text);
  EXPECT_EQ(text.attribute(kLinkAttribute, 0),
            basis::Value(QStringLiteral("https://mine.example")));
  EXPECT_TRUE(text.attribute(kAutoLinkMarkerAttribute, 5).isNull());
  EXPECT_EQ(text.attribute(kLinkAttribute, 20),
            basis::Value(QStringLiteral("http://www.other.org")));
  EXPECT_EQ(text.attribute(kAutoLinkMarkerAttribute, 20), basis::Value(true));
}

class FakeTextView : public LinkableTextView {
public:
  basis::AttributedString storage;
  basis::Value::Dictionary typing;
  int edits = 0;
  const basis::AttributedString* textStorage() const override { return &storage; }
  void editTextStorage(const std::function<void(basis::AttributedString&)>& edit) override {
    ++edits;
    edit(storage);
  }
  basis::Value::Dictionary typingAttributes() const override { return typing; }
  void setTypingAttributes(const basis::Value::Dictionary& attributes) override {
    typing = attributes;
  }
  bool isAutomaticLinkDetectionEnabled() const override { return true; }
  bool isAutomaticDataDetectionEnabled() const override { return true; }
};

TEST(NotesAutoLinkifier, RelinkingReplacesStaleAutoLinksAndKeepsTheUsersOwn) {
  FakeTextView view;
  view.storage =
      basis::AttributedString(QStringLiteral("www.example.co was here, Jane, www.site.org"));
  // A marked link whose text no longer scans as that link.
  view.storage.addAttribute(kLinkAttribute, QStringLiteral("http://www.example.com"), {0, 14});
  view.storage.addAttribute(kAutoLinkMarkerAttribute, true, {0, 14});
  // The user's own link on a name, and one exactly on a scanned link.
  view.storage.addAttribute(kLinkAttribute, QStringLiteral("mailto:jane@example.com"), {25, 4});
  view.storage.addAttribute(kLinkAttribute, QStringLiteral("http://www.site.org"), {31, 12});
  // A marker left without a link.
  view.storage.addAttribute(kAutoLinkMarkerAttribute, true, {15, 3});
  view.typing = {{kLinkAttribute, QStringLiteral("x")}};

  relink(view, {{QStringLiteral("NSFont"), QStringLiteral("r")}});
  const auto& s = view.storage;
  EXPECT_EQ(s.attribute(kLinkAttribute, 0), basis::Value(QStringLiteral("http://www.example.co")));
  EXPECT_EQ(s.attribute(kAutoLinkMarkerAttribute, 0), basis::Value(true));
  EXPECT_TRUE(s.attribute(kLinkAttribute, 14).isNull());
  EXPECT_TRUE(s.attribute(kAutoLinkMarkerAttribute, 16).isNull());
  EXPECT_EQ(s.attribute(kLinkAttribute, 25),
            basis::Value(QStringLiteral("mailto:jane@example.com")));
  EXPECT_TRUE(s.attribute(kAutoLinkMarkerAttribute, 25).isNull());
  EXPECT_EQ(s.attribute(kAutoLinkMarkerAttribute, 31), basis::Value(true));
  EXPECT_EQ(view.typing,
            (basis::Value::Dictionary{{QStringLiteral("NSFont"), QStringLiteral("r")}}));

  FakeTextView empty;
  relink(empty, {{QStringLiteral("NSFont"), QStringLiteral("r")}});
  EXPECT_EQ(empty.edits, 0);
  EXPECT_EQ(empty.typing.size(), 1);
}

} // namespace
} // namespace zentact
