#include "basis/data/Base64.h"
#include "basis/data/Compression.h"
#include "basis/data/Digest.h"
#include "basis/data/Random.h"
#include "basis/data/Uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using basis::Base64Decoding;

TEST(Base64Test, StrictAndIgnoringDecodes) {
  const struct {
    const char* text;
    std::optional<QByteArray> strict;
    std::optional<QByteArray> ignoring;
    const char* proves;
  } rows[] = {
      {"abcd", QByteArray("\x69\xB7\x1D"), QByteArray("\x69\xB7\x1D"),
       "text that happens to be Base64"},
      {"", QByteArray(""), QByteArray(""), "empty is empty data"},
      {"QQ==", QByteArray("A"), QByteArray("A"), "two pads"},
      {"QUI=", QByteArray("AB"), QByteArray("AB"), "one pad"},
      {"QQ", std::nullopt, std::nullopt, "padding is required"},
      {"QQ=", std::nullopt, std::nullopt, "short padding"},
      {"Q===", std::nullopt, std::nullopt, "three pads"},
      {"QQ==QQ==", std::nullopt, std::nullopt, "pad inside"},
      {"QU\r\nI=", std::nullopt, QByteArray("AB"), "line breaks only when ignoring"},
      {" Q U I = ", std::nullopt, QByteArray("AB"), "spaces only when ignoring"},
      {"QUI*=", std::nullopt, QByteArray("AB"), "stray marks only when ignoring"},
      {"QU-_", std::nullopt, std::nullopt, "URL alphabet is not the standard one"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.proves);
    EXPECT_EQ(basis::base64Decode(QByteArrayView(row.text)), row.strict);
    EXPECT_EQ(
        basis::base64Decode(QByteArrayView(row.text), Base64Decoding::IgnoreUnknownCharacters),
        row.ignoring);
    EXPECT_EQ(
        basis::base64Decode(QString::fromLatin1(row.text), Base64Decoding::IgnoreUnknownCharacters),
        row.ignoring);
  }
  EXPECT_EQ(
      basis::base64Decode(QStringLiteral("QU\u00e9I="), Base64Decoding::IgnoreUnknownCharacters),
      QByteArray("AB"));
  EXPECT_FALSE(basis::base64Decode(QStringLiteral("QU\u0151I=")));
}

TEST(Base64Test, EncodesWithAndWithoutLineBreaks) {
  const QByteArray data(100, 'x');
  const QByteArray plain = basis::base64Encode(data);
  EXPECT_EQ(plain.size(), 136);
  EXPECT_FALSE(plain.contains('\n'));
  const QByteArray at64 = basis::base64Encode(data, basis::Base64Lines::Length64);
  EXPECT_EQ(at64, plain.left(64) + "\r\n" + plain.mid(64, 64) + "\r\n" + plain.mid(128));
  const QByteArray at76 =
      basis::base64Encode(data, basis::Base64Lines::Length76, basis::Base64LineEnding::LF);
  EXPECT_EQ(at76, plain.left(76) + "\n" + plain.mid(76));
  EXPECT_EQ(basis::base64Encode(QByteArray(48, 'x'), basis::Base64Lines::Length64).size(), 64)
      << "no ending after the last line";
  EXPECT_EQ(basis::base64Decode(at64, Base64Decoding::IgnoreUnknownCharacters), data);
}

TEST(DigestTest, Sha256AndHmacVectors) {
  EXPECT_EQ(basis::sha256("abc").toHex(),
            QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  EXPECT_EQ(basis::sha256("").toHex(),
            QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
  QByteArray key4;
  for (int i = 1; i <= 25; ++i) key4.append(static_cast<char>(i));
  // RFC 4231 test cases 1-4, 6, 7 (5 is a truncated output), and the empty key.
  const struct {
    QByteArray key, message;
    const char* code;
  } rows[] = {
      {QByteArray(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {QByteArray(20, '\xaa'), QByteArray(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {key4, QByteArray(50, '\xcd'),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {QByteArray(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {QByteArray(131, '\xaa'),
       "This is a test using a larger than block-size key and a larger than block-size data. The "
       "key needs to be "
       "hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
      {QByteArray(), QByteArray(),
       "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(basis::hmacSha256(row.key, row.message).toHex(), QByteArray(row.code));
}

TEST(RandomTest, UniformStaysInRangeAndCoversIt) {
  EXPECT_THROW(basis::randomUniform(0), basis::Exception);
  EXPECT_EQ(basis::randomUniform(1), 0u);
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 300; ++i) {
    const auto r = basis::randomUniform(3);
    ASSERT_LT(r, 3u);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 3u);
  // The largest bound rejects almost nothing but must still stay below it.
  EXPECT_LT(basis::randomUniform(UINT64_MAX), UINT64_MAX);
  const QByteArray a = basis::randomBytes(32);
  EXPECT_EQ(a.size(), 32);
  EXPECT_NE(a, basis::randomBytes(32));
  EXPECT_TRUE(basis::randomBytes(0).isEmpty());
}

TEST(UuidTest, WritesUpperCaseReadsEitherCase) {
  const struct {
    const char* text;
    const char* canonical; // nullptr: not a UUID
  } rows[] = {
      {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
      {"E621e1f8-C36C-495a-93FC-0c247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
      {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
      {"E621E1F8C36C495A93FC0C247A3E6E5F", nullptr},
      {"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", nullptr},
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5G", nullptr},
      {"E621E1F8-C36C-495A-93FC0-C247A3E6E5F", nullptr},
      {"", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const auto uuid = basis::Uuid::fromString(QString::fromLatin1(row.text));
    ASSERT_EQ(uuid.has_value(), row.canonical != nullptr);
    if (uuid) {
      EXPECT_EQ(uuid->toString(), QString::fromLatin1(row.canonical));
    }
  }
  const basis::Uuid random = basis::Uuid::random();
  EXPECT_EQ(random.toString()[14], u'4');
  EXPECT_EQ(basis::Uuid::fromString(random.toString()), random);
  EXPECT_EQ(basis::Uuid::fromBytes(random.toByteArray()), random);
  EXPECT_NE(random, basis::Uuid::random());
}

TEST(CompressionTest, RoundTripLimitsAndDamage) {
  const QByteArray text = QByteArray("contact ").repeated(10000);
  const QByteArray packed = basis::zlibCompress(text);
  EXPECT_LT(packed.size(), text.size() / 50);
  EXPECT_EQ(basis::zlibUncompress(packed, text.size()), text);
  EXPECT_EQ(basis::zlibUncompress(basis::zlibCompress(""), 0), QByteArray());
  const struct {
    QByteArray input;
    qsizetype limit;
    const char* message;
  } rows[] = {
      {packed, text.size() - 1, "beyond the limit"},
      {packed.left(packed.size() / 2), text.size(), "truncated"},
      {packed + "x", text.size(), "other bytes follow"},
      {QByteArray("not zlib at all"), 100, "damaged"},
      {QByteArray(), 100, "truncated"},
  };
  for (const auto& row : rows) {
    try {
      basis::zlibUncompress(row.input, row.limit);
      ADD_FAILURE() << row.message;
    } catch (const basis::CompressionException& e) {
      EXPECT_TRUE(e.message().contains(QLatin1String(row.message))) << e.message().toStdString();
    }
  }
  EXPECT_THROW(basis::zlibCompress("x", 10), basis::CompressionException);
}

} // namespace
