#include "basis/bundle/Bundle.h"
#include "basis/bundle/StringsFile.h"
#include "basis/testing/TestSupport.h"
#include "basis/time/Locale.h"

#include "TimeTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

using basis::Bundle;

namespace {

using Table = QMap<QString, QString>;

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

QByteArray utf16leWithBom(const QString& text) {
  QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  return encoder.encode(text);
}

// A bundle with three localizations, an Info.plist and a few resources.
QString makeBundle() {
  const QString root = basis::testing::makeTempDir(QStringLiteral("bundle"));
  writeFile(root + "/Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>CFBundleIdentifier</key><string>com.example.fixture</string>"
            "<key>CFBundleVersion</key><string>42MS</string></dict></plist>");
  writeFile(root + "/Resources/en.lproj/Localizable.strings",
            "/* greeting */\n\"hello\" = \"Hello\";\n\"only.en\" = \"English only\";\n");
  writeFile(root + "/Resources/de.lproj/Localizable.strings",
            utf16leWithBom(QStringLiteral("\"hello\" = \"Hallo\";\n// no only.en here\n")));
  writeFile(root + "/Resources/Base.lproj/Localizable.strings", "\"only.base\" = \"From Base\";");
  writeFile(root + "/Resources/de.lproj/Alert.strings", "\"OK\" = \"Gut\";");
  writeFile(root + "/Resources/icon.png", "png");
  writeFile(root + "/Resources/de.lproj/readme.txt", "de");
  writeFile(root + "/Resources/en.lproj/readme.txt", "en");
  writeFile(root + "/Resources/sub/data.json", "{}");
  return root;
}

} // namespace

