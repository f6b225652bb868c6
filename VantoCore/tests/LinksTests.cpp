#include "VantoCore/Utilities/MiscCategories+Links.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {
QString dashMarker() {
  return u"-::~:~::~"_qs + u":~"_qs.repeated(35) + u"::~:~::-"_qs;
}
QString webexMarker() {
  return u"="_qs + u"~"_qs.repeated(26) + u"Webex"_qs + u"~"_qs.repeated(26) + u"="_qs;
}
} // namespace

TEST(Links, Detection) {
  EXPECT_TRUE(isURL(u"https://example.com/a and more"));
  EXPECT_FALSE(isURL(u"see https://example.com"));
  EXPECT_EQ(detectedURL(u"[label](https://example.com/x)"_qs).value().absoluteString(),
            u"https://example.com/x");
  EXPECT_EQ(detectedURL(u"https://example.com/a b"_qs).value().absoluteString(),
            u"https://example.com/a%20b");
  EXPECT_EQ(firstMarkdownLinkFromString(u"no link"_qs), std::nullopt);
  EXPECT_EQ(extractURLUsingRegex(u"read (see http://en.wikipedia.org/wiki/Foo_(bar)), then."_qs)
                ->absoluteString(),
            u"http://en.wikipedia.org/wiki/Foo_(bar)");
  EXPECT_EQ(urlDomain(basis::Url::fromString(u"https://a.b.example.com/x"_qs).value()),
            u"b.example.com");
  EXPECT_EQ(urlDomain(basis::Url::fromString(u"https://example.com"_qs).value()), u"example.com");
}

TEST(Links, DisplayStrings) {
  struct Row {
    QString link;
    QString expected;
    const char* proves;
  } rows[] = {
      {u"mailto:bad,anna@example.com"_qs, u"anna@example.com"_qs,
       "invalid recipients are left out"},
      {u"message:%3Cid@x%3E"_qs, u"message:%3Cid@x%3E"_qs, "message links show as themselves"},
      {u"https://meet.google.com/abc-defg-hij"_qs, u"Join Google Meet"_qs, "conference service"},
      {u"skype:anna;bob?call"_qs, u"Skype Call: anna, bob"_qs, "skype recipients"},
      {u"addressbook://ABCDEF"_qs, u"addressbook://ABCDEF"_qs, "no address book here"},
      {u"https://example.com"_qs, u"https://example.com"_qs, "anything else"},
      {QString(), u""_qs, "no link"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(displayStringForURLString(row.link), row.expected) << row.proves;
}

TEST(Links, ConferenceInvitations) {
  const QString zoom =
      u"Agenda\n"_qs + dashMarker() +
      u"\nJoin https://us02web.zoom.us/j/111\nor https://zoom.us/j/222?pwd=abc\n"_qs +
      dashMarker() + u"\n"_qs;
  EXPECT_EQ(extractZoomUsLink(zoom), u"https://zoom.us/j/222?pwd=abc");
  EXPECT_EQ(extractZoomUsLink(u"Call at https://zoom.us/j/333 today"_qs), u"https://zoom.us/j/333");
  EXPECT_EQ(extractZoomUsLink(u"nothing"_qs), std::nullopt);

  const QString meet =
      dashMarker() + u"\nJoin: https://meet.google.com/abc-defg-hij\n"_qs + dashMarker();
  EXPECT_EQ(extractGoogleHangoutsLink(meet), u"https://meet.google.com/abc-defg-hij");
  EXPECT_EQ(extractConferenceCallLink(meet), u"https://meet.google.com/abc-defg-hij");
  const QString redirect = dashMarker() + u"\nhttps://www.google.com/url?q=x\n"_qs;
  EXPECT_EQ(extractGoogleHangoutsLink(redirect), std::nullopt);
}

TEST(Links, Footers) {
  const QString block = webexMarker() + u"\nJoin the meeting\n"_qs + webexMarker();
  const QString text = u"Notes\n"_qs + block + u"\nafter"_qs;
  basis::TextRange range;
  EXPECT_EQ(extractWebexFooterText(text, &range), block);
  EXPECT_EQ(range.location, 6);
  EXPECT_EQ(extractGotoMeetingFooterText(text), block);

  QString withFooter = text;
  replaceWebexFooterTextWith(withFooter, u"[footer]"_qs);
  EXPECT_EQ(withFooter, u"Notes\n[footer]\nafter");

  QString plain = u"Notes"_qs;
  replaceZoomUsFooterTextWith(plain, u"Zoom"_qs);
  EXPECT_EQ(plain, u"Notes\nZoom");
  replaceZoomUsFooterTextWith(plain, QString());
  EXPECT_EQ(plain, u"Notes\nZoom");
}
