#include "basis/values/PropertyList.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <cmath>
#include <limits>

using basis::PropertyListException;
using basis::PropertyListFormat;
using basis::Value;

namespace {

// Runs /usr/bin/python3 (the interpreter whose plistlib the checks trust) on a script.
QByteArray python(const QString& script, const QByteArray& input = {}) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
  if (!process.waitForStarted(30000)) {
    ADD_FAILURE() << "cannot start /usr/bin/python3";
    return {};
  }
  process.write(input);
  process.closeWriteChannel();
  process.waitForFinished(60000);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

const char* kPrelude = R"(
import plistlib, sys, datetime
def same(a, b):
    if type(a) is not type(b): return False
    if isinstance(a, dict): return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list): return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b
)";

struct Row {
  const char* proves;
  Value value;
  const char* python; // the same value as a Python expression
};

std::vector<Row> sharedRows() {
  constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
  constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
  constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();
  return {
      {"0001-01-01 keeps its 64-bit seconds", Value(basis::Date(-63113904000.0)),
       "datetime.datetime(1, 1, 1)"},
      {"1900-01-01 is before 32-bit seconds reach", Value(basis::Date(-3187296000.0)),
       "datetime.datetime(1900, 1, 1)"},
      {"4001-01-01 is after 32-bit seconds reach", Value(basis::Date(63113904000.0)),
       "datetime.datetime(4001, 1, 1)"},
      {"int64 minimum", Value(i64min), "-2**63"},
      {"int64 maximum", Value(i64max), "2**63 - 1"},
      {"uint64 maximum stays unsigned", Value(u64max), "2**64 - 1"},
      {"2^63 needs the 16-byte form", Value(std::uint64_t{1} << 63), "2**63"},
      {"integers of every width",
       Value(Value::Array{0, 255, 256, 65535, 65536, std::int64_t{4294967296}, -1}),
       "[0, 255, 256, 65535, 65536, 4294967296, -1]"},
      {"reals, with an integral one kept real",
       Value(Value::Array{0.1, 3.0, -2.5e-300, 1e300, INFINITY}),
       "[0.1, 3.0, -2.5e-300, 1e300, float('inf')]"},
      {"booleans are not integers", Value(Value::Array{true, false}), "[True, False]"},
      {"strings ASCII and beyond, with XML specials",
       Value(Value::Array{"", "plain", "Zo\u00eb", "\U0001F600 smile", "<a & b>\n\t"}),
       R"(["", "plain", "Zo\u00eb", "\U0001F600 smile", "<a & b>\n\t"])"},
      {"data of every byte", Value(QByteArray()), "b''"},
      {"nested containers, keys beyond ASCII",
       Value(Value::Dictionary{
           {"z", Value::Array{}},
           {"a", Value::Dictionary{}},
           {"\u043a\u043b\u044e\u0447", Value::Array{Value::Dictionary{{"k", 1}}}}}),
       R"({"z": [], "a": {}, "\u043a\u043b\u044e\u0447": [{"k": 1}]})"},
  };
}

QByteArray allBytes() {
  QByteArray b;
  for (int i = 0; i < 256; ++i) b.append(static_cast<char>(i));
  return b;
}

QString pythonList(const std::vector<Row>& rows) {
  QString list = QStringLiteral("[");
  for (const auto& row : rows) list += QString::fromUtf8(row.python) + QStringLiteral(", ");
  return list + QStringLiteral("bytes(range(256))]");
}

class PlistInterop : public ::testing::TestWithParam<PropertyListFormat> {};

TEST_P(PlistInterop, PlistlibReadsWhatWeWrite) {
  const auto rows = sharedRows();
  Value all;
  for (const auto& row : rows) all.append(row.value);
  all.append(allBytes());
  const QByteArray ours = basis::writePropertyList(all, GetParam());
  const QString script =
      QString::fromUtf8(kPrelude) + QStringLiteral("expected = ") + pythonList(rows) +
      QStringLiteral(
          "\ngot = plistlib.loads(sys.stdin.buffer.read())\n"
          "print(' '.join(str(same(a, b)) for a, b in zip(expected, got)), len(got))\n");
  const QStringList verdicts = QString::fromUtf8(python(script, ours)).trimmed().split(u' ');
  ASSERT_EQ(verdicts.size(), static_cast<qsizetype>(rows.size()) + 2);
  EXPECT_EQ(verdicts.last(), QString::number(rows.size() + 1));
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(verdicts[static_cast<qsizetype>(i)], QStringLiteral("True")) << rows[i].proves;
  EXPECT_EQ(verdicts[static_cast<qsizetype>(rows.size())], QStringLiteral("True"))
      << "data of every byte";
}

