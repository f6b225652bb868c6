// Address resolution end to end on the test loop: the service and its requests, the
// cascade with its cache and cancellation, the language model step with a scripted
// model, Google geocoding against a loopback TLS server, the platform geocoder step with
// the fake geocoder, and the data-detector fallback with a scripted detector.

#include "Parsella/Address/AddressResolutionService.h"

#include "net/testing/LoopbackServer.h"
#include "os/FakeGeocoder.h"

#include "basis/data/Digest.h"
#include "basis/dispatch/TestLoop.h"
#include "basis/tasks/TaskHandle.h"
#include "basis/time/Locale.h"
#include "basis/url/Url.h"
#include "basis/url/UrlComponents.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace zentact {
namespace {

using S = AddressResolutionService;

QString u8(const char* text) {
  return QString::fromUtf8(text);
}

AddressComponents comps(std::initializer_list<std::pair<const char*, const char*>> entries) {
  AddressComponents c;
  for (const auto& [k, v] : entries) c.insert(u8(k), u8(v));
  return c;
}

// A language model whose replies a test scripts: a text, an error, or a delay on the
// test clock before the reply.
class ScriptedModel final : public SystemLanguageModel {
public:
  struct Reply {
    QString text;
    bool fails = false;
    double delay = 0;
  };
  bool available = true;

  void script(Reply reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
  }
  QStringList prompts() const {
    std::lock_guard lock(mutex_);
    return prompts_;
  }

  bool isAvailable() const override { return available; }
  basis::Task<QString> respond(QString instructions, QString prompt,
                               LanguageModelGuardrails guardrails) override {
    Reply reply;
    {
      std::lock_guard lock(mutex_);
      prompts_.append(prompt);
      lastInstructions = instructions;
      lastGuardrails = guardrails;
      if (!replies_.empty()) {
        reply = replies_.front();
        replies_.pop_front();
      }
    }
    if (reply.delay > 0) co_await basis::sleepFor(reply.delay);
    if (reply.fails) throw basis::Exception(QString::fromUtf8("model exploded"));
    co_return reply.text;
  }

  QString lastInstructions;
  LanguageModelGuardrails lastGuardrails = LanguageModelGuardrails::standard;

private:
  mutable std::mutex mutex_;
  std::deque<Reply> replies_;
  QStringList prompts_;
};

// A postal-address detector with fixed results.
class ScriptedDetector final : public DataDetector {
public:
  explicit ScriptedDetector(std::vector<DetectedData> results) : results_(std::move(results)) {}
  std::vector<DetectedData> matches(const QString&) const override { return results_; }

private:
  std::vector<DetectedData> results_;
};

DetectedData address(std::initializer_list<std::pair<const char*, const char*>> fields) {
  QMap<QString, QString> components;
  for (const auto& [k, v] : fields) components.insert(u8(k), u8(v));
  return DetectedData{DetectedData::Type::address, {0, 1}, components, std::nullopt};
}

os::Placemark streetPlacemark(const char* street, const char* city, const char* state,
                              const char* zip, const char* country, const char* code) {
  os::Placemark p;
  p.postalAddress = os::GeoPostalAddress{u8(street), u8(city),    u8(state), QString(),
                                         u8(zip),    u8(country), u8(code)};
  p.locality = u8(city);
  p.thoroughfare = u8(street);
  return p;
}

class AddressResolutionTest : public ::testing::Test {
protected:
  void SetUp() override {
    basis::Locale::setCurrent(basis::Locale(QStringLiteral("en_US")));
    geocoder_ = std::make_shared<os::FakeGeocoder>();
    os::installGeocoderFactory([g = geocoder_] { return g; });
    model_ = std::make_shared<ScriptedModel>();
    model_->available = false;
    SystemLanguageModel::install(model_);
    service_ = S::make();
    service_->configureLogwellWithBlock([this](const QString& line) { lines_.append(line); });
  }
  void TearDown() override {
    loop_.drain();
    os::installGeocoderFactory(nullptr);
    SystemLanguageModel::install(nullptr);
    S::resetFoundationModelSettings();
    basis::Locale::resetCurrent();
  }

  struct Result {
    bool called = false;
    std::optional<AddressComponents> components;
  };

