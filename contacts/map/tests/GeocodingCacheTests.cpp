#include "map/GeocodingCacheManager.h"

#include "MapTestSupport.h"

#include "basis/defaults/UserDefaults.h"
#include "basis/values/Json.h"

#include <nlohmann/json.hpp>

namespace zentact {
namespace {

class GeocodingCacheTest : public ::testing::Test {
protected:
  GeocodingCacheTest()
      : defaults_(basis::UserDefaults::suite(QStringLiteral("geocoding-cache-%1").arg(++counter_))),
        cache_(defaults_) {}

  static inline int counter_ = 0;
  std::shared_ptr<basis::UserDefaults> defaults_;
  DefaultGeocodingCacheManager cache_;
};

GeocodableAddress entry(const QString& identifier, std::optional<LocationCoordinate2D> coordinates,
                        std::optional<QString> error = std::nullopt,
                        std::optional<basis::Date> at = std::nullopt) {
  return GeocodableAddress(basis::Uuid::random(), identifier, std::nullopt, QStringLiteral("text"),
                           identifier, coordinates, true, error, at);
}

TEST(GeocodableAddressTest, ValidCoordinatesAndIdentity) {
  EXPECT_FALSE(entry(QStringLiteral("x"), std::nullopt).hasValidCoordinates());
  EXPECT_FALSE(entry(QStringLiteral("x"), LocationCoordinate2D{0, 0}).hasValidCoordinates());
  EXPECT_FALSE(entry(QStringLiteral("x"), LocationCoordinate2D{91, 0}).hasValidCoordinates());
  EXPECT_TRUE(entry(QStringLiteral("x"), LocationCoordinate2D{0, 0.0001}).hasValidCoordinates());
  GeocodableAddress a = entry(QStringLiteral("x"), std::nullopt);
  GeocodableAddress b = a;
  b.setTitle(QStringLiteral("other"));
  EXPECT_EQ(a, b);
}

TEST_F(GeocodingCacheTest, StoresOutcomesByIdentifier) {
  cache_.writeAddresses(
      {entry(QStringLiteral("a"), LocationCoordinate2D{52.5, 13.4}, std::nullopt, basis::Date(0)),
       entry(QStringLiteral("b"), std::nullopt, QStringLiteral("Geocoding error: x")),
       entry(QStringLiteral("a"), LocationCoordinate2D{48.1, 11.6})});
  const auto found =
      cache_.readCachedAddresses({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  ASSERT_EQ(found.size(), 2);
  // The later entry of one identifier wins; its date was absent.
  EXPECT_EQ(found[0].coordinates(), (LocationCoordinate2D{48.1, 11.6}));
  EXPECT_FALSE(found[0].lastAttemptedAt());
  EXPECT_FALSE(found[0].addressString());
  // Without coordinates: (0, 0) comes back present, and is no usable place.
  EXPECT_EQ(found[1].coordinates(), (LocationCoordinate2D{0, 0}));
  EXPECT_FALSE(found[1].hasValidCoordinates());
  EXPECT_EQ(found[1].errorMessage(), u"Geocoding error: x");

  const basis::Json json = basis::parseJson(*defaults_->dataForKey(kGeocodingCacheKey));
  ASSERT_EQ(json.size(), 2u);
  EXPECT_FALSE(json[0].contains("errorMessage"));
  EXPECT_FALSE(json[0].contains("lastAttemptedAt"));
  EXPECT_EQ(json[1]["latitude"], 0.0);

  cache_.removeCache();
  EXPECT_TRUE(cache_.readCachedAddresses({QStringLiteral("a")}).isEmpty());
}

TEST_F(GeocodingCacheTest, UnreadableValuesReadAsEmptyAndAreReplaced) {
  defaults_->set(
      kGeocodingCacheKey,
      basis::Value(QByteArray(
          R"([{"identifier":"a","title":"A","latitude":1,"longitude":2,"geocodingAttempted":true,"lastAttemptedAt":0},
          {"identifier":"b","latitude":1,"longitude":2,"geocodingAttempted":true}])")));
  EXPECT_TRUE(cache_.readCachedAddresses({QStringLiteral("a")}).isEmpty());
  cache_.writeAddresses({entry(QStringLiteral("c"), LocationCoordinate2D{1, 1})});
  EXPECT_EQ(cache_.readCachedAddresses({QStringLiteral("a"), QStringLiteral("c")}).size(), 1);

  defaults_->set(
      kGeocodingCacheKey,
      basis::Value(QByteArray(
          R"([{"identifier":"a","title":"A","latitude":1,"longitude":2,"geocodingAttempted":true,"lastAttemptedAt":0}])")));
  const auto found = cache_.readCachedAddresses({QStringLiteral("a")});
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].lastAttemptedAt(), basis::Date(0)); // 2001-01-01 00:00:00 UTC
}

TEST_F(GeocodingCacheTest, TasksRunOffTheCallersQueue) {
  basis::TestLoop loop;
  testing::runVoid(loop,
                   cache_.cacheAddresses({entry(QStringLiteral("a"), LocationCoordinate2D{1, 1})}));
  const auto found = testing::runTask(loop, cache_.cachedAddresses({QStringLiteral("a")}));
  ASSERT_TRUE(found.value);
  EXPECT_EQ(found.value->size(), 1);
  testing::runVoid(loop, cache_.clearCache());
  EXPECT_FALSE(defaults_->dataForKey(kGeocodingCacheKey));
}

} // namespace
} // namespace zentact
