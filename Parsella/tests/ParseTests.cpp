#include "ParsellaTestSupport.h"

#include "basis/tasks/TaskHandle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <future>
#include <thread>

namespace zentact {
namespace {

using testing::u8;

// Runs the parse task to its end on a thread that may block.
ParsedContact parse(Parsella& parser, const QString& text) {
  return std::async(std::launch::async, [&] { return basis::blockOn(parser.parse(text)); }).get();
}

TEST(ParseTest, BlankTextIsRejected) {
  const auto parser = testing::makeParser();
  for (const char* text : {"", " \t\n "}) {
    try {
      parse(*parser, u8(text));
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const ParsellaError& error) {
      EXPECT_EQ(error.code(), ParsellaError::Code::invalidTextToParse);
    }
  }
}

TEST(ParseTest, AddressBookHints) {
  const auto parser = testing::makeParser();
  const struct {
    const char* text;
    const char* hint;
    const char* first;
  } rows[] = {
      {"/Work John Smith", "Work", "John"},
      {"John Smith /Home", "Home", "John"},
      {"/A John Smith /B", "A", "John"},
      {"/", "", nullptr},
  };
  for (const auto& row : rows) {
    const ParsedContact c = parse(*parser, u8(row.text));
    EXPECT_EQ(c.addressBookHint(), u8(row.hint)) << row.text;
    if (row.first) {
      ASSERT_TRUE(c.name()) << row.text;
      EXPECT_EQ(c.name()->firstName(), u8(row.first)) << row.text;
    }
  }
  // The hint token runs to the first blank, across a line break.
  const ParsedContact multi = parse(*parser, u8("/Work\nJohn Smith"));
  EXPECT_EQ(multi.addressBookHint(), u8("Work\nJohn"));
}

TEST(ParseTest, ContextsAndUnits) {
  const auto parser = testing::makeParser();
  EXPECT_EQ(parser->processingUnits(u8("Anna Berg +49 30 1234567")),
            QStringList{u8("Anna Berg +49 30 1234567")});
  EXPECT_EQ(parser->processingUnits(u8("Anna Berg\n+49 30 1234567")),
            (QStringList{u8("Anna Berg"), u8("+49 30 1234567")}));
  EXPECT_EQ(parser->processingUnits(u8("Anna Berg\nAcme")), QStringList{u8("Anna Berg\nAcme")});
  EXPECT_EQ(parser->cleanContext(u8("Anna Berg\nAcme\n\nx")), u8("Anna Berg, Acme, x"));

  const QStringList lines = testing::capturedLines([&] {
    parser->setDebugLogging(true);
    parse(*parser, u8("Anna Berg\n\n\n\n\nAcme Corp\nMain Street"));
    parser->setDebugLogging(false);
  });
  EXPECT_TRUE(lines.contains(
      u8("parse(text:) Found 1 multiple line break patterns, normalizing to double newlines")));
  EXPECT_TRUE(lines.contains(u8("parse(text:) Split text into 2 contexts by double newlines")));
  EXPECT_TRUE(lines.contains(u8("parse(text:) Processing 2 contexts sequentially")));
}

TEST(ParseTest, SingleAndMultiLineSignatures) {
  const auto parser = testing::makeParser();
  const ParsedContact line = parse(*parser, u8("Anna Berg <anna@acme.com>"));
  ASSERT_TRUE(line.name());
  EXPECT_EQ(line.name()->lastName(), u8("Berg"));
  EXPECT_EQ(line.emailAddresses().value(u8("other")), u8("anna@acme.com"));

  const QString text =
      u8("Anna Lopez\nProduct Manager\nAcme Corp\nanna.lopez@acme.com\n"
         "+1 (415) 555-0134");
  const ParsedContact c = parse(*parser, text);
  ASSERT_TRUE(c.name());
  EXPECT_EQ(c.name()->firstName(), u8("Anna"));
  EXPECT_EQ(c.name()->lastName(), u8("Lopez"));
  EXPECT_EQ(c.name()->jobTitle(), u8("Product Manager"));
  EXPECT_EQ(c.companyName(), u8("Acme Corp"));
  EXPECT_EQ(c.emailAddresses().values(), QStringList{u8("anna.lopez@acme.com")});
  EXPECT_EQ(c.phoneNumbers().values(), QStringList{u8("+14155550134")});
  for (const auto& [type, range] : c.ranges()) {
    EXPECT_GE(range.location, 0);
    EXPECT_LE(range.end(), text.size()) << type.description().toStdString();
  }
  const auto name = c.range(ParsedRangeType::name());
  ASSERT_TRUE(name);
  EXPECT_EQ(text.mid(name->location, name->length), u8("Anna Lopez"));

  // Family name first: the same line is read the other way round.
  Parsella lastFirst(NameOrder::lastFirst, std::nullopt, false);
  const ParsedContact reversed = parse(lastFirst, u8("Berg Anna\nanna@acme.com"));
  ASSERT_TRUE(reversed.name());
  EXPECT_EQ(reversed.name()->lastName(), u8("Berg"));
}

// Every signature of the corpus parses to the fields it lists, with a parser set to the
// signature's language (titles such as "Prof." are the language's), and every range lies
// in the text. Job titles are compared ignoring case: they come back capitalised word by
// word. A phone number written in national form is found only in the locale's region, so
// only international forms and the US entries' numbers are required.
TEST(ParseTest, SignatureCorpus) {
  QFile file(basis::testing::testDataDir() + QStringLiteral("/fixtures/signatures.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
  for (const QJsonValue& value : entries) {
    const QJsonObject entry = value.toObject();
    const QString text = entry.value(u"text").toString();
    const QString language = entry.value(u"language").toString();
    const QJsonObject expected = entry.value(u"expected").toObject();
    SCOPED_TRACE(text.toStdString());
    Parsella parser(NameOrder::firstLast, language, false);
    const ParsedContact c = parser.parseNow(text);
    ASSERT_TRUE(c.name());
    const std::pair<const char*, std::optional<QString>> parts[] = {
        {"first", c.name()->firstName()}, {"middle", c.name()->middleName()},
        {"last", c.name()->lastName()},   {"prefix", c.name()->prefix()},
        {"suffix", c.name()->suffix()},   {"company", c.companyName()}};
    for (const auto& [key, found] : parts)
      if (expected.contains(QLatin1String(key)))
        EXPECT_EQ(found.value_or(QString()).toStdString(),
                  expected.value(QLatin1String(key)).toString().toStdString())
            << key;
    if (expected.contains(u"title"))
      EXPECT_EQ(c.name()->jobTitle().value_or(QString()).toLower().toStdString(),
                expected.value(u"title").toString().toLower().toStdString());
    for (const QJsonValue& email : expected.value(u"emails").toArray())
      EXPECT_TRUE(c.emailAddresses().values().contains(email.toString())) << "email";
    for (const QJsonValue& phone : expected.value(u"phones").toArray())
      if (phone.toString().startsWith(u'+') || language == u"en")
        EXPECT_TRUE(c.phoneNumbers().values().contains(phone.toString())) << "phone";
    for (const auto& [type, range] : c.ranges())
      EXPECT_TRUE(range.location >= 0 && range.end() <= text.size());
  }
}

TEST(ParseTest, SharedCacheAcrossThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> found{0};
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&, i] {
      Parsella parser(NameOrder::firstLast, std::nullopt, false);
      for (int round = 0; round < 5; ++round) {
        const ParsedContact c = parser.parseNow(
            u8("Anna Berg\nAcme GmbH\nanna@acme.de\n+49 30 1234567") + QString::number(i % 4));
        if (c.emailAddresses().values().contains(u8("anna@acme.de"))) ++found;
        if (i == 0) Parsella::flushCaches();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(found, 80);
}

} // namespace
} // namespace zentact

namespace zentact {
namespace {

TEST(StructureStageTest, TitleAndCompanyLines) {
  const auto parser = testing::makeParser();
  auto run = [&](const char* text, const char* companyBefore = nullptr) {
    const QString original = QString::fromUtf8(text);
    std::optional<ParsedName> name = parser->parseName(original.section(u'\n', 0, 0));
    std::optional<QString> company = testing::opt(companyBefore);
    RangeMap ranges = {{ParsedRangeType::name(), {0, original.indexOf(u'\n')}}};
    parser->inferJobTitleFromStructure(name, company, {}, {}, ranges, original);
    return std::tuple{name->jobTitle(), company, ranges};
  };
  {
    const auto [title, company, ranges] =
        run("Ann Lee\nsenior ENGINEER\nAcme Widgets\n+1 555 0100");
    EXPECT_EQ(title, QStringLiteral("Senior Engineer"));
    EXPECT_EQ(company, QStringLiteral("Acme Widgets"));
    qsizetype claims = 0;
    for (const auto& [type, range] : ranges)
      if (type.url() && type.url()->absoluteString().startsWith(u"temp://jobtitle-")) ++claims;
    EXPECT_EQ(claims, 1);
  }
  {
    const auto [title, company, ranges] = run("Ann Lee\nManager, Sales, Acme");
    EXPECT_EQ(title, QStringLiteral("Manager"));
    EXPECT_EQ(company, QStringLiteral("Acme"));
  }
  {
    // A region after the comma qualifies the title; the next line is the company.
    const auto [title, company, ranges] = run("Ann Lee\nHead of Sales, EMEA\nInitech Ltd");
    EXPECT_EQ(title, QStringLiteral("Head Of Sales"));
    EXPECT_EQ(company, QStringLiteral("Initech Ltd"));
  }
  {
    const auto [title, company, ranges] = run("Ann Lee\nManager | Sales | Acme");
    EXPECT_EQ(title, QStringLiteral("Manager | Sales"));
    EXPECT_EQ(company, QStringLiteral("Acme"));
  }
  {
    // A valid company found before stays; a line that is no title sets nothing.
    const auto [title, company, ranges] = run("Ann Lee\nEngineer\nOther Corp", "Acme Widgets");
    EXPECT_EQ(title, std::nullopt);
    const auto [title2, company2, ranges2] = run("Ann Lee\nann@acme.com");
    EXPECT_EQ(title2, std::nullopt);
    EXPECT_EQ(company2, std::nullopt);
  }
  {
    const auto [title, company, ranges] = run("Ann Lee\nEngineer\nOffice: Berlin");
    EXPECT_EQ(title, QStringLiteral("Engineer"));
    EXPECT_EQ(company, std::nullopt) << "data markers";
  }
}

} // namespace
} // namespace zentact