  std::shared_ptr<Result> resolve(const QString& text, std::optional<QString> keyHint = {},
                                  std::optional<QString> hint = {}) {
    auto result = std::make_shared<Result>();
    request_ =
        service_->resolveAddress(text, keyHint, hint, [result](std::optional<AddressComponents> c) {
          EXPECT_TRUE(basis::DispatchQueue::isMainThread());
          EXPECT_FALSE(result->called);
          result->called = true;
          result->components = std::move(c);
        });
    return result;
  }

  template <class T>
  T run(basis::Task<T> task) {
    std::optional<T> out;
    auto runner = [](basis::Task<T> t, std::optional<T>* o) -> basis::Task<void> {
      o->emplace(co_await std::move(t));
    };
    basis::detach(runner(std::move(task), &out), basis::DispatchQueue::main());
    EXPECT_TRUE(loop_.runUntil([&] { return out.has_value(); }, 60));
    loop_.drain();
    return std::move(*out);
  }

  basis::TestLoop loop_;
  std::shared_ptr<os::FakeGeocoder> geocoder_;
  std::shared_ptr<ScriptedModel> model_;
  std::shared_ptr<S> service_;
  std::shared_ptr<AddressResolutionRequest> request_;
  QStringList lines_;
};

TEST_F(AddressResolutionTest, RequestDeliversOnceAndNeverAfterCancel) {
  int calls = 0;
  auto request =
      AddressResolutionRequest::make(geocoder_, [&](std::optional<AddressComponents>) { ++calls; });
  request->deliver(comps({{"city", "X"}}));
  request->deliver(comps({{"city", "Y"}}));
  request->cancel();
  request->cancel();
  loop_.drain();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(request->isCancelled());

  auto cancelled =
      AddressResolutionRequest::make(geocoder_, [&](std::optional<AddressComponents>) { ++calls; });
  cancelled->cancel();
  cancelled->deliver(comps({{"city", "X"}}));
  loop_.drain();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(geocoder_->cancelCount(), 2); // after delivery too
  EXPECT_FALSE(cancelled->geocoder());
}

TEST_F(AddressResolutionTest, ServiceSettingsAndLogging) {
  service_->setGoogleAPIKey(u8("  key-1 \n"));
  EXPECT_EQ(service_->googleAPIKey(), u8("key-1"));
  service_->setGoogleAPIKey(std::nullopt);
  EXPECT_EQ(service_->googleAPIKey(), std::nullopt);
  EXPECT_EQ(service_->foundationModelGuardrails(),
            LanguageModelGuardrails::permissiveContentTransformations);
  service_->setFoundationModelGuardrails(LanguageModelGuardrails::standard);
  EXPECT_EQ(service_->foundationModelGuardrails(), LanguageModelGuardrails::standard);

  // A fresh service's log value swallows everything; a configured one gets bare texts.
  auto quiet = S::make();
  quiet->log(u8("nobody hears this"), Logwell::LogType::error);
  service_->log(u8("seen"), Logwell::LogType::debug);
  EXPECT_EQ(lines_, QStringList{u8("seen")});
}

TEST_F(AddressResolutionTest, EmptyTextResolvesToNothing) {
  const auto result = resolve(u8("  \n "));
  EXPECT_FALSE(request_->geocoder());
  request_->cancel();
  loop_.drain();
  EXPECT_TRUE(result->called);
  EXPECT_FALSE(result->components);
  EXPECT_EQ(lines_, (QStringList{u8("Resolve request received text='' keyHint=nil countryHint=nil"),
                                 u8("Resolve request ignored due to empty input")}));
  EXPECT_TRUE(geocoder_->requests().isEmpty());
}

TEST_F(AddressResolutionTest, CascadeResolvesThroughTheGeocoderAndCaches) {
  const QString text = u8("1 Main St, Springfield, IL 62701");
  geocoder_->setAnswer(
      text, {{streetPlacemark("1 Main St", "Springfield", "IL", "62701", "United States", "US")},
             std::nullopt});
  const auto first = resolve(text, CONTACT_ADDRESS_STREET, u8("us"));
  EXPECT_TRUE(loop_.runUntil([&] { return first->called; }, 60));
  loop_.drain();
  EXPECT_EQ(first->components, comps({{"street", "1 Main St"},
                                      {"city", "Springfield"},
                                      {"state", "IL"},
                                      {"zip", "62701"},
                                      {"country", "United States"}}));
  const QStringList expected = {
      u8("Resolve request received text='1 Main St, Springfield, IL 62701' keyHint=street "
         "countryHint=us"),
      u8("Starting resolver pipeline for key=1 main st, springfield, il 62701|US"),
      u8("Attempting FoundationModel resolver"),
      u8("FoundationModel resolver skipped: model unavailable"),
      u8("FoundationModel resolver unavailable or inconclusive"),
      u8("Attempting Google resolver"),
      u8("Google resolver returned no components"),
      u8("Attempting MapKit resolver"),
      u8("MapKit resolver succeeded with components: city=Springfield, country=United States, "
         "state=IL, street=1 Main St, zip=62701"),
      u8("Resolution pipeline succeeded with components: city=Springfield, country=United "
         "States, state=IL, street=1 Main St, zip=62701")};
  EXPECT_EQ(lines_, expected);

  // Letter case of the text and of the hint, and the key hint, do not matter to the cache.
  lines_.clear();
  loop_.clock().advance(43199);
  const auto cached = resolve(u8("1 MAIN ST, springfield, il 62701 "), std::nullopt, u8("US"));
  loop_.drain();
  EXPECT_EQ(cached->components, first->components);
  EXPECT_EQ(geocoder_->requests().size(), 1);
  ASSERT_EQ(lines_.size(), 2);
  EXPECT_TRUE(
      lines_[1].startsWith(u8("Returning cached components for key=1 main st, "
                              "springfield, il 62701|US components={city=")));

  // An empty hint and no hint share an entry too.
  geocoder_->setAnswer(u8("Paris"),
                       {{streetPlacemark("", "Paris", "", "", "France", "FR")}, std::nullopt});
  const auto noHint = resolve(u8("Paris"));
  EXPECT_TRUE(loop_.runUntil([&] { return noHint->called; }, 60));
  const auto emptyHint = resolve(u8("paris"), std::nullopt, u8(""));
  loop_.drain();
  EXPECT_EQ(emptyHint->components, noHint->components);
  EXPECT_EQ(geocoder_->requests().size(), 2);

  // Twelve hours old: expired, resolved again.
  loop_.clock().advance(1);
  const auto expired = resolve(text, std::nullopt, u8("US"));
  EXPECT_TRUE(loop_.runUntil([&] { return expired->called; }, 60));
  EXPECT_EQ(geocoder_->requests().size(), 3);
}

TEST_F(AddressResolutionTest, CancelDuringTheGeocoderStepDeliversAndCachesNothing) {
  const QString text = u8("10 Downing Street, London");
  geocoder_->holdRequests(true);
  const auto result = resolve(text);
  EXPECT_TRUE(loop_.runUntil([&] { return geocoder_->heldCount() == 1; }, 60));
  request_->cancel();
  EXPECT_TRUE(loop_.runUntil(
      [&] {
        return lines_.contains(
            u8("DataDetector fallback produced components: "
               "city=London, street=10 Downing Street"));
      },
      60));
  loop_.drain();
  EXPECT_FALSE(result->called);
  EXPECT_TRUE(lines_.contains(u8("MapKit resolver returned no components")));
  EXPECT_FALSE(lines_.join(u8("\n")).contains(u8("MapKit geocoder failed")));

  // Nothing was cached: the same text asks the geocoder again.
  geocoder_->holdRequests(false);
  const auto again = resolve(text);
  EXPECT_TRUE(loop_.runUntil([&] { return again->called; }, 60));
  EXPECT_EQ(geocoder_->requests().size(), 2);
  EXPECT_EQ(again->components, comps({{"street", "10 Downing Street"}, {"city", "London"}}));
}

TEST_F(AddressResolutionTest, DataDetectorFallback) {
  const QString text = u8("somewhere over the rainbow");
  EXPECT_EQ(service_->fallbackAddressComponents(text, u8("city")),
            comps({{"city", "somewhere over the rainbow"}}));
  EXPECT_EQ(service_->fallbackAddressComponents(text, std::nullopt),
            comps({{"street", "somewhere over the rainbow"}}));

  struct Case {
    std::vector<DetectedData> results;
    const char* keyHint;
    AddressComponents expected;
  };
  const Case cases[] = {
      {{address({{"Street", "1 Main St"}, {"City", "Springfield"}}),
        address({{"Street", "2 Elm St"}})},
       "zip",
       comps({{"street", "1 Main St"}, {"city", "Springfield"}})},
      {{address({{"Street", "1 Main St"}, {"Name", "Ann"}})},
       nullptr,
       comps({{"street", "1 Main St"}})},
      // The first address with nothing usable ends the search.
      {{address({{"Name", "Ann"}, {"City", ""}}), address({{"City", "Paris"}})},
       nullptr,
       comps({{"street", "somewhere over the rainbow"}})},
  };
  for (const Case& c : cases) {
    service_->setDataDetectorFactory(
        [r = c.results] { return std::make_unique<ScriptedDetector>(r); });
    EXPECT_EQ(service_->fallbackAddressComponents(
                  text, c.keyHint ? std::optional<QString>(u8(c.keyHint)) : std::nullopt),
              c.expected);
  }
  service_->setDataDetectorFactory(
      []() -> std::unique_ptr<DataDetector> { throw basis::Exception(u8("no detector")); });
  EXPECT_EQ(service_->fallbackAddressComponents(text, std::nullopt),
            comps({{"street", "somewhere over the rainbow"}}));
}

TEST_F(AddressResolutionTest, LanguageModelAnswersFirst) {
  model_->available = true;
  model_->script(
      {u8("```json\n{\"street\": \"1 Main St\", \"city\": \"Springfield\", "
          "\"state\": \"~IL\", \"zip\": \"62701\", \"country\": null}\n```")});
  const auto result = resolve(u8("1 main st, Springfield IL 62701"), std::nullopt, u8(""));
  EXPECT_TRUE(loop_.runUntil([&] { return result->called; }, 60));
  loop_.drain();
  EXPECT_EQ(
      result->components,
      comps({{"street", "1 Main St"}, {"city", "Springfield"}, {"state", "IL"}, {"zip", "62701"}}));
  EXPECT_TRUE(geocoder_->requests().isEmpty());
  ASSERT_EQ(model_->prompts().size(), 1);
  // An empty hint is sent as null; the locale is the user's current one.
  EXPECT_EQ(model_->prompts().first(),
            u8("Address: 1 main st, Springfield IL 62701\nCountry Hint: null\nLocale Context: "
               "en_US\nReturn the JSON object now."));
  EXPECT_EQ(model_->lastInstructions, S::foundationModelInstructions());
  EXPECT_EQ(S::foundationModelInstructions().toUtf8().size(), 1301);
  EXPECT_EQ(S::foundationModelInstructions().count(QLatin1Char('\n')), 29);
  EXPECT_EQ(model_->lastGuardrails, LanguageModelGuardrails::permissiveContentTransformations);
  EXPECT_TRUE(
      lines_.contains(u8("Invoking FoundationModel resolver for text='1 main st, "
                         "Springfield IL 62701'")));
}

TEST_F(AddressResolutionTest, LanguageModelFailuresEndInNothing) {
  model_->available = true;
  S::setFoundationModelResponseProvider(
      [m = model_](QString prompt, QString instructions) -> basis::Task<QString> {
        return m->respond(std::move(instructions), std::move(prompt),
                          LanguageModelGuardrails::standard);
      });
  struct Case {
    ScriptedModel::Reply reply;
    const char* line;
  };
  const Case cases[] = {
      {{u8("{\"city\": \"Paris\"}"), false, 9},
       "FoundationModel resolver timed out; continuing with the next resolver"},
      {{QString(), true, 0}, "FoundationModel resolver threw error: model exploded"},
      {{u8("no json here")}, "FoundationModel resolver returned non-JSON response: no json here"},
      {{u8("{\"zip\": 1}")},
       "FoundationModel resolver threw error: The data couldn\u2019t be read"},
      {{u8("{\"city\": \"null\"}")}, "FoundationModel resolver returned empty payload"},
      {{u8("{\"city\": \"Chicago\"}")},
       "FoundationModel resolver returned insufficient components; deferring to next resolver"},
      {{u8("{\"street\": \"12 Elm Road\"}")},
       "FoundationModel resolver returned ungrounded street-only details; deferring to next "
       "resolver"},
  };
  for (const Case& c : cases) {
    lines_.clear();
    model_->script(c.reply);
    const auto result = run(service_->resolveUsingFoundationModel(u8("12 Elm Road"), std::nullopt,
                                                                  std::nullopt, std::nullopt));
    EXPECT_FALSE(result) << c.line;
    EXPECT_TRUE(std::any_of(lines_.begin(), lines_.end(),
                            [&](const QString& l) { return l.startsWith(u8(c.line)); }))
        << c.line << "\n"
        << lines_.join(u8("\n")).toStdString();
  }
  // Unavailable: no session, one line.
  model_->available = false;
  lines_.clear();
  const int prompts = model_->prompts().size();
  EXPECT_FALSE(run(service_->resolveUsingFoundationModel(u8("x"), {}, {}, {})));
  EXPECT_EQ(model_->prompts().size(), prompts);
  EXPECT_EQ(lines_, QStringList{u8("FoundationModel resolver skipped: model unavailable")});
}

TEST_F(AddressResolutionTest, LanguageModelResultsKeepTheirOwnStreet) {
  model_->available = true;
  // City and postcode found in the text: returned as given, not normalised.
  model_->script({u8("{\"city\": \" ~Springfield \", \"zip\": \"62701\"}")});
  EXPECT_EQ(run(service_->resolveUsingFoundationModel(u8("Springfield 62701"), {}, {}, {})),
            comps({{"city", "Springfield"}, {"zip", "62701"}}));
  // Made authoritative, the model's street would widen to the whole one-line input (no
  // region to cut the locality off at): the model's own street stays.
  model_->script(
      {u8("{\"street\": \"10 Main St\", \"city\": \"Springfield\", "
          "\"zip\": \"62701\"}")});
  EXPECT_EQ(
      run(service_->resolveUsingFoundationModel(u8("10 Main St Springfield 62701"), {}, {}, {})),
      comps({{"street", "10 Main St"}, {"city", "Springfield"}, {"zip", "62701"}}));
}

TEST_F(AddressResolutionTest, TimedResponseRace) {
  model_->available = true;
  model_->script({u8("slow"), false, 5});
  // The waiting task is cancelled while the model works: cancelled, at once.
  auto handle = basis::detach(S::timedFoundationModelResponse(u8("p"), u8("i"), 8));
  loop_.drain();
  handle.cancel();
  std::optional<FoundationModelTimedResponse> outcome;
  auto waiter = [](basis::TaskHandle<FoundationModelTimedResponse> h,
                   std::optional<FoundationModelTimedResponse>* out) -> basis::Task<void> {
    out->emplace(co_await h.value());
  };
  basis::detach(waiter(handle, &outcome), basis::DispatchQueue::main());
  loop_.drain();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, FoundationModelTimedResponse::Kind::cancelled);

