// The hand-written signature corpus (fixtures/signatures.json, signatures in English,
// German, French, Dutch and Spanish with the fields a whole parse should find): each
// entry's expected fields are checked against its own text, and its name line against
// the name parser.
#include "ParsellaTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zentact {
namespace {

using testing::makeParser;

QJsonArray corpus() {
  QFile file(basis::testing::testDataDir() + QStringLiteral("/fixtures/signatures.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QJsonDocument::fromJson(file.readAll()).array();
}

QString digitsOf(const QString& text) {
  QString digits;
  for (const QChar c : text)
    if (c.isDigit()) digits += c;
  return digits;
}

TEST(SignatureCorpusTest, ExpectedFieldsStandInTheirText) {
  const QJsonArray entries = corpus();
  EXPECT_GE(entries.size(), 60);
  const QSet<QString> languages = {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr"),
                                   QStringLiteral("nl"), QStringLiteral("es")};
  for (const QJsonValue& value : entries) {
    const QJsonObject entry = value.toObject();
    const QString text = entry.value(u"text").toString();
    const QJsonObject expected = entry.value(u"expected").toObject();
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(languages.contains(entry.value(u"language").toString()));
    EXPECT_TRUE(expected.contains(u"first") && expected.contains(u"last"));
    for (const char* key : {"first", "middle", "last", "prefix", "suffix", "title", "company"})
      if (expected.contains(QLatin1String(key)))
        EXPECT_TRUE(text.contains(expected.value(QLatin1String(key)).toString())) << key;
    for (const QJsonValue& email : expected.value(u"emails").toArray())
      EXPECT_TRUE(text.contains(email.toString()));
    for (const QJsonValue& phone : expected.value(u"phones").toArray())
      EXPECT_TRUE(digitsOf(text).contains(digitsOf(phone.toString())));
    for (const QJsonValue& site : expected.value(u"websites").toArray()) {
      const auto url = basis::Url::fromString(site.toString());
      ASSERT_TRUE(url && url->host());
      EXPECT_TRUE(text.contains(*url->host()));
    }
  }
}

TEST(SignatureCorpusTest, NameLinesParse) {
  const auto parser = makeParser();
  for (const QJsonValue& value : corpus()) {
    const QJsonObject entry = value.toObject();
    const QJsonObject expected = entry.value(u"expected").toObject();
    const QString first = expected.value(u"first").toString();
    const QString last = expected.value(u"last").toString();
    QString nameLine;
    for (const QString& line : entry.value(u"text").toString().split(u'\n')) {
      if (line.startsWith(first) && line.contains(last)) {
        nameLine = line.section(u'|', 0, 0);
        break;
      }
    }
    if (nameLine.isEmpty())
      for (const QString& line : entry.value(u"text").toString().split(u'\n'))
        if (line.contains(first + u' ') && line.contains(last)) nameLine = line;
    SCOPED_TRACE(nameLine.toStdString());
    ASSERT_FALSE(nameLine.isEmpty());
    // Titles beyond the prefix pattern ("Prof. Dr.") are the whole parse's business.
    const QString prefix = expected.value(u"prefix").toString();
    if (!prefix.isEmpty() && nameLine.startsWith(prefix)) nameLine = nameLine.mid(prefix.size());
    const ParsedName name = parser->parseName(nameLine);
    EXPECT_EQ(name.firstName(), first);
    EXPECT_EQ(name.lastName(), last);
    if (expected.contains(u"middle"))
      EXPECT_EQ(name.middleName(), expected.value(u"middle").toString());
  }
}

} // namespace
} // namespace zentact
