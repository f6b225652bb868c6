#include "map/BatchGeocoder.h"

#include "MapTestSupport.h"

#include "os/FakeGeocoder.h"

#include <map>

namespace zentact {
namespace {

using testing::addressWithText;
using testing::MemoryCache;
using testing::RecordingDelegate;
using testing::runTask;

class BatchGeocoderTest : public ::testing::Test {
protected:
  BatchGeocoderTest()
      : geocoder_(std::make_shared<os::FakeGeocoder>(basis::DispatchQueue::main())),
        delegate_(std::make_shared<RecordingDelegate>()),
        cache_(std::make_shared<MemoryCache>()) {}

  std::shared_ptr<BatchGeocoder> make(
      BatchGeocoderConfiguration configuration = BatchGeocoderConfiguration::standard()) {
    return BatchGeocoder::create(configuration, delegate_, cache_, geocoder_);
  }
  void answerCity(const QString& text, double latitude, double longitude) {
    geocoder_->setAnswer(
        text, {{os::FakeGeocoder::cityPlacemark(text, QStringLiteral("DE"), latitude, longitude)},
               std::nullopt});
  }
  QList<GeocodableAddress> addresses(int count) {
    QList<GeocodableAddress> list;
    for (int i = 0; i < count; ++i) {
      const QString text = QStringLiteral("Street %1").arg(i);
      answerCity(text, 50.0 + i * 0.01, 8.0);
      list.append(addressWithText(QStringLiteral("id%1").arg(i), text));
    }
    return list;
  }