TEST(BundleStringsFile, ParsesTheOldStyleFormat) {
  struct Row {
    QByteArray bytes;
    std::optional<Table> expected;
    const char* proves;
  };
  const Row rows[] = {
      {"\"a\" = \"b\";", Table{{"a", "b"}}, "plain entry"},
      {"/* c */ \"a\" /* in between */ = // line\n \"b\" ; // end", Table{{"a", "b"}},
       "comments anywhere"},
      {"key.one = \"v\"; \"k2\" = value_2;", Table{{"key.one", "v"}, {"k2", "value_2"}},
       "unquoted words"},
      {"\"keyOnly\";", Table{{"keyOnly", "keyOnly"}}, "key without value"},
      {"\"e\" = \"a\\nb\\t\\\"q\\\"\\\\ \\U00e9\\101\";",
       Table{{"e", QString::fromUtf8("a\nb\t\"q\"\\ \xc3\xa9"
                                     "A")}},
       "escapes"},
      {"\"a\" = \"1\"; \"a\" = \"2\";", Table{{"a", "2"}}, "later entry wins"},
      {"\xef\xbb\xbf\"\xc3\xa4\" = \"\xe2\x82\xac\";",
       Table{{QString::fromUtf8("\xc3\xa4"), QString::fromUtf8("\xe2\x82\xac")}}, "UTF-8 with BOM"},
      {utf16leWithBom(QStringLiteral("\"x\" = \"y\";")), Table{{"x", "y"}}, "UTF-16 with BOM"},
      {"", Table{}, "empty file"},
      {"\"a\" = \"b\"", std::nullopt, "missing ;"},
      {"\"a\" = \"b;", std::nullopt, "unterminated string"},
      {"/* open", std::nullopt, "unterminated comment"},
      {"\"a\" = \"\\U12\";", std::nullopt, "short \\U"},
      {"\"a\" = \"\xff\";", std::nullopt, "invalid UTF-8"},
      {"a b = \"c\";", std::nullopt, "two words"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(basis::parseStringsFile(row.bytes), row.expected) << row.proves;
  QString error;
  EXPECT_FALSE(basis::parseStringsFile("\"a\" = \"b\";\n\"c\" = \"d\"\n", &error));
  EXPECT_EQ(error, QStringLiteral("line 3: expected ';'"));
}

// What the writer gives reads back as the same table, whatever the texts hold.
TEST(BundleStringsFile, WrittenTextReadsBackAsTheSameTable) {
  const QMap<QString, QString> table{
      {QStringLiteral("plain"), QStringLiteral("value")},
      {QStringLiteral("quote \" and \\"), QStringLiteral("line\nbreak\ttab\rreturn")},
      {QStringLiteral("Jörg 😀"), QString()},
  };
  const QString text = basis::stringsFileText(table);
  EXPECT_TRUE(text.startsWith(QStringLiteral("\"Jörg 😀\" = \"\";\n")));
  EXPECT_EQ(basis::parseStringsFile(text.toUtf8()), table);
  EXPECT_EQ(basis::stringsFileText({}), QString());
}

TEST(Bundle, ChoosesPreferredLocalization) {
  const QStringList available{"Base", "de", "en", "pt-BR", "zh-Hant"};
  struct Row {
    QStringList preferred;
    QStringList expected;
    const char* proves;
  };
  const Row rows[] = {
      {{"de-AT", "en"}, {"de"}, "language of a regional tag"},
      {{"pt_BR.UTF-8"}, {"pt-BR"}, "POSIX form, exact region"},
      {{"pt-PT"}, {"pt-BR"}, "another region of the same language"},
      {{"fr", "de"}, {"de"}, "first preference that exists"},
      {{"fr"}, {"en"}, "nothing matches: en"},
      {{"C"}, {"en"}, "C locale is English"},
      {{"zh-Hant-TW"}, {"zh-Hant"}, "language, script and region"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Bundle::preferredLocalizations(available, row.preferred), row.expected) << row.proves;
  EXPECT_EQ(Bundle::preferredLocalizations({"Base", "fr"}, {"de"}), QStringList{"Base"});
  EXPECT_EQ(Bundle::preferredLocalizations({"fr"}, {"de"}), QStringList{});
}

TEST(Bundle, LooksUpLocalizedStringsWithFallbacks) {
  const auto bundle = Bundle::fromPath(makeBundle());
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->localizations(), (QStringList{"Base", "de", "en"}));
  {
    timetest::ScopedEnv env{
        {"LANGUAGE", "de_DE"}, {"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", nullptr}};
    struct Row {
      const char* key;
      const char* value;
      const char* table;
      const char* expected;
      const char* proves;
    };
    const Row rows[] = {
        {"hello", "", "", "Hallo", "preferred localization, UTF-16 table"},
        {"only.base", "", "", "From Base", "missing: Base"},
        {"only.en", "", "", "English only", "missing: then en"},
        {"nowhere", "", "", "nowhere", "missing everywhere: the key"},
        {"nowhere", "Default", "", "Default", "missing everywhere: the value"},
        {"OK", "", "Alert", "Gut", "named table"},
        {"OK", "", "NoSuchTable", "OK", "missing table"},
        {"hello", "", "../de.lproj/Localizable", "hello", "a table name never leaves the bundle"},
    };
    for (const Row& row : rows)
      EXPECT_EQ(bundle->localizedString(row.key, row.value, row.table),
                QString::fromUtf8(row.expected))
          << row.proves;
    EXPECT_EQ(bundle->preferredLocalizations(), QStringList{"de"});
    EXPECT_EQ(bundle->pathForResource(QStringLiteral("readme"), QStringLiteral("txt")),
              bundle->resourcePath() + "/de.lproj/readme.txt");
  }
  timetest::ScopedEnv env{{"LANGUAGE", nullptr}, {"LC_ALL", "fr_FR.UTF-8"}};
  ASSERT_EQ(basis::Locale::preferredLanguages(), QStringList{"fr-FR"});
  EXPECT_EQ(bundle->localizedString(QStringLiteral("hello")), QStringLiteral("Hello"))
      << "unknown language: en";
  EXPECT_EQ(bundle->stringsTable({}, QStringLiteral("en"))->value(QStringLiteral("only.en")),
            QStringLiteral("English only"));
  EXPECT_FALSE(bundle->stringsTable(QStringLiteral("Localizable"), QStringLiteral("fr")));
}

TEST(Bundle, InfoDictionaryAndResources) {
  const QString root = makeBundle();
  const auto bundle = Bundle::fromPath(root);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->bundleIdentifier(), QStringLiteral("com.example.fixture"));
  EXPECT_EQ(bundle->objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")),
            basis::Value("42MS"));
  EXPECT_TRUE(bundle->objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).isNull())
      << "only the main bundle has defaults";
  EXPECT_EQ(bundle->resourcePath(), QDir(root).absolutePath() + "/Resources");

  timetest::ScopedEnv env{{"LANGUAGE", "en"}};
  const QString resources = bundle->resourcePath();
  struct Row {
    const char* name;
    const char* type;
    const char* subdirectory;
    const char* localization;
    std::optional<QString> expected;
  };
  const Row rows[] = {
      {"icon", "png", "", "", resources + "/icon.png"},
      {"icon.png", "", "", "", resources + "/icon.png"},
      {"icon", ".png", "", "", resources + "/icon.png"},
      {"data", "json", "sub", "", resources + "/sub/data.json"},
      {"readme", "txt", "", "", resources + "/en.lproj/readme.txt"},
      {"readme", "txt", "", "de", resources + "/de.lproj/readme.txt"},
      {"icon", "png", "", "de", std::nullopt}, // only in that localization
      {"missing", "png", "", "", std::nullopt},
      {"..", "", "", "", std::nullopt}, // names never leave the bundle
      {"Info", "plist", "..", "", std::nullopt},
      {"passwd", "", "/etc", "", std::nullopt},
      {"readme", "txt", "", "../en", std::nullopt},
  };
  for (const Row& row : rows)
    EXPECT_EQ(bundle->pathForResource(row.name, row.type, row.subdirectory, row.localization),
              row.expected)
        << row.name << " " << row.subdirectory;
  EXPECT_EQ(bundle->urlForResource(QStringLiteral("icon"), QStringLiteral("png"))->filePath(),
            resources + "/icon.png");

  EXPECT_FALSE(Bundle::fromPath(root + "/Info.plist")) << "a file is no bundle";
  const auto flat = Bundle::fromPath(root + "/Resources/sub");
  EXPECT_EQ(flat->resourcePath(), flat->bundlePath()) << "a flat bundle holds its resources itself";
  EXPECT_TRUE(flat->infoDictionary().isDictionary());
}