TEST_P(PlistInterop, WeReadWhatPlistlibWrites) {
  const auto rows = sharedRows();
  const QString format = GetParam() == PropertyListFormat::Binary ? QStringLiteral("FMT_BINARY")
                                                                  : QStringLiteral("FMT_XML");
  const QString script =
      QString::fromUtf8(kPrelude) + QStringLiteral("sys.stdout.buffer.write(plistlib.dumps(") +
      pythonList(rows) + QStringLiteral(", fmt=plistlib.") + format + QStringLiteral("))\n");
  PropertyListFormat detected{};
  const Value got = basis::readPropertyList(python(script), &detected);
  EXPECT_EQ(detected, GetParam());
  ASSERT_EQ(got.size(), static_cast<qsizetype>(rows.size()) + 1);
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(got[static_cast<qsizetype>(i)], rows[i].value)
        << rows[i].proves << ": "
        << got[static_cast<qsizetype>(i)].debugDescription().toStdString();
  EXPECT_EQ(got[static_cast<qsizetype>(rows.size())], Value(allBytes()));
  EXPECT_TRUE(got[5].isUnsigned()) << "uint64 maximum must come back unsigned";
}

INSTANTIATE_TEST_SUITE_P(Formats, PlistInterop,
                         ::testing::Values(PropertyListFormat::Xml, PropertyListFormat::Binary),
                         [](const auto& info) {
                           return info.param == PropertyListFormat::Xml ? "Xml" : "Binary";
                         });

TEST(PlistTest, KeyedArchiveUidsMatchPlistlibInBothDirections) {
  const Value uid(Value::Dictionary{{basis::kPropertyListUidKey, 7u}});
  const QByteArray ours =
      basis::writePropertyList(Value(Value::Array{uid}), PropertyListFormat::Binary);
  EXPECT_EQ(
      python(QStringLiteral("import plistlib, sys; print(plistlib.loads(sys.stdin.buffer.read()))"),
             ours)
          .trimmed(),
      QByteArray("[UID(7)]"));
  const Value theirs = basis::readPropertyList(python(QStringLiteral(
      "import plistlib, sys; sys.stdout.buffer.write(plistlib.dumps([plistlib.UID(300)], "
      "fmt=plistlib.FMT_BINARY))")));
  EXPECT_EQ(basis::propertyListUid(theirs[0]), 300u);
}

TEST(PlistTest, OwnRoundTripsKeepWhatXmlWouldBend) {
  // A carriage return would come back as a line feed if written raw; sub-second dates
  // keep their fraction in binary only.
  const Value v(Value::Dictionary{
      {"cr", "a\r\nb"}, {"date", basis::Date(1.75)}, {"neg", basis::Date(-0.25)}});
  const Value xml = basis::readPropertyList(basis::writePropertyList(v, PropertyListFormat::Xml));
  EXPECT_EQ(xml["cr"], Value("a\r\nb"));
  EXPECT_EQ(xml["date"], Value(basis::Date(1)));
  EXPECT_EQ(xml["neg"], Value(basis::Date(-1)));
  EXPECT_EQ(basis::readPropertyList(basis::writePropertyList(v, PropertyListFormat::Binary)), v);
}

TEST(PlistTest, DistantPastIsWrittenInYearZero) {
  const Value distantPast(basis::Date::distantPast());
  const QByteArray xml = basis::writePropertyList(distantPast, PropertyListFormat::Xml);
  EXPECT_TRUE(xml.contains("<date>0000-12-30T00:00:00Z</date>")) << xml.toStdString();
  EXPECT_EQ(basis::readPropertyList(xml), distantPast);
  EXPECT_EQ(
      basis::readPropertyList(basis::writePropertyList(distantPast, PropertyListFormat::Binary)),
      distantPast);
  EXPECT_EQ(basis::readPropertyList(basis::writePropertyList(Value(basis::Date(-63145526400.0)),
                                                             PropertyListFormat::Xml)),
            Value(basis::Date(-63145526400.0)))
      << "0000-01-01, the first day the text spells";
}