  model_->script({u8("quick"), false, 1});
  EXPECT_EQ(
      run(S::timedFoundationModelResponse(u8("p"), u8("i"), 8)),
      (FoundationModelTimedResponse{FoundationModelTimedResponse::Kind::response, u8("quick")}));
}

// A loopback https server answering in the Geocoding API's shapes.
class GoogleGeocodingTest : public AddressResolutionTest {
protected:
  void SetUp() override {
    AddressResolutionTest::SetUp();
    server_ = std::make_unique<net::LoopbackServer>(
        [this](const net::LoopbackRequest&) {
          std::lock_guard lock(mutex_);
          return answer_;
        },
        net::LoopbackTLS{true});
    GoogleGeocodingEndpoint endpoint;
    endpoint.host = u8("127.0.0.1");
    endpoint.port = server_->port();
    endpoint.trustedServerCertificates = {basis::sha256(server_->certificateDer())};
    service_->setGoogleGeocodingEndpoint(endpoint);
    service_->setGoogleAPIKey(u8("SECRET-KEY"));
  }
  void answer(int status, const char* body) {
    std::lock_guard lock(mutex_);
    answer_ = net::LoopbackResponse::text(status, body);
  }
  std::optional<S::GoogleResolution> google(const char* text, std::optional<QString> hint = {},
                                            std::optional<basis::Locale> locale = {}) {
    std::optional<std::optional<S::GoogleResolution>> out;
    auto runner = [](std::shared_ptr<S> s, QString t, std::optional<QString> h,
                     std::optional<basis::Locale> l,
                     std::optional<std::optional<S::GoogleResolution>>* o) -> basis::Task<void> {
      o->emplace(co_await s->resolveUsingGoogle(std::move(t), std::move(h), std::move(l)));
    };
    basis::detach(runner(service_, u8(text), hint, locale, &out), basis::DispatchQueue::main());
    EXPECT_TRUE(loop_.pumpUntil([&] { return out.has_value(); }, 60));
    loop_.drain();
    return out ? *out : std::nullopt;
  }