TEST(Bundle, MainBundleAndModuleBundles) {
  const Bundle& main = Bundle::main();
  // Test programs live in <build>/bin: the build folder is their installation folder.
  EXPECT_EQ(QDir(main.bundlePath()).absoluteFilePath(QStringLiteral("bin")),
            QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
  EXPECT_EQ(main.bundleIdentifier(), QStringLiteral("com.ostrel.zentact"));
  EXPECT_FALSE(main.objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"))
                   .toString()
                   .value_or(QString())
                   .isEmpty());

  const auto code = Bundle::forCodeAddress(reinterpret_cast<const void*>(&Bundle::main));
  ASSERT_TRUE(code);
  EXPECT_TRUE(QFileInfo::exists(code->bundlePath() + "/libbasis.so")) << "the library's own folder";

  const QString name =
      QStringLiteral("Extensions_BasisTest%1.bundle").arg(QCoreApplication::applicationPid());
  EXPECT_FALSE(Bundle::moduleBundle(name, reinterpret_cast<const void*>(&Bundle::main)));
  ASSERT_TRUE(QDir().mkpath(code->bundlePath() + "/" + name));
  const auto module = Bundle::moduleBundle(name, reinterpret_cast<const void*>(&Bundle::main));
  QDir(code->bundlePath() + "/" + name).removeRecursively();
  ASSERT_TRUE(module) << "found beside the library";
  EXPECT_EQ(module->bundlePath(), code->bundlePath() + "/" + name);
  EXPECT_FALSE(Bundle::moduleBundle(QStringLiteral("../lib"), nullptr)) << "a name, not a path";
}