TEST(PlistTest, WritingRefusesWhatTheFormCannotHold) {
  struct Case {
    const char* proves;
    Value value;
    PropertyListFormat format;
  };
  const Case cases[] = {
      {"null has no property-list form", Value(Value::Array{1, Value()}),
       PropertyListFormat::Binary},
      {"null in XML too", Value(), PropertyListFormat::Xml},
      {"XML 1.0 has no U+0001", Value("a\x01"), PropertyListFormat::Xml},
      {"UTF-8 has no lone surrogate", Value(QString(QChar(0xD800))), PropertyListFormat::Xml},
      {"the XML date text ends at year 9999", Value(basis::Date(3e11)), PropertyListFormat::Xml},
      {"and starts at year 0", Value(basis::Date(-63145526401.0)), PropertyListFormat::Xml},
  };
  for (const auto& c : cases)
    EXPECT_THROW(basis::writePropertyList(c.value, c.format), PropertyListException) << c.proves;
  // Binary strings are UTF-16: a lone surrogate survives there.
  const Value lone(QString(QChar(0xD800)));
  EXPECT_EQ(basis::readPropertyList(basis::writePropertyList(lone, PropertyListFormat::Binary)),
            lone);
}

// A bplist with two-byte offsets and one- or two-byte references around hand-made objects.
QByteArray bplist(const std::vector<QByteArray>& objects, int top = 0, int refSize = 1) {
  QByteArray out("bplist00");
  QByteArray table;
  for (const auto& object : objects) {
    table.append(static_cast<char>(out.size() >> 8));
    table.append(static_cast<char>(out.size() & 0xFF));
    out.append(object);
  }
  const auto tableOffset = out.size();
  out.append(table);
  QByteArray trailer(32, '\0');
  trailer[6] = 2;
  trailer[7] = static_cast<char>(refSize);
  trailer[14] = static_cast<char>(objects.size() >> 8);
  trailer[15] = static_cast<char>(objects.size() & 0xFF);
  trailer[22] = static_cast<char>(top >> 8);
  trailer[23] = static_cast<char>(top & 0xFF);
  trailer[30] = static_cast<char>(tableOffset >> 8);
  trailer[31] = static_cast<char>(tableOffset & 0xFF);
  return out + trailer;
}

// n arrays, each holding the next, around a final true.
QByteArray nestedArrays(int n) {
  std::vector<QByteArray> chain;
  for (int i = 0; i < n; ++i) {
    QByteArray array(1, '\xA1');
    array.append(static_cast<char>((i + 1) >> 8));
    array.append(static_cast<char>((i + 1) & 0xFF));
    chain.push_back(array);
  }
  chain.push_back(QByteArray(1, '\x09'));
  return bplist(chain, 0, 2);
}

QByteArray bytes(std::initializer_list<int> list) {
  QByteArray b;
  for (int x : list) b.append(static_cast<char>(x));
  return b;
}