  std::mutex mutex_;
  net::LoopbackResponse answer_;
  std::unique_ptr<net::LoopbackServer> server_;
};

const char* kUSAnswer = R"({"results": [
  {"formatted_address": "Elsewhere, TX, USA", "address_components": [
    {"long_name": "Elsewhere", "short_name": "Elsewhere", "types": ["locality"]}]},
  {"formatted_address": "1600 Amphitheatre Pkwy, Mountain View, CA 94043, USA",
   "address_components": [
    {"long_name": "1600", "short_name": "1600", "types": ["street_number"]},
    {"long_name": "Amphitheatre Parkway", "short_name": "Amphitheatre Pkwy", "types": ["route"]},
    {"long_name": "Mountain View", "short_name": "Mountain View", "types": ["locality", "political"]},
    {"long_name": "Santa Clara County", "short_name": "Santa Clara County", "types": ["administrative_area_level_2"]},
    {"long_name": "California", "short_name": "CA", "types": ["administrative_area_level_1", "political"]},
    {"long_name": "United States", "short_name": "US", "types": ["country", "political"]},
    {"long_name": "94043", "short_name": "94043", "types": ["postal_code"]},
    {"long_name": "1351", "short_name": "1351", "types": ["postal_code_suffix"]}]}],
  "status": "OK"})";

