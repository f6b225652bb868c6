#include "WebDAVTestSupport.h"

#include "net/xml/XMLDocument.h"

using namespace webdavtest;
using basis::Value;
using zentact::WebDAVRequestClient;

namespace {

const QString kCardDAV = QStringLiteral("urn:ietf:params:xml:ns:carddav");

Value::Array strings(std::initializer_list<const char*> list) {
  Value::Array out;
  for (const char* s : list) out.append(QString::fromUtf8(s));
  return out;
}

// The propstat of a response that answered with this property status.
Value propstat(const Value& response, long long status) {
  for (const auto& p : *response["propstat"].arrayIf())
    if (p["property status"].toInt64() == status) return p;
  return {};
}

class WebDAVResultsTests : public WebDAVTest {};

TEST_F(WebDAVResultsTests, PrincipalPropertiesOfBothServers) {
  // Radicale nests supported reports in "report"; Xandikos writes the status before
  // the properties and has no principal-collection-set.
  for (const char* server : {"radicale", "xandikos"}) {
    SCOPED_TRACE(server);
    auto result = resultOf(QStringLiteral("%1-propfind-principal").arg(QString::fromUtf8(server)));
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)["status"].toInt(), 207);
    const auto& responses = *(*result)["multistatus"].arrayIf();
    ASSERT_EQ(responses.size(), 1);
    EXPECT_EQ(responses[0]["href"].toString(), QStringLiteral("/user/"));
    const Value found = propstat(responses[0], 200);
    EXPECT_EQ(found["current-user-principal"].toString(), QStringLiteral("/user/"));
    EXPECT_TRUE(found["resourcetype"].toArray()->contains(Value(QStringLiteral("principal"))));
    EXPECT_TRUE(found[kCardDAV + QStringLiteral(" addressbook-home-set")].isString());
    if (QString::fromUtf8(server) == u"radicale") {
      EXPECT_EQ(found["principal-collection-set"], Value(strings({"/"})));
      EXPECT_EQ(found["supported-report-set"],
                Value(strings({"expand-property", "principal-search-property-set",
                               "principal-property-search"})));
      EXPECT_EQ(found["current-user-privilege-set"],
                Value(strings({"read", "all", "write", "write-properties", "write-content"})));
    } else {
      EXPECT_EQ(found["current-user-privilege-set"], Value(strings({"all"})));
      EXPECT_TRUE(propstat(responses[0], 404).contains(QStringLiteral("principal-collection-set")));
    }
  }
}

TEST_F(WebDAVResultsTests, SupportedReportsWithAndWithoutTheReportWrapper) {
  auto radicale = resultOf(QStringLiteral("radicale-propfind-reports"));
  auto xandikos = resultOf(QStringLiteral("xandikos-propfind-reports"));
  ASSERT_TRUE(radicale && xandikos);
  const Value r = propstat((*(*radicale)["multistatus"].arrayIf())[0], 200);
  const Value x = propstat((*(*xandikos)["multistatus"].arrayIf())[0], 200);
  EXPECT_TRUE(
      r["supported-report-set"].toArray()->contains(Value(QStringLiteral("sync-collection"))));
  EXPECT_EQ(
      x["supported-report-set"],
      Value(Value::Array{kCardDAV + QStringLiteral(" addressbook-multiget"),
                         kCardDAV + QStringLiteral(" addressbook-query"),
                         QStringLiteral("expand-property"), QStringLiteral("sync-collection")}));
  EXPECT_EQ(x["resourcetype"], Value(Value::Array{QStringLiteral("collection"),
                                                  kCardDAV + QStringLiteral(" addressbook")}));
}

TEST_F(WebDAVResultsTests, BookListingAndSyncTokens) {
  for (const char* server : {"radicale", "xandikos"}) {
    SCOPED_TRACE(server);
    const QString name = QString::fromUtf8(server);
    auto listing = resultOf(name + QStringLiteral("-propfind-book"));
    ASSERT_TRUE(listing);
    const auto& responses = *(*listing)["multistatus"].arrayIf();
    ASSERT_EQ(responses.size(), 2);
    // Found and missing properties of one resource: two propstats, 200 and 404.
    EXPECT_EQ(responses[1]["propstat"].size(), 2);
    EXPECT_TRUE(propstat(responses[1], 200)["getetag"].toString()->startsWith(u'"'));
    EXPECT_TRUE(propstat(responses[1], 404).contains(QStringLiteral("displayname")));

    auto sync = resultOf(name + QStringLiteral("-sync-collection"));
    ASSERT_TRUE(sync);
    EXPECT_FALSE((*sync)["sync-token"].toString()->isEmpty());
    EXPECT_EQ((*sync)["multistatus"].size(), 1);
  }
}

TEST_F(WebDAVResultsTests, ErrorsAndOddAnswers) {
  // Xandikos reports a missing resource inside a multistatus, with a full-URL href.
  auto missing = resultOf(QStringLiteral("xandikos-propfind-missing"));
  ASSERT_TRUE(missing);
  const auto& response = (*(*missing)["multistatus"].arrayIf())[0];
  EXPECT_EQ(response["status"].toInt(), 404);
  EXPECT_FALSE(response.contains(QStringLiteral("propstat")));

  // An unknown report: the response carries its error element as text.
  auto search = resultOf(QStringLiteral("xandikos-principal-search"));
  ASSERT_TRUE(search);
  EXPECT_EQ((*(*search)["multistatus"].arrayIf())[0]["status"].toInt(), 403);

  // Plain-text error bodies add no "error" entry; 412 is outside the error range.
  auto radicaleMissing = resultOf(QStringLiteral("radicale-propfind-missing"));
  ASSERT_TRUE(radicaleMissing);
  EXPECT_EQ((*radicaleMissing)["status"].toInt(), 404);
  EXPECT_FALSE(radicaleMissing->contains(QStringLiteral("error")));
  auto conflict = resultOf(QStringLiteral("radicale-put-card-again"));
  ASSERT_TRUE(conflict);
  EXPECT_EQ(conflict->keys(), (QStringList{"headers", "status", "url"}));
}