TEST(PlistTest, MalformedInputIsAClearError) {
  QByteArray badTrailer = bplist({bytes({0x09})});
  badTrailer[badTrailer.size() - 26] = 0; // offset size 0
  QByteArray tableOutside = bplist({bytes({0x09})});
  tableOutside[tableOutside.size() - 1] = 0x7F;
  QByteArray offsetIntoTrailer = bplist({bytes({0x09})});
  offsetIntoTrailer[offsetIntoTrailer.size() - 33] = '\xF0';
  // Eleven levels of ten references each: 10^11 characters if expanded.
  QByteArray entityBomb = "<!DOCTYPE plist [<!ENTITY e0 \"aaaaaaaaaa\">";
  for (int i = 1; i <= 11; ++i) {
    entityBomb += "<!ENTITY e" + QByteArray::number(i) + " \"";
    for (int k = 0; k < 10; ++k) entityBomb += "&e" + QByteArray::number(i - 1) + ";";
    entityBomb += "\">";
  }
  entityBomb += "]><plist><string>&e11;</string></plist>";
  const struct {
    const char* proves;
    QByteArray input;
    const char* message;
  } rows[] = {
      {"too short for a trailer", QByteArray("bplist00"), "too short"},
      {"reference size zero", badTrailer, "size in the trailer"},
      {"top object beyond the count", bplist({bytes({0x09})}, 3), "top object"},
      {"offset table beyond the data", tableOutside, "offset table"},
      {"object offset inside the trailer", offsetIntoTrailer, "outside the object area"},
      {"array reference out of range", bplist({bytes({0xA1, 0x05})}), "reference 5 out of range"},
      {"array containing itself", bplist({bytes({0xA1, 0x00})}), "contains itself"},
      {"two arrays containing each other", bplist({bytes({0xA1, 0x01}), bytes({0xA1, 0x00})}),
       "contains itself"},
      {"string longer than the data", bplist({bytes({0x5F, 0x10, 0x7F, 'a'})}), "runs past"},
      {"length with a 64-bit count",
       bplist({bytes({0x4F, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}), "runs past"},
      {"UTF-16 string of odd bytes", bplist({bytes({0x61, 0x00})}), "runs past"},
      {"unknown marker", bplist({bytes({0x70})}), "unknown object marker"},
      {"integer of 32 bytes", bplist({bytes({0x15, 0})}), "integer of 2^5"},
      {"16-byte integer beyond 64 bits",
       bplist({bytes({0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0})}), "64-bit range"},
      {"dictionary key that is no string", bplist({bytes({0xD1, 0x01, 0x01}), bytes({0x10, 0x01})}),
       "not a string"},
      {"empty XML", QByteArray(), "line"},
      {"unknown XML element", QByteArray("<plist><set/></plist>"), "unknown element <set>"},
      {"key without value", QByteArray("<plist><dict><key>a</key></dict></plist>"), "has no value"},
      {"value without key", QByteArray("<plist><dict><string>a</string></dict></plist>"),
       "where a <key> belongs"},
      {"integer beyond 64 bits",
       QByteArray("<plist><integer>18446744073709551616</integer></plist>"), "<integer>"},
      {"negative integer below int64",
       QByteArray("<plist><integer>-9223372036854775809</integer></plist>"), "out-of-range"},
      {"real that is text", QByteArray("<plist><real>1.5x</real></plist>"), "malformed <real>"},
      {"impossible date", QByteArray("<plist><date>2001-02-30T00:00:00Z</date></plist>"),
       "malformed <date>"},
      {"bad Base64", QByteArray("<plist><data>QQ=</data></plist>"), "Base64"},
      {"two top-level values", QByteArray("<plist><true/><false/></plist>"), "more than one"},
      {"unclosed element", QByteArray("<plist><array><true/></plist>"), "line"},
      {"stray text", QByteArray("<plist><array>x</array></plist>"), "unexpected text"},
      {"entity expansion bomb", entityBomb, "expansion limit"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.proves);
    try {
      basis::readPropertyList(row.input);
      ADD_FAILURE() << "read without error";
    } catch (const PropertyListException& e) {
      EXPECT_TRUE(e.message().contains(QLatin1String(row.message))) << e.message().toStdString();
    }
  }
}

TEST(PlistTest, NestingLimitAndSharedObjects) {
  EXPECT_EQ(basis::readPropertyList(nestedArrays(basis::kPropertyListMaxDepth)).size(), 1);
  EXPECT_THROW(basis::readPropertyList(nestedArrays(basis::kPropertyListMaxDepth + 1)),
               PropertyListException);
  Value nested = true;
  for (int i = 0; i < basis::kPropertyListMaxDepth + 1; ++i) nested = Value(Value::Array{nested});
  EXPECT_THROW(basis::writePropertyList(nested, PropertyListFormat::Binary), PropertyListException);
  QByteArray xml;
  for (int i = 0; i < 600; ++i) xml += "<array>";
  for (int i = 0; i < 600; ++i) xml += "</array>";
  EXPECT_THROW(basis::readPropertyList(xml), PropertyListException);

  // 60 levels of [previous, previous]: 2^60 paths through 61 objects, read once each.
  std::vector<QByteArray> laughs{bytes({0x09})};
  for (int i = 1; i <= 60; ++i) laughs.push_back(bytes({0xA2, i - 1, i - 1}));
  const Value shared = basis::readPropertyList(bplist(laughs, 60));
  EXPECT_EQ(shared.size(), 2);
}

TEST(PlistTest, DamagedBinaryNeverCrashes) {
  Value sample;
  sample.insert(QStringLiteral("name"), "Zo\u00eb");
  sample.insert(QStringLiteral("list"),
                Value::Array{1, -1, 2.5, true, basis::Date(3), QByteArray("xyz"),
                             std::numeric_limits<std::uint64_t>::max()});
  sample.insert(QStringLiteral("nested"), Value::Dictionary{{"k", "v"}});
  const QByteArray good = basis::writePropertyList(sample, PropertyListFormat::Binary);
  ASSERT_EQ(basis::readPropertyList(good), sample);
  int failures = 0;
  auto attempt = [&](const QByteArray& input) {
    try {
      basis::readPropertyList(input);
    } catch (const PropertyListException&) {
      ++failures;
    }
  };
  for (qsizetype cut = 0; cut < good.size(); ++cut) attempt(good.left(cut));
  for (qsizetype i = 8; i < good.size(); ++i) {
    for (const char flip : {'\x00', '\x0F', '\x7F', '\xFF'}) {
      QByteArray damaged = good;
      damaged[i] = flip;
      attempt(damaged);
    }
  }
  EXPECT_GT(failures, good.size()); // every cut fails at least; flips may read as other values
}

} // namespace