TEST_F(GoogleGeocodingTest, OkAnswerIsMappedAndTheQueryIsBuilt) {
  answer(200, kUSAnswer);
  const auto result = google("1600 Amphitheatre Pkwy, Mountain View", u8(" GB "),
                             basis::Locale(QStringLiteral("de_DE")));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->components, comps({{"street", "1600 Amphitheatre Parkway"},
                                       {"city", "Mountain View"},
                                       {"state", "CA"},
                                       {"zip", "94043-1351"},
                                       {"country", "United States"}}));
  EXPECT_EQ(result->administrativeRegionNames, (QStringList{u8("California"), u8("CA")}));
  ASSERT_EQ(server_->requests().size(), 1);
  const auto url = basis::Url::fromString(u8("https://x") +
                                          QString::fromUtf8(server_->requests().first().target));
  const auto items = basis::UrlComponents::fromUrl(*url, false).queryItems().value();
  QStringList names;
  for (const auto& item : items) names.append(item.name);
  EXPECT_EQ(names, (QStringList{u8("address"), u8("key"), u8("region"), u8("language")}));
  EXPECT_EQ(items[0].value, u8("1600 Amphitheatre Pkwy, Mountain View"));
  EXPECT_EQ(items[2].value, u8("gb"));
  EXPECT_EQ(items[3].value, u8("de_DE"));
  EXPECT_TRUE(server_->requests().first().target.startsWith("/maps/api/geocode/json?"));

  // A German answer: number after the street name, the city state as region.
  answer(200, R"({"results": [{"formatted_address": "Unter den Linden 77, 10117 Berlin, Germany",
    "address_components": [
      {"long_name": "77", "short_name": "77", "types": ["street_number"]},
      {"long_name": "Unter den Linden", "short_name": "Unter den Linden", "types": ["route"]},
      {"long_name": "Mitte", "short_name": "Mitte", "types": ["sublocality_level_1", "sublocality"]},
      {"long_name": "Berlin", "short_name": "Berlin", "types": ["locality"]},
      {"long_name": "Berlin", "short_name": "BE", "types": ["administrative_area_level_1"]},
      {"long_name": "Germany", "short_name": "DE", "types": ["country"]},
      {"long_name": "10117", "short_name": "10117", "types": ["postal_code"]}]}],
    "status": "OK"})");
  const auto german = google("Unter den Linden 77, 10117 Berlin");
  ASSERT_TRUE(german);
  EXPECT_EQ(german->components, comps({{"street", "Unter den Linden 77"},
                                       {"city", "Berlin"},
                                       {"state", "BE"},
                                       {"zip", "10117"},
                                       {"country", "Germany"}}));
  EXPECT_EQ(german->administrativeRegionNames, (QStringList{u8("Berlin"), u8("BE")}));
}

