#include "ZentactModel/GoogleLabels/GoogleContactAuthorization.h"
#include "ZentactModel/GoogleLabels/PaginatedNetworkRequest.h"
#include "ZentactModel/GoogleLabels/PeopleSearchRecords.h"
#include "basis/tasks/TaskHandle.h"
#include "net/http/URLError.h"
#include "net/testing/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <future>

using namespace zentact;
namespace ps = zentact::peoplesearch;

namespace {

struct NumberPage {
  using Item = int;
  QList<int> values;
  std::optional<QString> next;
  QList<int> items() const { return values; }
};
void jsonDecode(const basis::JsonDecoder& in, NumberPage& page) {
  page.values = in.get<QList<int>>("values");
  page.next = in.getIfPresent<QString>("next");
}

net::ScriptedResponse page(int status, const QByteArray& body) {
  net::ScriptedResponse r;
  r.statusCode = status;
  r.body = body;
  return r;
}

template <class T>
T run(basis::Task<T> task) {
  return std::async(std::launch::async, [&] { return basis::blockOn(std::move(task)); }).get();
}

GoogleOAuthAuthorization authorization(std::optional<QString> token,
                                       std::optional<QString> authorizationScope) {
  GoogleOAuthAuthorizationState state;
  if (token)
    state.lastTokenResponse = GoogleOAuthResponseScope{*token};
  else
    state.lastTokenResponse = GoogleOAuthResponseScope{};
  state.lastAuthorizationResponse = GoogleOAuthResponseScope{authorizationScope};
  return GoogleOAuthAuthorization{state};
}

} // namespace

TEST(PaginatedNetworkRequest, FollowsTheBuilderAndRetriesAFailedPage) {
  auto transport = std::make_shared<net::ScriptedTransport>();
  net::URLSessionConfiguration configuration;
  configuration.transport = transport;
  auto session = std::make_shared<net::URLSession>(
      configuration, nullptr, basis::DispatchQueue(QStringLiteral("paged.test")));
  PaginatedNetworkRequest<NumberPage> request(
      *basis::Url::fromString(QStringLiteral("https://api.example/list")), session,
      [](const std::optional<basis::Url>&,
         const std::optional<NumberPage>& p) -> std::optional<basis::Url> {
        if (!p || !p->next) return std::nullopt;
        return basis::Url::fromString("https://api.example/list?page=" + *p->next);
      });

  transport->enqueue(page(200, R"({"values":[1,2],"next":"2"})"));
  transport->enqueue(net::ScriptedResponse::failure(net::URLError::NotConnectedToInternet));
  transport->enqueue(page(200, R"({"values":[],"next":"3"})"));
  transport->enqueue(page(200, R"({"values":[3]})"));
  auto it = request.makeAsyncIterator();
  EXPECT_EQ(run(it.next()), (QList<int>{1, 2}));
  try {
    run(it.next());
    ADD_FAILURE();
  } catch (const PaginatedNetworkError& e) {
    ASSERT_TRUE(e.as<PaginatedNetworkError::UrlError>());
    EXPECT_EQ(e.as<PaginatedNetworkError::UrlError>()->error.code(),
              net::URLError::NotConnectedToInternet);
  }
  EXPECT_EQ(run(it.next()), QList<int>{});
  EXPECT_EQ(run(it.next()), QList<int>{3});
  EXPECT_FALSE(run(it.next()));
  const auto requests = transport->requests();
  ASSERT_EQ(requests.size(), 4);
  EXPECT_EQ(requests[1].request.url().absoluteString(), requests[2].request.url().absoluteString());

  // A fresh iterator starts from the first page; a 404 and a body without a required key end it.
  transport->enqueue(page(404, "{}"));
  auto again = request.makeAsyncIterator();
  try {
    run(again.next());
    ADD_FAILURE();
  } catch (const PaginatedNetworkError& e) {
    ASSERT_TRUE(e.as<PaginatedNetworkError::StatusCode>());
    EXPECT_EQ(e.as<PaginatedNetworkError::StatusCode>()->response.statusCode(), 404);
  }
  EXPECT_EQ(transport->requests().last().request.url().absoluteString(),
            QStringLiteral("https://api.example/list"));
  transport->enqueue(page(200, R"({"next":"2"})"));
  EXPECT_THROW(run(again.next()), PaginatedNetworkError);
}

