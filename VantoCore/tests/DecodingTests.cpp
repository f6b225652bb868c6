#include "VantoCore/Utilities/CRC.h"
#include "VantoCore/Utilities/DataCompression.h"
#include "VantoCore/Utilities/MiscCategories+Decoding.h"

#include "basis/testing/TestSupport.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace zentact;

namespace {
QByteArray bytes(std::initializer_list<unsigned char> list) {
  QByteArray b;
  for (auto c : list) b += static_cast<char>(c);
  return b;
}
} // namespace

TEST(Decoding, CharsetsAndFallbacks) {
  EXPECT_EQ(encodingForCharset(u"UTF-8"_qs), encodingForCharset(u"utf-8"_qs));
  EXPECT_EQ(encodingForCharset(u"latin1"_qs), std::nullopt);
  EXPECT_EQ(stringFromData(bytes({0xFF, 0xFE, 0x41, 0x00})), u"A");
  EXPECT_EQ(stringFromData(bytes({0x41, 0x00, 0x42, 0x00}), u"x-unknown"_qs), u"AB");
  EXPECT_EQ(stringFromData(bytes({'a', 0xFF, 'b'}), u"utf-8"_qs), u"ab");
  // even-length Latin-1 is read as Latin-1 (Windows-1252), not as BOM-less UTF-16
  EXPECT_EQ(stringFromData(bytes({'C', 'a', 'f', 0xE9})), u"Café");
}

TEST(Decoding, InvalidUtf8AndSurrogates) {
  // a truncated last character loses only itself
  EXPECT_EQ(cleanUTF8(bytes({'a', 'b', 0xE2, 0x82})), QByteArray("ab"));
  EXPECT_EQ(cleanUTF8(bytes({'a', 0xC0, 0xAF, 'b'})), QByteArray("ab"));

  const QString pair = u"😀"_qs;
  QString mixed = u"a"_qs + QChar(0xD800) + pair + u"b"_qs;
  EXPECT_FALSE(isValidUTF8(mixed));
  EXPECT_EQ(removeInvalidCharsFromString(mixed), u"a\uFFFD"_qs + pair + u"b"_qs);
  EXPECT_EQ(makeValidUTF8(pair), pair);
  EXPECT_EQ(removeInvalidCharsFromString(QString()), QString());
}