TEST_F(GoogleGeocodingTest, FailuresLogOneLineWithoutTheKey) {
  struct Case {
    int status;
    const char* body;
    const char* line;
  };
  const Case cases[] = {
      {403, "{}", "Google geocode HTTP failure: status=403"},
      {200, R"({"results": [], "status": "ZERO_RESULTS"})", "Google geocode status=ZERO_RESULTS"},
      {200, R"({"results": [], "status": "REQUEST_DENIED", "error_message": ""})",
       "Google geocode status=REQUEST_DENIED"},
      {200, R"({"results": [], "status": "REQUEST_DENIED", "error_message": "The key is bad"})",
       "Google geocode status=REQUEST_DENIED message=The key is bad"},
      {200, R"({"status": "OK"})", "Google geocode error: The data couldn\u2019t be read"},
  };
  for (const Case& c : cases) {
    lines_.clear();
    answer(c.status, c.body);
    EXPECT_FALSE(google("Somewhere 1", std::nullopt));
    ASSERT_EQ(lines_.size(), 1) << c.line;
    EXPECT_TRUE(lines_.first().startsWith(u8(c.line))) << lines_.first().toStdString();
    EXPECT_FALSE(lines_.first().contains(u8("SECRET-KEY")));
  }
  // No key, or an empty one: no request, no line.
  lines_.clear();
  const auto sent = server_->requests().size();
  service_->setGoogleAPIKey(u8("   "));
  EXPECT_FALSE(google("Somewhere 1"));
  EXPECT_EQ(server_->requests().size(), sent);
  EXPECT_TRUE(lines_.isEmpty());
}

