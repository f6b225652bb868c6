#include "ParsellaTestSupport.h"

namespace zentact {
namespace {

QString u8(const char* text) {
  return QString::fromUtf8(text);
}

TEST(VisibleEmailEvidenceTest, AddressesAndNonAddresses) {
  const auto parser = testing::makeParser();
  EXPECT_EQ(parser->sanitizedVisibleEmailEvidenceIgnoringURLPath(u8("mailto:Ann.Lee@Example.com.")),
            u8("ann.lee@example.com"));
  EXPECT_EQ(parser->sanitizedVisibleEmailEvidenceIgnoringURLPath(u8("ann+news=x@example.com")),
            u8("ann+news=x@example.com"));
  EXPECT_EQ(parser->sanitizedVisibleEmailEvidenceIgnoringURLPath(u8("anna@m\u00fcller.de")),
            u8("anna@m\u00fcller.de"));
  const char* rejected[] = {
      "@handle",          "mailto:@x.com",      "%40x.com",
      ".@example.com",    "?q=ann@example.com", "/?ann@example.com",
      "#ann@example.com", "/#x@example.com",    "a@b@example.com",
      "@example.com",     "ann@localhost",      "ann@example.c",
      "ann@example.123",  "ann@exa..mple.com",  "ann@-example.com",
      "ann@example-.com", "a?id=1@example.com", "<ann@example.com>",
      "an n@example.com",
  };
  for (const char* text : rejected)
    EXPECT_EQ(parser->sanitizedVisibleEmailEvidenceIgnoringURLPath(u8(text)), std::nullopt) << text;
  EXPECT_TRUE(Parsella::visibleEmailEvidenceStartsWithBoundary(u8(" mailto:%40x")));
  EXPECT_FALSE(Parsella::visibleEmailEvidenceStartsWithBoundary(u8("a@x")));
  EXPECT_FALSE(Parsella::visibleEmailEvidenceStartsWithBoundary(u8("%41@x"))) << "%41 is a letter";
  EXPECT_TRUE(
      Parsella::emailDomainLabelsAreValid(u8("\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444")));
}

TEST(VisibleEmailEvidenceTest, TokensAroundRanges) {
  const auto parser = testing::makeParser();
  const QString text = u8("x,ann@example.com\nnext");
  EXPECT_EQ(Parsella::delimitedToken({4, 3}, text), u8("ann@example.com"));
  EXPECT_EQ(Parsella::delimitedToken({40, 1}, text), std::nullopt);
  EXPECT_TRUE(parser->rangeLiesInVisibleEmailEvidence({4, 3}, text));
  const QString glued = u8("Contact(ann@example.com)");
  EXPECT_FALSE(parser->rangeLiesInVisibleEmailEvidence({10, 3}, glued));
  const QString spaced = u8("Contact (ann@example.com)");
  EXPECT_TRUE(parser->rangeLiesInVisibleEmailEvidence({11, 3}, spaced));
}

TEST(URLPathPayloadTest, TokensThatAreTheTailOfAWebAddress) {
  const struct {
    const char* token;
    bool payload;
  } rows[] = {
      {"ann@example.com", false},      {"@ann", false},
      {"example.com/ann@x.y", true},   {"example/ann@x.y", false},
      {"example.com?u=ann@x.y", true}, {"?u=ann@x.y", false},
      {"host/a/b@x.y", true},          {"ex_ample.com/ann@x.y", false},
      {"//cdn/x@y.z", true},           {"a/mailto:b@c.d", true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Parsella::visibleEmailEvidenceTokenIsURLPathPayload(u8(row.token)), row.payload)
        << row.token;
}

TEST(URLPathPayloadTest, ExceptionsForLabelsAndNames) {
  const QString labelled = u8("Work E-Mail: example.com?x=ann@example.com");
  EXPECT_TRUE(Parsella::urlPathEmailTokenFollowsEmailLabel(u8("example.com?x=ann@example.com"), 13,
                                                           labelled));
  const QString named = u8("Anna Berg example.com?x=ann@example.com");
  EXPECT_FALSE(
      Parsella::urlPathEmailTokenFollowsEmailLabel(u8("example.com?x=ann@example.com"), 10, named));

  const QString token = u8("anna.berg/office@example.com");
  const struct {
    const char* text;
    bool holds;
  } rows[] = {
      {"Anna Berg anna.berg/office@example.com", true},
      {"Anna Berg work email: anna.berg/office@example.com", true},
      {"Anna Berg, Sales Team anna.berg/office@example.com", true},
      {"Peter Pan anna.berg/office@example.com", false},
  };
  for (const auto& row : rows) {
    const QString text = u8(row.text);
    EXPECT_EQ(Parsella::urlPathEmailTokenHostMatchesPrecedingName(token, text.indexOf(token), text),
              row.holds)
        << row.text;
  }
  const QString particle = u8("Anna van der Berg anna.vanderberg/x@example.com");
  EXPECT_TRUE(Parsella::urlPathEmailTokenHostMatchesPrecedingName(
      u8("anna.vanderberg/x@example.com"), particle.indexOf(u8("anna.")), particle));
  EXPECT_TRUE(Parsella::joinedLabelsStartWithSurnameParticle(u8("vanberg")));
  EXPECT_FALSE(Parsella::joinedLabelsStartWithSurnameParticle(u8("vanbe")));
  EXPECT_TRUE(Parsella::joinedLabelsStartWithSurnameParticle(u8("dea1")));
  EXPECT_FALSE(Parsella::joinedLabelsStartWithSurnameParticle(u8("van")));
}

} // namespace
} // namespace zentact
