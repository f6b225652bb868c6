#include "Fundex/Bundle/ModuleBundle.h"
#include "Fundex/CharacterSet/HexCharacterSet.h"
#include "Fundex/Data/DataExtensions.h"
#include "Fundex/JSON/JsonConveniences.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

using namespace zentact;

namespace {

TEST(DataExtensions, BytesTextAndJson) {
  EXPECT_TRUE(bytes(QByteArray()).empty());
  EXPECT_EQ(bytes(QByteArray("\x01\xff", 2)), (std::vector<std::uint8_t>{1, 255}));
  EXPECT_EQ(string(QByteArray("\xff"), basis::TextEncoding::UTF8), std::nullopt);
  EXPECT_EQ(string(QByteArray("caf\xc3\xa9"), basis::TextEncoding::UTF8),
            QString::fromUtf8("caf\u00e9"));
  EXPECT_EQ(jsonObject(QByteArray(R"({"a":[1,true]})"))["a"][1], basis::Value(true));
  EXPECT_THROW(jsonObject(QByteArray("{")), basis::JsonException);
}

TEST(DataExtensions, TemporaryFilesAreWrittenWholeUnderPlainNamesOnly) {
  const QString name =
      QStringLiteral("fundex-%1.txt").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
  const basis::Url first = writeToTemporaryFile("first", name);
  const basis::Url second = writeToTemporaryFile("second", name);
  EXPECT_EQ(first.absoluteString(), second.absoluteString()) << "the same name gives the same URL";
  QFile file(second.filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "second") << "the second write replaced the first";
  file.remove();

  const char* refused[] = {"", ".", "..", "../escape.txt", "a/b.txt", "/etc/passwd", "..\\x"};
  for (const char* bad : refused)
    EXPECT_THROW(writeToTemporaryFile("x", QString::fromLatin1(bad)), TemporaryFileException)
        << bad;
  EXPECT_FALSE(QFile::exists(QDir(QDir::tempPath()).filePath("../escape.txt")));
  const basis::Url hidden = writeToTemporaryFile("h", QStringLiteral(".") + name);
  EXPECT_EQ(QFileInfo(hidden.filePath()).dir(), QDir(QDir::tempPath()))
      << "a hidden file stays in the temporary folder";
  QFile::remove(hidden.filePath());

  // A folder of that name cannot be replaced by a file: the failure is reported.
  const QString folder =
      QStringLiteral("fundex-dir-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
  ASSERT_TRUE(QDir(QDir::tempPath()).mkdir(folder));
  EXPECT_THROW(writeToTemporaryFile("x", folder), TemporaryFileException);
  QDir(QDir::tempPath()).rmdir(folder);
}

struct Record {
  QString name;
  double weight = 0;
  friend void jsonEncode(basis::JsonEncoder& out, const Record& r) {
    out.set("name", r.name);
    out.set("weight", r.weight);
  }
  friend void jsonDecode(const basis::JsonDecoder& in, Record& r) {
    r.name = in.get<QString>("name");
    r.weight = in.get<double>("weight");
  }
};

// Writes a field that its own reading does not accept.
struct OneWay {
  int n = 0;
  friend void jsonEncode(basis::JsonEncoder& out, const OneWay& v) { out.set("n", v.n); }
  friend void jsonDecode(const basis::JsonDecoder& in, OneWay& v) { v.n = in.get<int>("missing"); }
};

TEST(JsonConveniences, CopiesAndComparisonsThroughJson) {
  const Record ann{"Ann", 61.5};
  EXPECT_EQ(decoded<Record>(encoded(ann)).name, "Ann");
  EXPECT_EQ(deepCopy(ann)->weight, 61.5);
  EXPECT_FALSE(isDistinct(ann, *deepCopy(ann)));
  EXPECT_TRUE(isDistinct(ann, Record{"Ann", 62}));
  EXPECT_EQ(deepCopy(OneWay{1}).has_value(), false)
      << "JSON that does not read back as its own type";
  EXPECT_FALSE(isDistinct(Record{"a", std::nan("")}, Record{"b", 1}))
      << "a value that cannot be written";
  EXPECT_THROW(decoded<Record>("{\"name\":1}"), basis::CodingException);
}

TEST(Resources, HexSetAndModuleBundle) {
  const basis::CharacterSet& hex = hexCharacterSet();
  for (char32_t c : std::u32string_view(U"#09AFaf")) EXPECT_TRUE(hex.contains(c));
  for (char32_t c : std::u32string_view(U"GgxZ z-")) EXPECT_FALSE(hex.contains(c));
  EXPECT_EQ(moduleBundle().bundleIdentifier(), QStringLiteral("com.ostrel.Fundex.resources"));
  EXPECT_EQ(&moduleBundle(), &moduleBundle()) << "found once";
}

} // namespace