TEST_F(GoogleGeocodingTest, GoogleStepMergesTheUsersWords) {
  answer(200, R"({"results": [{"formatted_address": "Baker Street, London NW1, UK",
    "address_components": [
      {"long_name": "Baker Street", "short_name": "Baker St", "types": ["route"]},
      {"long_name": "London", "short_name": "London", "types": ["postal_town"]},
      {"long_name": "England", "short_name": "England", "types": ["administrative_area_level_1"]},
      {"long_name": "United Kingdom", "short_name": "GB", "types": ["country"]},
      {"long_name": "NW1", "short_name": "NW1", "types": ["postal_code"]}]}],
    "status": "OK"})");
  const auto result = resolve(u8("221B Baker Street\nLondon\nNW1 6XE"));
  EXPECT_TRUE(loop_.pumpUntil([&] { return result->called; }, 60));
  EXPECT_EQ(result->components, comps({{"street", "221B Baker Street"},
                                       {"city", "London"},
                                       {"zip", "NW1 6XE"},
                                       {"country", "United Kingdom"}}));
  EXPECT_TRUE(geocoder_->requests().isEmpty());
}

TEST(GoogleResultTest, ChoosingAndMapping) {
  using C = S::GoogleAddressComponent;
  const auto component = [](const char* longName, const char* shortName,
                            std::initializer_list<const char*> types) {
    C c{u8(longName), u8(shortName), {}};
    for (const char* t : types) c.types.append(u8(t));
    return c;
  };
  const S::GoogleGeocodeResult a{{component("Paris", "Paris", {"locality"})}, u8("Paris, France")};
  const S::GoogleGeocodeResult b{{component("Lyon", "Lyon", {"locality"})}, u8("Lyon, France")};
  // No shared word: the first; a tie: the earlier.
  EXPECT_EQ(S::bestGoogleResult({a, b}, u8("Berlin"))->formattedAddress, a.formattedAddress);
  EXPECT_EQ(S::bestGoogleResult({b, a}, u8("France"))->formattedAddress, b.formattedAddress);
  EXPECT_EQ(S::bestGoogleResult({a, b}, u8("Lyon"))->formattedAddress, b.formattedAddress);
  EXPECT_FALSE(S::bestGoogleResult({}, u8("Lyon")));

  struct Case {
    QList<C> components;
    AddressComponents expected;
  };
  const Case cases[] = {
      {{component("12", "12", {"street_number"}), component("High Street", "High St", {"route"})},
       comps({{"street", "12 High Street"}})},
      {{component("12", "12", {"street_number"}), component("Hauptstraße", "Hauptstr.", {"route"}),
        component("", "DE", {"country"})},
       comps({{"street", "Hauptstraße 12"}, {"country", "DE"}})},
      {{component("Unit 4", "4", {"subpremise"})}, comps({{"street", "Unit 4"}})},
      {{component("1", "1", {"street_number"}), component("Main St", "Main St", {"route"}),
        component("Unit 4", "4", {"subpremise"}), component("Tower", "Tower", {"premise"})},
       comps({{"street", "1 Main St, Unit 4, Tower"}})},
      {{component("", "", {"locality"}), component("London", "London", {"postal_town"})}, {}},
      {{component("94105", "94105", {"postal_code"}), component("", "", {"postal_code_suffix"}),
        component("California", " ", {"administrative_area_level_1"})},
       comps({{"zip", "94105"}, {"state", "California"}})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(S::mapGoogleComponents(c.components, std::nullopt).value_or(AddressComponents()),
              c.expected);
}

TEST_F(AddressResolutionTest, GeocoderStep) {
  // Placemarks without a postal address are never chosen.
  os::Placemark bare;
  bare.locality = u8("Paris");
  geocoder_->setAnswer(u8("Paris"), {{bare}, std::nullopt});
  EXPECT_FALSE(run(service_->resolveUsingMapKit(u8("Paris"), geocoder_, {}, {}, {})));
  EXPECT_TRUE(lines_.isEmpty());

  // A text that finds nothing logs the geocoder's error.
  EXPECT_FALSE(run(service_->resolveUsingMapKit(u8("Nowhere"), geocoder_, {}, {}, {})));
  ASSERT_EQ(lines_.size(), 1);
  EXPECT_TRUE(lines_.first().startsWith(u8("MapKit geocoder failed: ")));

  // The best-matching placemark; the region code's name in the current locale; the
  // user's city fills a gap.
  geocoder_->setAnswer(
      u8("Hauptstrasse 5\nBerlin"),
      {{streetPlacemark("Elsewhere 1", "Munich", "", "", "", "DE"),
        streetPlacemark("5 Hauptstrasse", "", "Berlin", "10115", "Deutschland", "DE")},
       std::nullopt});
  const auto berlin =
      run(service_->resolveUsingMapKit(u8("Hauptstrasse 5\nBerlin"), geocoder_, {}, {}, {}));
  EXPECT_EQ(berlin, comps({{"street", "Hauptstrasse 5"},
                           {"city", "Berlin"},
                           {"state", "Berlin"},
                           {"zip", "10115"},
                           {"country", "Germany"}}));

  // The completion form calls its block once, with nothing for nothing.
  int calls = 0;
  std::optional<AddressComponents> delivered = comps({{"x", "y"}});
  service_->resolveUsingMapKit(u8("Nowhere"), geocoder_, {}, {}, {},
                               [&](std::optional<AddressComponents> c) {
                                 ++calls;
                                 delivered = std::move(c);
                               });
  EXPECT_TRUE(loop_.runUntil([&] { return calls > 0; }, 60));
  loop_.drain();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(delivered);
}

// The process's own geocoder knows cities only: the city and country come from it, the
// street from the user's text.
TEST_F(AddressResolutionTest, CityGeocoderGivesTheCity) {
  os::installGeocoderFactory(nullptr);
  const auto result = resolve(u8("Hauptstrasse 5\nBerlin\nGermany"));
  EXPECT_TRUE(loop_.pumpUntil([&] { return result->called; }, 60));
  ASSERT_TRUE(result->components);
  EXPECT_EQ(result->components->value(CONTACT_ADDRESS_CITY), u8("Berlin"));
  EXPECT_EQ(result->components->value(CONTACT_ADDRESS_COUNTRY), u8("Germany"));
  EXPECT_EQ(result->components->value(CONTACT_ADDRESS_STREET), u8("Hauptstrasse 5"));
  EXPECT_TRUE(lines_.join(u8("\n")).contains(u8("MapKit resolver succeeded")));
}

} // namespace
} // namespace zentact
