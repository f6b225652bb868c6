// Golden fixtures: each golden/NAME.vcf holds the bytes of a real-world file and
// golden/NAME.expected its expected reading, so a new case needs no code. The file is
// read as the importer reads one (bytes decoded with charset guessing, then every card).
//
// The reading is written one property a line, in the writer's order: group, name, the
// parameters as read (values joined by ','), ':', and the value as version 4.0 writes
// it (escaped, unfolded). Each card begins with a line "# card N". On a mismatch the
// test prints the reading it got, ready to be checked and saved as the expected file.
#include "Vcardine/VCard.h"
#include "Vcardine/VCardDateFormatter.h"
#include "Vcardine/VCardUtils.h"

#include "TestPrinting.h"

#include "basis/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

using namespace zentact::vcard;

namespace {

QString goldenDir() {
  return basis::testing::testDataDir() + QStringLiteral("/golden");
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

QString describeReading(const VCard::CardList& cards) {
  QString out;
  VCardDateFormatter formatter;
  int n = 0;
  for (const auto& card : cards) {
    out += QStringLiteral("# card %1\n").arg(++n);
    const auto dict = card->propertyDict();
    for (const QString& name : card->propertiesInSortOrder()) {
      for (const auto& property : *dict.value(name)) {
        if (!property->group().isNull()) out += property->group() + u'.';
        out += property->name();
        const auto parameters = property->parameterDict();
        for (const QString& key : property->parametersInSortOrder())
          out += u';' + key + u'=' + parameters.value(key)->values().join(u',');
        out += u':';
        if (property->value()) property->value()->generate(out, 4, formatter);
        out += u'\n';
      }
    }
  }
  return out;
}

} // namespace

TEST(VCardGolden, EachFixtureReadsAsExpected) {
  const QStringList files = QDir(goldenDir()).entryList({QStringLiteral("*.vcf")}, QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  for (const QString& file : files) {
    const QString base = goldenDir() + u'/' + file.chopped(4);
    const auto cards = VCard::vCardsFromString(
        VCardUtils::stringFromData(readAll(base + QStringLiteral(".vcf")), QString()));
    ASSERT_TRUE(cards) << file.toStdString();
    const QString expected = QString::fromUtf8(readAll(base + QStringLiteral(".expected")));
    const QString actual = describeReading(*cards);
    EXPECT_EQ(actual, expected) << file.toStdString() << " reads as:\n" << actual.toStdString();
  }
}