  basis::TestLoop loop_;
  std::shared_ptr<os::FakeGeocoder> geocoder_;
  std::shared_ptr<RecordingDelegate> delegate_;
  std::shared_ptr<MemoryCache> cache_;
};

TEST_F(BatchGeocoderTest, PacedBatchesWithProgressAndPauses) {
  auto batch = make();
  const double start = loop_.clock().now().secondsSinceReferenceDate();
  const auto outcome = runTask(loop_, batch->geocodeAddresses(addresses(25), false));
  ASSERT_TRUE(outcome.value);
  EXPECT_EQ(outcome.value->size(), 25);
  for (const auto& address : *outcome.value)
    EXPECT_TRUE(address.hasValidCoordinates()) << address.title().toStdString();
  EXPECT_EQ(delegate_->count(QStringLiteral("progress")), 25);
  EXPECT_EQ(delegate_->count(QStringLiteral("pause 2")), 2);
  EXPECT_EQ(delegate_->count(QStringLiteral("finish")), 1);
  QStringList batches;
  for (const QString& call : delegate_->calls)
    if (call.startsWith(u"batch") || call.startsWith(u"pause") || call == u"finish")
      batches << call;
  EXPECT_EQ(batches,
            (QStringList{"batch 10", "pause 2", "batch 10", "pause 2", "batch 5", "finish"}));
  EXPECT_EQ(delegate_->calls.at(delegate_->calls.size() - 2), u"batch 5");
  EXPECT_DOUBLE_EQ(delegate_->progress.last(), 1.0);
  // Two pauses of two seconds on the virtual clock.
  EXPECT_GE(loop_.clock().now().secondsSinceReferenceDate() - start, 4.0);
  EXPECT_EQ(cache_->writes, 1);
  EXPECT_EQ(cache_->stored.size(), 25);
  const auto status = runTask(loop_, batch->currentStatus());
  EXPECT_FALSE(status.value->isActive);
  EXPECT_EQ(status.value->completedCount, 25);
}

TEST_F(BatchGeocoderTest, CachedCoordinatesAreNotGeocodedAgain) {
  auto list = addresses(10);
  for (int i = 0; i < 4; ++i) {
    GeocodableAddress known = list[i];
    known.updateGeocodingResult(LocationCoordinate2D{48.0, 11.0}, std::nullopt, true);
    cache_->stored.append(known);
  }
  auto batch = make();
  const auto outcome = runTask(loop_, batch->geocodeAddresses(list, false));
  ASSERT_TRUE(outcome.value);
  EXPECT_EQ(geocoder_->requests().size(), 6);
  EXPECT_EQ(delegate_->calls.first(), u"progress 5/10");
  EXPECT_DOUBLE_EQ(delegate_->progress.first(), 0.5);
  EXPECT_EQ(outcome.value->size(), 10);

  // Everything known: no request, no progress, no save, one finish.
  delegate_->calls.clear();
  geocoder_ = std::make_shared<os::FakeGeocoder>(basis::DispatchQueue::main());
  auto second = make();
  cache_->writes = 0;
  const auto merged = runTask(loop_, second->geocodeAddresses(*outcome.value, false));
  ASSERT_TRUE(merged.value);
  EXPECT_TRUE(geocoder_->requests().isEmpty());
  EXPECT_EQ(delegate_->calls, QStringList{QStringLiteral("finish")});
  EXPECT_EQ(cache_->writes, 0);
  EXPECT_EQ(merged.value->size(), 10);

  // A forced refresh skips the lookup but still saves.
  const int reads = cache_->reads;
  const auto forced = runTask(loop_, second->geocodeAddresses(list, true));
  ASSERT_TRUE(forced.value);
  EXPECT_EQ(cache_->reads, reads);
  EXPECT_EQ(cache_->writes, 1);
}

TEST_F(BatchGeocoderTest, FailedRequestsAreRecordedAndTheRunGoesOn) {
  const basis::Value::Dictionary dictionary{
      {QStringLiteral("City"), basis::Value(QStringLiteral("Bonn"))}};
  answerCity(QStringLiteral("Bonn"), 50.73, 7.1);
  GeocodableAddress both(basis::Uuid::random(), QStringLiteral("both"), dictionary,
                         QStringLiteral("Elsewhere"), QStringLiteral("Both"), std::nullopt, false,
                         std::nullopt, std::nullopt);
  GeocodableAddress empty(basis::Uuid::random(), QStringLiteral("empty"),
                          basis::Value::Dictionary{}, QString(), QStringLiteral("Empty"),
                          std::nullopt, false, std::nullopt, std::nullopt);
  os::Placemark noLocation =
      os::FakeGeocoder::cityPlacemark(QStringLiteral("Nowhere"), QStringLiteral("DE"), 0, 0);
  noLocation.location.reset();
  geocoder_->setAnswer(QStringLiteral("Nowhere"), {{noLocation}, std::nullopt});
  geocoder_->setAnswer(QStringLiteral("Busy"),
                       {{}, os::makeGeocoderError(os::GeocoderError::denied)});
  const auto outcome = runTask(
      loop_,
      make()->geocodeAddresses(
          {both, empty, addressWithText(QStringLiteral("nowhere"), QStringLiteral("Nowhere")),
           addressWithText(QStringLiteral("busy"), QStringLiteral("Busy")),
           addressWithText(QStringLiteral("unknown"), QStringLiteral("Atlantis"))},
          false));
  ASSERT_TRUE(outcome.value);
  std::map<QString, GeocodableAddress> byIdentifier;
  for (const auto& address : *outcome.value)
    byIdentifier.insert_or_assign(address.identifier(), address);
  EXPECT_TRUE(byIdentifier.at(QStringLiteral("both")).hasValidCoordinates());
  EXPECT_TRUE(geocoder_->requests().contains(QStringLiteral("Bonn")));
  EXPECT_FALSE(geocoder_->requests().contains(QStringLiteral("Elsewhere")));
  EXPECT_EQ(byIdentifier.at(QStringLiteral("empty")).errorMessage(),
            u"No valid address data to geocode");
  EXPECT_TRUE(byIdentifier.at(QStringLiteral("empty")).geocodingAttempted());
  EXPECT_EQ(byIdentifier.at(QStringLiteral("nowhere")).errorMessage(),
            u"Geocoding error: No results found for address string");
  EXPECT_EQ(byIdentifier.at(QStringLiteral("unknown")).errorMessage(),
            os::makeGeocoderError(os::GeocoderError::geocodeFoundNoResult).localizedDescription());
  // The service's refusal leaves the entry as it was queued.
  EXPECT_FALSE(byIdentifier.at(QStringLiteral("busy")).geocodingAttempted());
  EXPECT_FALSE(byIdentifier.at(QStringLiteral("busy")).errorMessage());
  EXPECT_EQ(delegate_->count(QStringLiteral("finish")), 1);
  EXPECT_EQ(delegate_->count(QStringLiteral("fail")), 0);
}

TEST_F(BatchGeocoderTest, EmptyListDoesNothing) {
  const auto outcome = runTask(loop_, make()->geocodeAddresses({}, false));
  ASSERT_TRUE(outcome.value);
  EXPECT_TRUE(outcome.value->isEmpty());
  EXPECT_TRUE(delegate_->calls.isEmpty());
}

TEST_F(BatchGeocoderTest, ANewRunCancelsTheOldOneAtItsPause) {
  auto batch = make();
  geocoder_->holdRequests(true);
  bool firstDone = false;
  testing::TaskOutcome<QList<GeocodableAddress>> first;
  auto runner = [](basis::Task<QList<GeocodableAddress>> t,
                   testing::TaskOutcome<QList<GeocodableAddress>>* out,
                   bool* done) -> basis::Task<void> {
    try {
      out->value.emplace(co_await std::move(t));
    } catch (...) {
      out->error = std::current_exception();
    }
    *done = true;
  };
  basis::detach(runner(batch->geocodeAddresses(addresses(25), false), &first, &firstDone),
                basis::DispatchQueue::main());
  ASSERT_TRUE(loop_.runUntil([&] { return geocoder_->heldCount() == 10; }, 10));
  // The second run cancels the first, whose held requests end cancelled.
  geocoder_->holdRequests(false);
  const auto second = runTask(loop_, batch->geocodeAddresses(addresses(3), false));
  ASSERT_TRUE(loop_.runUntil([&] { return firstDone; }, 60));
  ASSERT_TRUE(first.error);
  try {
    std::rethrow_exception(first.error);
  } catch (const basis::ErrorException& error) {
    EXPECT_EQ(error.error().code(), int(BatchGeocoderErrorCode::cancelled));
    EXPECT_EQ(error.error().localizedDescription(), u"Geocoding was cancelled");
  }
  ASSERT_TRUE(second.value);
  EXPECT_EQ(second.value->size(), 3);
  EXPECT_GE(geocoder_->cancelCount(), 1);
  EXPECT_EQ(cache_->stored.size(), 3); // the cancelled run saved nothing
}

TEST_F(BatchGeocoderTest, RememberedFailuresWithinTheRetryWindow) {
  BatchGeocoderConfiguration configuration = BatchGeocoderConfiguration::standard();
  configuration.retryFailedAddresses = false;
  // The service refuses every request, so what the merge set survives the run.
  geocoder_->setAnswer(QStringLiteral("A"), {{}, os::makeGeocoderError(os::GeocoderError::denied)});
  geocoder_->setAnswer(QStringLiteral("B"), {{}, os::makeGeocoderError(os::GeocoderError::denied)});
  const basis::Date now = loop_.clock().now();
  const auto failedAt = [&](const QString& identifier, double daysAgo) {
    return GeocodableAddress(basis::Uuid::random(), identifier, std::nullopt, std::nullopt,
                             identifier, LocationCoordinate2D{0, 0}, true, QStringLiteral("old"),
                             basis::Date(now.secondsSinceReferenceDate() - daysAgo * 86400));
  };
  cache_->stored = {failedAt(QStringLiteral("a"), 6), failedAt(QStringLiteral("b"), 7)};
  const auto outcome = runTask(
      loop_, make(configuration)
                 ->geocodeAddresses({addressWithText(QStringLiteral("a"), QStringLiteral("A")),
                                     addressWithText(QStringLiteral("b"), QStringLiteral("B"))},
                                    false));
  ASSERT_TRUE(outcome.value);
  EXPECT_EQ(outcome.value->at(0).errorMessage(), u"Geocoding error: Previously failed");
  EXPECT_FALSE(outcome.value->at(1).errorMessage());
}

} // namespace
} // namespace zentact