TEST(Decoding, QuotedPrintableFoldingAndNewlines) {
  struct Row {
    const char* in;
    const char16_t* out;
    const char* proves;
  } rows[] = {
      {"a=3Db", u"a=b", "hex escape"},
      {"a=\r\nb", u"ab", "soft break after CR LF"},
      {"a=\nb", u"ab", "soft break after LF"},
      {"a=3db", u"a3db", "lower-case hex is not an escape"},
      {"abc=", u"abc", "a trailing equals sign is dropped"},
      {"ab=4", u"ab", "equals and one byte at the end end decoding"},
      {"caf=C3=A9", u"café", "bytes decoded by charset"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(stringFromQuotedPrintableStringWithCharset(QString::fromLatin1(row.in), u"utf-8"_qs),
              QString::fromUtf16(row.out))
        << row.proves;
  EXPECT_EQ(stringFromQuotedPrintableStringWithCharset(u"é=3D"_qs, u"utf-8"_qs),
            u"é=3D"); // not ASCII: unchanged

  EXPECT_EQ(stringFromFoldedString(u"line\r\n more"_qs), u"line more");
  EXPECT_EQ(stringFromFoldedString(u"a\nb"_qs), u"a\nb");
  EXPECT_EQ(escapeNewlines(u"a\nb"_qs), u"a\\nb");
  EXPECT_EQ(unescapeNewlines(u"\\\\n"_qs), u"\n");
  EXPECT_EQ(unescapeNewlines(u"a\\nb"_qs), u"a\nb");
}

TEST(CRC16, KnownValuesAndLongData) {
  EXPECT_EQ(CRC::checksumForString(u"abc"_qs), 40406);
  EXPECT_EQ(CRC::checksumForString(u"123456789"_qs), 0x31C3);
  QMap<QString, QString> dict;
  CRC::checksumStringForKey(u""_qs, u"k"_qs, dict);
  EXPECT_EQ(dict.value(u"k"_qs), u"0");
  CRC::checksumStringForKey(QString(), u"n"_qs, dict);
  EXPECT_FALSE(dict.contains(u"n"_qs));

  // every byte counts: a change past the first 64 KiB changes the checksum
  QByteArray data(70000, 'x');
  const auto before = crc16FromData(data);
  data[69000] = 'y';
  EXPECT_NE(crc16FromData(data), before);
  EXPECT_NE(crc16FromData(QByteArray(65536, '\0') + "a"), crc16FromData(QByteArray()));
  // continuing from a start value equals checksumming the whole
  const QByteArray whole("hello world");
  const auto head = crc16(reinterpret_cast<const unsigned char*>(whole.constData()), 5, 0);
  EXPECT_EQ(crc16(reinterpret_cast<const unsigned char*>(whole.constData()) + 5, 6, head),
            crc16FromData(whole));
}

TEST(CompressedFrame, RoundTripsAndRefusesDamage) {
  const auto empty = compressedData(QByteArray());
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->first(4), QByteArray(4, '\0'));
  EXPECT_EQ(uncompressedData(*empty), QByteArray());

  const QByteArray text = QByteArray("hello hello hello ").repeated(100);
  const auto stored = compressedData(text, -5);
  const auto best = compressedData(text, 42);
  ASSERT_TRUE(stored && best);
  EXPECT_GT(stored->size(), text.size()); // level 0: stored blocks
  EXPECT_EQ(uncompressedData(*stored), text);
  EXPECT_EQ(uncompressedData(*best), text);

  const auto withHeader = compressedData(text, -1, 6);
  ASSERT_TRUE(withHeader);
  EXPECT_EQ(withHeader->size(), compressedData(text)->size() + 6);
  EXPECT_EQ(qFromBigEndian<quint32>(withHeader->constData() + 6),
            static_cast<quint32>(text.size()));

  EXPECT_EQ(uncompressedData(QByteArray(4, '\0')), std::nullopt);
  QByteArray damaged = *best;
  damaged[damaged.size() - 3] = static_cast<char>(damaged[damaged.size() - 3] ^ 0x55);
  EXPECT_EQ(uncompressedData(damaged), std::nullopt);
  QByteArray before = damaged;
  EXPECT_FALSE(uncompress(damaged));
  EXPECT_EQ(damaged, before);

  QByteArray shortLength = *best;
  qToBigEndian<quint32>(10, shortLength.data());
  EXPECT_EQ(uncompressedData(shortLength), std::nullopt); // inflates to more than recorded

  QByteArray huge = *best;
  qToBigEndian<quint32>(0xFFFFFFF0u, huge.data()); // far above 1032 times the body
  EXPECT_EQ(uncompressedData(huge), std::nullopt);

  const QString dir = basis::testing::makeTempDir();
  QFile file(dir + u"/in.txt"_qs);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  const auto fromFile = compressedDataWithFile(file.fileName());
  ASSERT_TRUE(fromFile);
  EXPECT_TRUE(writeUncompressedDataToFile(*fromFile, dir + u"/out.txt"_qs));
  QFile out(dir + u"/out.txt"_qs);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), text);
  EXPECT_EQ(compressedDataWithFile(dir + u"/missing"_qs), std::nullopt);
}

TEST(KernelModules, MatchesNamesIgnoringCase) {
  const QString listing = u"snd_hda_intel 61440 2 - Live 0x0\nVBoxDrv 626688 0 - Live 0x0\n"_qs;
  struct Row {
    QStringList names;
    bool matches;
    const char* proves;
  } rows[] = {
      {{u"vboxdrv"_qs}, true, "case is ignored"},
      {{u"nvidia"_qs, u"HDA_intel"_qs}, true, "any name matches, also inside a longer one"},
      {{u"nvidia"_qs}, false, "a missing module"},
      {{QString()}, false, "an empty name matches nothing"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(kernelModuleListingMatches(listing, row.names), row.matches) << row.proves;
  EXPECT_FALSE(matchingKernelExtensions({})) << "no names, no match";
}