TEST(GoogleContactAuthorization, GrantsFromScopeTexts) {
  const GooglePeopleSettings s;
  EXPECT_EQ(GoogleContactAuthorization::scopes(false), QStringList{s.cardDAVScope});
  EXPECT_EQ(GoogleContactAuthorization::scopes(true),
            (QStringList{s.cardDAVScope, s.contactsScope}));

  using G = GoogleContactOAuthGrant;
  struct Case {
    std::optional<QString> token;
    std::optional<QString> authorization;
    G grant;
  };
  const Case cases[] = {
      {s.cardDAVScope + " " + s.contactsScope, std::nullopt, G::cardDAVAndContacts},
      {s.contactsScope + "  " + s.cardDAVScope, std::nullopt, G::cardDAVAndContacts},
      {std::nullopt, s.cardDAVScope, G::cardDAVOnly},
      {QString(), s.cardDAVScope + " " + s.contactsScope, G::missingCardDAV},
      {s.contactsScope, std::nullopt, G::missingCardDAV},
      {s.cardDAVScope.toUpper(), std::nullopt, G::missingCardDAV},
      {std::nullopt, std::nullopt, G::undetermined},
  };
  for (const Case& c : cases) {
    const auto auth = authorization(c.token, c.authorization);
    EXPECT_EQ(GoogleContactAuthorization::grant(&auth), c.grant)
        << c.token.value_or("-").toStdString();
  }
  EXPECT_EQ(GoogleContactAuthorization::grant(nullptr), G::undetermined);
  const GoogleOAuthAuthorization stateless;
  EXPECT_EQ(GoogleContactAuthorization::grant(&stateless), G::undetermined);
  EXPECT_EQ(googleContactOAuthGrant(0), G::undetermined);
  EXPECT_FALSE(googleContactOAuthGrant(4));

  const basis::Error error = GoogleContactAuthorization::missingCardDAVError();
  EXPECT_EQ(error.domain(), QStringLiteral("com.ostrel.Zentact.GoogleContactAuthorization"));
  EXPECT_EQ(error.code(), 1);
  EXPECT_EQ(error.localizedDescription(),
            QString::fromUtf8("Google didn\u2019t grant access to sync contacts. Sign in again and "
                              "allow access to your contacts."));
}

TEST(PeopleSearchRecords, ReadWriteAndDirectoryUnavailable) {
  EXPECT_FALSE(basis::decodeJsonBytes<ps::PeopleSearchResponse>("{}").results);
  const auto directory = basis::decodeJsonBytes<ps::DirectorySearchResponse>("{}");
  EXPECT_FALSE(directory.people || directory.nextPageToken || directory.totalSize);
  EXPECT_THROW(basis::decodeJsonBytes<ps::DirectorySearchResponse>(R"({"totalSize":"3"})"),
               basis::CodingException);

  const QByteArray answer =
      R"({"results":[{"person":{"resourceName":"people/c1","names":[{"metadata":{"primary":true,"source":{"type":"CONTACT","id":"1"}},"displayName":"Ada"}],"emailAddresses":[{"type":"home"},{"value":"ada@example.com"}]}}]})";
  const auto search = basis::decodeJsonBytes<ps::PeopleSearchResponse>(answer);
  const ps::Person& person = *search.results->first().person;
  EXPECT_EQ(person.names->first().displayName, QStringLiteral("Ada"));
  EXPECT_FALSE(person.emailAddresses->first().value);
  EXPECT_EQ(basis::encodeJsonBytes(search), answer);

  const QByteArray unavailable =
      R"({"error":{"code":400,"message":"Must be a G Suite domain user.","status":"FAILED_PRECONDITION"}})";
  EXPECT_TRUE(ps::isDirectoryUnavailableResponse(400, unavailable));
  EXPECT_FALSE(ps::isDirectoryUnavailableResponse(403, unavailable));
  EXPECT_FALSE(ps::isDirectoryUnavailableResponse(400, std::nullopt));
  for (
      const char* other :
      {R"({"error":{"code":403,"message":"Must be a G Suite domain user.","status":"FAILED_PRECONDITION"}})",
       R"({"error":{"code":400,"status":"FAILED_PRECONDITION"}})",
       R"({"error":{"code":400,"message":"must be a g suite domain user.","status":"FAILED_PRECONDITION"}})"}) {
    EXPECT_FALSE(ps::isDirectoryUnavailableResponse(400, QByteArray(other))) << other;
  }
}
