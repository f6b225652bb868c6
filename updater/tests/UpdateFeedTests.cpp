#include "updater/feed/UpdateFeed.h"

#include "basis/time/DateFormatter.h"
#include "basis/values/PropertyList.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

VantoUpdateFeedParserError parseError(const std::optional<QByteArray>& data) {
  try {
    VantoUpdateFeedParser().parseFeed(data);
  } catch (const VantoUpdateFeedParserException& e) {
    return e.error();
  }
  ADD_FAILURE() << "parsed";
  return VantoUpdateFeedParserError::feedFailedToParse;
}

QByteArray plist(const basis::Value& v,
                 basis::PropertyListFormat f = basis::PropertyListFormat::Xml) {
  return basis::writePropertyList(v, f);
}

TEST(UpdateFeedParser, RejectsWhatIsNoFeed) {
  basis::Value::Dictionary entry{{u"type"_qs, u"update"_qs}};
  EXPECT_EQ(parseError(std::nullopt), VantoUpdateFeedParserError::feedNotFound);
  EXPECT_EQ(parseError(QByteArray()), VantoUpdateFeedParserError::feedFailedToParse);
  EXPECT_EQ(parseError(QByteArray("<plist><array>")),
            VantoUpdateFeedParserError::feedFailedToParse);
  EXPECT_EQ(parseError(plist(basis::Value(entry))), VantoUpdateFeedParserError::feedNotFound);
  EXPECT_EQ(parseError(plist(basis::Value(basis::Value::Array{entry, u"x"_qs}))),
            VantoUpdateFeedParserError::feedNotFound);
  EXPECT_EQ(parseError(plist(basis::Value(basis::Value::Array{}))),
            VantoUpdateFeedParserError::feedNotFound);
  EXPECT_EQ(description(VantoUpdateFeedParserError::feedFailedToParse), u"Feed failed to parse"_qs);
  EXPECT_EQ(description(VantoUpdateFeedParserError::feedNotFound), u"Feed not found"_qs);
}

TEST(UpdateFeedParser, KeepsEntriesInOrderInBothEncodings) {
  basis::Value::Dictionary first{
      {u"type"_qs, u"update"_qs}, {u"version"_qs, u"3.0"_qs}, {u"interval"_qs, 3600}};
  basis::Value::Dictionary untyped{{u"url"_qs, u"https://example.invalid/notes"_qs}};
  const basis::Value feed(basis::Value::Array{first, untyped});
  for (auto format : {basis::PropertyListFormat::Xml, basis::PropertyListFormat::Binary}) {
    const auto entries = VantoUpdateFeedParser().parseFeed(plist(feed, format));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], first);
    EXPECT_EQ(entries[1], untyped);
    EXPECT_EQ(feedString(entries[0], VantoUpdateFeedKeys::version), u"3.0"_qs);
    EXPECT_EQ(feedString(entries[0], VantoUpdateFeedKeys::interval), QString())
        << "a number is no string";
    EXPECT_EQ(feedString(entries[1], VantoUpdateFeedKeys::type), QString());
  }
}

TEST(UpdateFeedKeys, ReleaseDateReadsAsLocalMidnight) {
  const auto formatter = VantoUpdateFeedKeys::releaseDateFormatter();
  const auto date = formatter.date(u"2025-03-01"_qs);
  ASSERT_TRUE(date);
  EXPECT_EQ(formatter.string(*date), u"2025-03-01"_qs);
  basis::DateFormatter full;
  full.setDateFormat(u"HH:mm:ss"_qs);
  EXPECT_EQ(full.string(*date), u"00:00:00"_qs);
  EXPECT_FALSE(formatter.date(u"01/03/2025"_qs));
}

} // namespace
