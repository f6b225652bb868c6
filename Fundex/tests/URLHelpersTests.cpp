#include "Fundex/URL/MapsLinks.h"
#include "Fundex/URL/URLExtensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zentact::urls;

namespace {

basis::Url url(const char* text) {
  return *basis::Url::fromString(QString::fromUtf8(text));
}

QString query(const std::optional<basis::Url>& link) {
  return link ? link->query().value_or(QString()) : QStringLiteral("<none>");
}

} // namespace

TEST(MapsLinks, Directions) {
  using Mode = AppleMapsDirectionsTransportMode;
  const auto none = std::optional<double>();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    std::optional<QString> destination;
    std::optional<double> latitude, longitude;
    std::optional<Mode> mode;
    const char* expected; // the query, or "<none>" for no link
    const char* proves;
  } rows[] = {
      {" \n ", none, none, std::nullopt, "<none>", "blank text and no coordinate"},
      {" Main St 1 ", 48.2, 16.37, std::nullopt, "address=Main%20St%201",
       "text wins without a mode, trimmed"},
      {std::nullopt, 48, 16, std::nullopt, "ll=48.0,16.0", "integral coordinates keep .0"},
      {"Cafe", 48.2, 16.37, Mode::walking, "daddr=48.2,16.37&q=Cafe&dirflg=w",
       "coordinate, text, mode"},
      {"Cafe", none, none, Mode::driving, "daddr=Cafe&dirflg=d", "text only with a mode"},
      {std::nullopt, 0.0, 16.37, std::nullopt, "<none>", "latitude 0 is no coordinate"},
      {"Cafe", 48.2, 0.0, Mode::transit, "daddr=Cafe&dirflg=r", "longitude 0 is no coordinate"},
      {std::nullopt, nan, 16.0, std::nullopt, "<none>", "NaN is no coordinate"},
      {std::nullopt, inf, 16.0, std::nullopt, "<none>", "infinity is no coordinate"},
      {std::nullopt, 0.00001, 16.0, std::nullopt, "ll=1e-05,16.0",
       "small magnitudes in exponent form"},
      {"A&B=C", none, none, std::nullopt, "address=A%26B=C", "the item separator is escaped"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(query(appleMapsDirectionsURL(row.destination, row.latitude, row.longitude, row.mode)),
              QString::fromUtf8(row.expected))
        << row.proves;
  }
  const auto link = appleMapsDirectionsURL(QStringLiteral("Cafe"), none, none, std::nullopt);
  EXPECT_EQ(link->absoluteString(), QStringLiteral("https://maps.apple.com?address=Cafe"));
}

TEST(MapsLinks, PlacesModesAndBuilder) {
  EXPECT_EQ(
      query(appleMapsPlaceURL(QStringLiteral("Home"), QStringLiteral("Main St"), 48.2, 16.37)),
      QStringLiteral("ll=48.2,16.37&address=Main%20St&q=Home"));
  EXPECT_EQ(
      query(appleMapsPlaceURL(QStringLiteral("Home"), std::nullopt, std::nullopt, std::nullopt)),
      QStringLiteral("q=Home"));
  EXPECT_EQ(query(appleMapsPlaceURL(QStringLiteral(" "), std::nullopt, 0.0, 1.0)),
            QStringLiteral("<none>"));

  EXPECT_EQ(transportModeFromRawValue(QStringLiteral("w")),
            AppleMapsDirectionsTransportMode::walking);
  EXPECT_EQ(transportModeFromRawValue(QStringLiteral("D")), std::nullopt);
  EXPECT_EQ(transportModeFromRawValue(QString()), std::nullopt);
  EXPECT_EQ(rawValue(AppleMapsDirectionsTransportMode::transit), u"r");

  EXPECT_EQ(AppleMapsURLBuilder::appleMapsURLString(QStringLiteral("Cafe"), std::nullopt,
                                                    std::nullopt, QStringLiteral("D")),
            QStringLiteral("https://maps.apple.com?address=Cafe")); // unknown mode: no dirflg
  EXPECT_EQ(AppleMapsURLBuilder::appleMapsURLString(QStringLiteral("Cafe"), std::nullopt,
                                                    std::nullopt, QStringLiteral("w")),
            QStringLiteral("https://maps.apple.com?daddr=Cafe&dirflg=w"));
  EXPECT_EQ(AppleMapsURLBuilder::appleMapsURLString(std::nullopt, std::nullopt, std::nullopt,
                                                    std::nullopt),
            std::nullopt);
}

TEST(URLExtensions, QueryParameters) {
  EXPECT_EQ(queryParameters(url("https://h/p?a=1&a=2")), (QMap<QString, QString>{{"a", "2"}}));
  EXPECT_EQ(queryParameters(url("https://h/p?a=1&a")), (QMap<QString, QString>{}));
  EXPECT_EQ(queryParameters(url("https://h/p?")), (QMap<QString, QString>{}));
  EXPECT_EQ(queryParameters(url("https://h/p")), std::nullopt);
  EXPECT_EQ(queryValue(url("https://h/p?a=1&a=2"), QStringLiteral("a")), u"1");
  EXPECT_EQ(queryValue(url("https://h/p?a=1"), QStringLiteral("A")), std::nullopt);
  EXPECT_EQ(queryValue(url("https://h/p?a"), QStringLiteral("a")), std::nullopt);

  const basis::Url appended = appendingQueryParameters(url("https://h/p?x=1"), {{"y", "2"}});
  EXPECT_EQ(appended.absoluteString(), QStringLiteral("https://h/p?x=1&y=2"));
  basis::Url inPlace = url("https://h/p");
  appendQueryParameters(inPlace, {{"a b", "c&d"}});
  EXPECT_EQ(inPlace.absoluteString(), QStringLiteral("https://h/p?a%20b=c%26d"));

  EXPECT_EQ(urlFromString(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(urlFromString(QStringLiteral("b/c"), url("https://h/a/"))->absoluteString(),
            QStringLiteral("https://h/a/b/c"));
  EXPECT_EQ(urlFromString(QStringLiteral("not a url"), std::nullopt), std::nullopt);
}

TEST(URLExtensions, PathsAndScheme) {
  EXPECT_EQ(deletingAllPathComponents(url("https://h/a/b/c")).absoluteString(),
            QStringLiteral("https://h/"));
  EXPECT_EQ(deletingAllPathComponents(url("https://h/")).absoluteString(),
            QStringLiteral("https://h/"));
  EXPECT_EQ(deletingAllPathComponents(url("https://h")).absoluteString(),
            QStringLiteral("https://h"));
  basis::Url inPlace = url("https://h/a/b?q=1");
  deleteAllPathComponents(inPlace);
  EXPECT_EQ(inPlace.path(), QStringLiteral("/"));

  const auto dropped = droppedScheme(url("https://h/p?q=1"));
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->absoluteString(), QStringLiteral("h/p?q=1"));
  EXPECT_FALSE(dropped->scheme());
  EXPECT_EQ(droppedScheme(url("//h/p"))->absoluteString(), QStringLiteral("h/p"));
  EXPECT_EQ(droppedScheme(url("a/b"))->absoluteString(), QStringLiteral("a/b"));
}