TEST_F(WebDAVResultsTests, BrokenAndErrorBodies) {
  auto answer = [&](int status, const QByteArray& type, const QByteArray& body) {
    server.setHandler([=](const net::LoopbackRequest&) {
      auto r = net::LoopbackResponse::text(status, body);
      r.headers.clear();
      r.addHeader("Content-Type", type);
      return r;
    });
    Outcome outcome;
    run(outcome, [&](auto c, auto e) { client->get(server.url(), std::nullopt, c, e); });
  };

  answer(207, "text/xml", "this is not XML at all");
  EXPECT_FALSE(client->unprocessedResultFromLastRequest());
  EXPECT_TRUE(client->error());

  // A response without href and with a status line that holds no number still counts,
  // as does its neighbour.
  answer(207, "text/xml",
         "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:status>broken</d:status></d:response>"
         "<d:response><d:href>\n/b/</d:href><d:status>HTTP/1.1 200 OK</d:status></d:response>"
         "<d:response><d:href>\n\n/c/</d:href></d:response></d:multistatus>");
  auto partial = client->unprocessedResultFromLastRequest();
  ASSERT_TRUE(partial);
  const auto& responses = *(*partial)["multistatus"].arrayIf();
  ASSERT_EQ(responses.size(), 3);
  EXPECT_EQ(responses[0]["status"].toInt(), 0);
  EXPECT_FALSE(responses[0].contains(QStringLiteral("href")));
  EXPECT_EQ(responses[1]["href"].toString(), QStringLiteral("/b/"));
  EXPECT_EQ(responses[2]["href"].toString(), QStringLiteral("\n/c/"));

  answer(403, "text/xml",
         "<d:error xmlns:d=\"DAV:\"><d:need-privileges><d:resource><d:href>/a/</d:href>"
         "<d:privilege><d:write/></d:privilege></d:resource></d:need-privileges></d:error>");
  auto denied = client->unprocessedResultFromLastRequest();
  ASSERT_TRUE(denied);
  Value::Dictionary pair{{QStringLiteral("href"), QStringLiteral("/a/")},
                         {QStringLiteral("privilege"), QStringLiteral("write")}};
  EXPECT_EQ((*denied)["error"], Value(Value::Array{Value::Dictionary{
                                    {QStringLiteral("need-privileges"), Value::Array{pair}}}}));

  answer(500, "text/html", "<!DOCTYPE HTML><html><body><p>Server exploded</p></body></html>");
  EXPECT_TRUE(client->isInternalServerErrorFromLastRequest());
  auto html = client->unprocessedResultFromLastRequest();
  ASSERT_TRUE(html);
  EXPECT_TRUE(
      (*html)["error"][0][QString()].toString()->contains(QStringLiteral("Server exploded")));

  answer(502, "text/html", "<!DOCTYPE HTML><html><body>gateway</body></html>");
  EXPECT_FALSE(client->isInternalServerErrorFromLastRequest());
  EXPECT_FALSE(client->unprocessedResultFromLastRequest()->contains(QStringLiteral("error")));

  answer(400, "application/json", R"({"error": {"message": "bad", "status": "INVALID"}})");
  auto json = client->unprocessedResultFromLastRequest();
  ASSERT_TRUE(json);
  EXPECT_TRUE(json->contains(QStringLiteral("jsonObj")));
  EXPECT_EQ((*json)["error"][0]["json-error"].toString(), QStringLiteral("bad"));
  EXPECT_EQ((*json)["error"][0]["error-status"].toString(), QStringLiteral("INVALID"));

  client->expectJSONResponse = true;
  answer(200, "application/json", "{broken");
  EXPECT_FALSE(client->unprocessedResultFromLastRequest());
  EXPECT_TRUE(client->error());
}

TEST_F(WebDAVResultsTests, StatusLinesHrefsAndTypedValues) {
  const std::pair<const char*, long long> lines[] = {
      {"HTTP/1.1 200 OK", 200}, {"HTTP/1.1 404 Not Found", 404}, {"", 0},
      {"HTTP/1.1  200", 0},     {"HTTP/1.1\t207", 207},          {"HTTP/1.1\n200", 0}};
  for (const auto& [line, status] : lines)
    EXPECT_EQ(WebDAVRequestClient::statusValueFromString(QString::fromUtf8(line)), status) << line;
  EXPECT_EQ(WebDAVRequestClient::statusValueFromString(std::nullopt), 0);

  EXPECT_TRUE(WebDAVRequestClient::isEqualToHREF(QStringLiteral("/a/b"), QStringLiteral("/a/b/")));
  EXPECT_FALSE(
      WebDAVRequestClient::isEqualToHREF(QStringLiteral("/a%20b"), QStringLiteral("/a b")));
  EXPECT_FALSE(WebDAVRequestClient::isEqualToHREF(QStringLiteral("/a"), std::nullopt));

  net::XMLElement principal(QStringLiteral("DAV:"), QStringLiteral("current-user-principal"));
  principal.addChild(QStringLiteral("DAV:"), QStringLiteral("unauthenticated"));
  EXPECT_EQ(client->valueForElement(principal, QStringLiteral("current-user-principal")),
            Value(QStringLiteral("unauthenticated")));
}

} // namespace
