#include "os/CityGeocoder.h"
#include "os/FakeGeocoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

struct Outcome {
  QList<os::Placemark> placemarks;
  std::optional<basis::Error> error;
};

// Waits for the one completion of a request (a guard against a hang, not a timing test).
Outcome await(const std::function<void(os::Geocoder::Completion)>& start) {
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  start([promise](QList<os::Placemark> placemarks, std::optional<basis::Error> error) {
    promise->set_value({std::move(placemarks), std::move(error)});
  });
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the request never completed";
    return {};
  }
  return future.get();
}

TEST(CityGeocoderTest, NamedCitiesGiveCityLevelPlacemarks) {
  os::CityGeocoder geocoder;
  const Outcome berlin = await([&](auto done) {
    geocoder.geocodeAddressString(QStringLiteral("Alexanderplatz 1, 10178 Berlin, Germany"),
                                  QStringLiteral("en"), done);
  });
  ASSERT_FALSE(berlin.error);
  ASSERT_FALSE(berlin.placemarks.isEmpty());
  const os::Placemark& first = berlin.placemarks.first();
  EXPECT_EQ(first.locality, u"Berlin");
  EXPECT_EQ(first.isoCountryCode, u"DE");
  EXPECT_EQ(first.country, u"Germany");
  ASSERT_TRUE(first.location);
  EXPECT_NEAR(first.location->latitude, 52.52, 0.2);
  EXPECT_NEAR(first.location->longitude, 13.40, 0.2);
  // City level only: no street and no postcode, whatever the text held.
  EXPECT_FALSE(first.thoroughfare);
  EXPECT_FALSE(first.postalCode);
  EXPECT_TRUE(first.postalAddress->street.isEmpty());
  EXPECT_TRUE(first.postalAddress->postalCode.isEmpty());

  // The state the text names picks the city among namesakes.
  const auto portland =
      os::CityGeocoder::placemarksForText(QStringLiteral("Portland, Maine"), QStringLiteral("en"));
  ASSERT_FALSE(portland.isEmpty());
  EXPECT_EQ(portland.first().administrativeArea, u"Maine");
  const auto oregon =
      os::CityGeocoder::placemarksForText(QStringLiteral("portland oregon"), QStringLiteral("en"));
  ASSERT_FALSE(oregon.isEmpty());
  EXPECT_EQ(oregon.first().administrativeArea, u"Oregon");
  // Diacritics and case do not matter; a country code stands for its country.
  const auto zurich =
      os::CityGeocoder::placemarksForText(QStringLiteral("ZURICH, CH"), QStringLiteral("de"));
  ASSERT_FALSE(zurich.isEmpty());
  EXPECT_EQ(zurich.first().isoCountryCode, u"CH");
  EXPECT_EQ(zurich.first().country, u"Schweiz");
}

TEST(CityGeocoderTest, UnknownPlacesAndDictionaries) {
  os::CityGeocoder geocoder;
  const Outcome nothing = await([&](auto done) {
    geocoder.geocodeAddressString(QStringLiteral("qwxz plugh"), std::nullopt, done);
  });
  ASSERT_TRUE(nothing.error);
  EXPECT_EQ(nothing.error->domain(), os::kGeocoderErrorDomain);
  EXPECT_EQ(nothing.error->code(), int(os::GeocoderError::geocodeFoundNoResult));
  EXPECT_TRUE(nothing.placemarks.isEmpty());

  const basis::Value::Dictionary address{
      {QStringLiteral("Street"), basis::Value(QStringLiteral("10 Downing Street"))},
      {QStringLiteral("City"), basis::Value(QStringLiteral("London"))},
      {QStringLiteral("Country"), basis::Value(QStringLiteral("United Kingdom"))}};
  EXPECT_EQ(os::addressTextFromDictionary(address), u"10 Downing Street, London, United Kingdom");
  const Outcome london =
      await([&](auto done) { geocoder.geocodeAddressDictionary(address, done); });
  ASSERT_FALSE(london.placemarks.isEmpty());
  EXPECT_EQ(london.placemarks.first().isoCountryCode, u"GB");
}

TEST(CityGeocoderTest, CancelledRequestsCompleteOnceWithTheCancelCode) {
  os::CityGeocoder geocoder;
  std::vector<std::future<Outcome>> futures;
  for (int i = 0; i < 20; ++i) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    futures.push_back(promise->get_future());
    geocoder.geocodeAddressString(QStringLiteral("Lyon, France"), std::nullopt,
                                  [promise](QList<os::Placemark> p, std::optional<basis::Error> e) {
                                    promise->set_value({std::move(p), std::move(e)});
                                  });
  }
  geocoder.cancelGeocode();
  for (auto& future : futures) {
    ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const Outcome outcome = future.get();
    // Either it had finished before the cancel, or it ends cancelled; never both.
    if (outcome.error)
      EXPECT_EQ(outcome.error->code(), int(os::GeocoderError::geocodeCanceled));
    else
      EXPECT_FALSE(outcome.placemarks.isEmpty());
  }
}

TEST(FakeGeocoderTest, ScriptedAnswersHeldRequestsAndCancellation) {
  os::FakeGeocoder geocoder;
  geocoder.setAnswer(QStringLiteral("1 Main St, Springfield"),
                     {{os::FakeGeocoder::cityPlacemark(QStringLiteral("Springfield"),
                                                       QStringLiteral("US"), 39.8, -89.6)},
                      std::nullopt});
  const Outcome found = await([&](auto done) {
    geocoder.geocodeAddressString(QStringLiteral("1 Main St, Springfield"), std::nullopt, done);
  });
  ASSERT_EQ(found.placemarks.size(), 1);
  EXPECT_EQ(found.placemarks.first().locality, u"Springfield");

  geocoder.holdRequests(true);
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  geocoder.geocodeAddressString(QStringLiteral("anything"), std::nullopt,
                                [promise](QList<os::Placemark> p, std::optional<basis::Error> e) {
                                  promise->set_value({std::move(p), std::move(e)});
                                });
  EXPECT_EQ(geocoder.heldCount(), 1);
  geocoder.cancelGeocode();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(future.get().error->code(), int(os::GeocoderError::geocodeCanceled));
  EXPECT_EQ(geocoder.requests(),
            (QStringList{QStringLiteral("1 Main St, Springfield"), QStringLiteral("anything")}));
}

} // namespace
