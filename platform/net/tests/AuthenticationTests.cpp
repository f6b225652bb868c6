#include "net/http/Authentication.h"
#include "net/http/HTTPHeaders.h"

#include <gtest/gtest.h>

using namespace net;

TEST(AuthenticateHeader, ParsesEveryOfferInOrder) {
  struct Row {
    const char* why;
    QList<QString> fields;
    QList<AuthenticationOffer> expected;
  };
  using P = QMap<QString, QString>;
  const Row rows[] = {
      {"quoted realm",
       {R"(Basic realm="Contacts, Inc")"},
       {{AuthScheme::Basic, "Basic", P{{"realm", "Contacts, Inc"}}}}},
      {"two offers in one field, token and quoted values",
       {R"(Digest realm="r", qop="auth,auth-int", nonce="n1", algorithm=MD5, Basic realm="b")"},
       {{AuthScheme::Digest, "Digest",
         P{{"realm", "r"}, {"qop", "auth,auth-int"}, {"nonce", "n1"}, {"algorithm", "MD5"}}},
        {AuthScheme::Basic, "Basic", P{{"realm", "b"}}}}},
      {"offers over several fields, bare schemes",
       {"Negotiate", "NTLM", R"(Bearer realm="api", error="invalid_token")"},
       {{AuthScheme::Negotiate, "Negotiate", P{}},
        {AuthScheme::NTLM, "NTLM", P{}},
        {AuthScheme::Bearer, "Bearer", P{{"realm", "api"}, {"error", "invalid_token"}}}}},
      {"token68 with padding, scheme case ignored",
       {"ntlm TlRMTVNTUAACAAAA==, negotiate abc"},
       {{AuthScheme::NTLM, "ntlm", P{{"", "TlRMTVNTUAACAAAA=="}}},
        {AuthScheme::Negotiate, "negotiate", P{{"", "abc"}}}}},
      {"escaped quote, unknown scheme kept",
       {R"(Custom realm="a \"b\"")"},
       {{AuthScheme::Other, "Custom", P{{"realm", "a \"b\""}}}}},
      {"junk is skipped",
       {", , =x, Basic realm=plain"},
       {{AuthScheme::Basic, "Basic", P{{"realm", "plain"}}}}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(parseAuthenticateHeaders(row.fields), row.expected) << row.why;
}

TEST(HTTPHeaders, SetReplacesAppendJoinsAndNamesIgnoreCase) {
  HTTPHeaders h;
  h.set("Accept", "text/xml");
  h.append("accept", "application/json");
  h.set("Depth", "0");
  h.set("DEPTH", "1");
  h.append("Authorization", "a");
  h.append("Authorization", "b");
  EXPECT_EQ(h.value("ACCEPT"), QStringLiteral("text/xml,application/json"));
  EXPECT_EQ(h.value("depth"), QStringLiteral("1"));
  EXPECT_EQ(h.value("Authorization"), QStringLiteral("a,b"));
  EXPECT_EQ(h.fields().size(), 3);
  EXPECT_EQ(h.fields()[1].first, QStringLiteral("Depth")) << "the first spelling stays";
  EXPECT_FALSE(h.value("Cookie"));

  HTTPHeaders response{{"Set-Cookie", "a=1"}, {"set-cookie", "b=2"}};
  EXPECT_EQ(response.values("Set-Cookie"), (QList<QString>{"a=1", "b=2"}));
  EXPECT_EQ(response.value("Set-Cookie"), QStringLiteral("a=1, b=2"));
}
