#include "CardTestSupport.h"

#include "Vcardine/VCard.h"
#include "Vcardine/VCardDateFormatter.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Utilities/ContactsVCardExportScope.h"
#include "ZentactModel/Utilities/VCardReader.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class VCardGeneratorTest : public cardtest::CardFixture, public ::testing::Test {
protected:
  std::shared_ptr<ContactMO> read(const QStringList& lines) {
    const QString text = QStringLiteral("BEGIN:VCARD\r\n") + lines.join(QStringLiteral("\r\n")) +
                         QStringLiteral("\r\nEND:VCARD\r\n");
    auto c = card(book(), QStringLiteral("C%1").arg(++cards_));
    reader.setContact(c, vcard::VCard::firstvCardFromString(text), false, false, context);
    return c;
  }
  QString write(const std::shared_ptr<ContactMO>& c, int version, bool notes = true) {
    auto vcard = reader.vCardFromContact(c, version, false, true, notes, 1, false, std::nullopt,
                                         std::nullopt, context);
    if (!vcard) return QString();
    QString out;
    vcard::VCardDateFormatter formatter;
    vcard->generate(out, version == 0 ? 3 : version, formatter);
    return out;
  }
  VCardReader reader;
  int cards_ = 0;
};

TEST_F(VCardGeneratorTest, VersionsKindsAndNames) {
  run([&] {
    auto org = read({"VERSION:3.0", "FN:Acme", "X-ABShowAs:COMPANY"});
    const QString v3 = write(org, 0);
    EXPECT_TRUE(v3.contains(QStringLiteral("VERSION:3.0"))) << v3.toStdString();
    EXPECT_TRUE(v3.contains(QStringLiteral("PRODID:")));
    EXPECT_TRUE(v3.contains(QStringLiteral("X-ABShowAs:COMPANY")));
    EXPECT_TRUE(v3.contains(QStringLiteral("ORG:Acme")));
    const QString v4 = write(org, 4);
    EXPECT_TRUE(v4.contains(QStringLiteral("KIND:org"))) << v4.toStdString();
    const QString v2 = write(org, 2);
    EXPECT_TRUE(v2.contains(QStringLiteral("VERSION:2.1")));
    EXPECT_FALSE(v2.contains(QStringLiteral("PRODID")));

    auto empty = read({"VERSION:3.0", "FN:"});
    EXPECT_TRUE(write(empty, 3).contains(QStringLiteral("FN:No Name")));
  });
}

TEST_F(VCardGeneratorTest, FieldProperties) {
  run([&] {
    auto c =
        read({"VERSION:3.0", "N:Doe;Jane;;;", "FN:Jane Doe", "item1.TEL;TYPE=pref:1",
              "item1.X-ABLabel:_$!<HomeFAX>!$_", "TEL;TYPE=pref:2", "TEL;TYPE=iPhone:3",
              "item2.TEL:4", "item2.X-ABLabel:callback", "BDAY;X-APPLE-OMIT-YEAR=1604:1604-05-03",
              "ANNIVERSARY:2001-06-07", "X-ABRELATEDNAMES;TYPE=friend:Bob",
              "IMPP;X-SERVICE-TYPE=Skype:skype:jd", "X-CUSTOM:Shoe;44"});
    const QString v3 = write(c, 3);
    EXPECT_TRUE(v3.contains(QStringLiteral("TEL;TYPE=HOME;TYPE=FAX;TYPE=pref:1")))
        << v3.toStdString();
    EXPECT_TRUE(v3.contains(QStringLiteral("TEL:2"))) << "the second preferred phone gets pref 2";
    EXPECT_TRUE(v3.contains(QStringLiteral("TEL;TYPE=IPHONE;TYPE=CELL:3")));
    EXPECT_TRUE(v3.contains(QStringLiteral("X-ABLabel:callback")));
    EXPECT_TRUE(v3.contains(QStringLiteral("BDAY;X-APPLE-OMIT-YEAR=1604:1604-05-03")));
    EXPECT_TRUE(v3.contains(QStringLiteral("X-ABLabel:_$!<Anniversary>!$_")));
    EXPECT_TRUE(v3.contains(QStringLiteral("X-ABLabel:_$!<Friend>!$_")));
    EXPECT_TRUE(v3.contains(QStringLiteral("X-SERVICE-TYPE=Skype")));

    const QString v4 = write(c, 4);
    EXPECT_TRUE(v4.contains(QStringLiteral("PREF=1"))) << v4.toStdString();
    EXPECT_TRUE(v4.contains(QStringLiteral("ANNIVERSARY:")));
    EXPECT_TRUE(v4.contains(QStringLiteral("RELATED;VALUE=TEXT;TYPE=FRIEND:Bob")));
    EXPECT_FALSE(write(c, 2).contains(QStringLiteral("IMPP")));

    // A profile stored under one network whose link names another is written as the
    // link's network.
    field(c, 29, 3, QStringLiteral("https://github.com/jane"));
    EXPECT_TRUE(
        write(c, 3).contains(QStringLiteral("X-SOCIALPROFILE;TYPE=GITHUB:https://github.com/jane")))
        << write(c, 3).toStdString();
  });
}

TEST_F(VCardGeneratorTest, RoundTripKeepsFieldsAndLabels) {
  run([&] {
    const QStringList lines = {"VERSION:3.0",
                               "N:Doe;Jane;Q;Dr.;PhD",
                               "FN:Jane Doe",
                               "ORG:Acme;R&D",
                               "EMAIL;TYPE=work:jane@example.com",
                               "item1.TEL:+1 555",
                               "item1.X-ABLabel:Boat",
                               "item2.ADR;TYPE=home:;;Main St 1;Springfield;IL;12345;USA",
                               "item2.X-ABADR:us",
                               "URL:https://example.com",
                               "CATEGORIES:friends,work",
                               "NOTE:hello",
                               "X-FOO;X-BAR=1:kept",
                               "X-SOCIALPROFILE;TYPE=Mastodon;X-USER=jd:https://ex.social/@jd"};
    auto first = read(lines);
    const QString text = write(first, 3);
    auto second = card(book(), QStringLiteral("C-again"));
    reader.setContact(second, vcard::VCard::firstvCardFromString(text), false, false, context);
    auto summary = [](const std::shared_ptr<ContactMO>& c) {
      QStringList out;
      for (const auto& f : c->fields())
        out << QStringLiteral("%1/%2/%3/%4/%5")
                   .arg(f->fieldTypeInt())
                   .arg(f->fieldLabelTypeInt())
                   .arg(f->fieldLabel().value_or(QString()), f->fieldString().value_or(QString()))
                   .arg(QString::fromStdString(f->fieldDictAsDictionary()
                                                   .value_or(basis::Value::Dictionary())
                                                   .keys()
                                                   .join(u',')
                                                   .toStdString()));
      out.sort();
      return out;
    };
    EXPECT_EQ(summary(first), summary(second)) << text.toStdString();
    EXPECT_EQ(second->tagsUnarchived(), first->tagsUnarchived());
    EXPECT_EQ(second->contentStr(), QStringLiteral("hello"));
    EXPECT_EQ(second->value(QStringLiteral("suffix")).toString(), QStringLiteral("PhD"));
  });
}

TEST_F(VCardGeneratorTest, ExportScopeAppliesToOneCall) {
  run([&] {
    auto c = read({"VERSION:3.0", "FN:A", "CATEGORIES:own"});
    auto scope = std::make_shared<ContactsVCardExportScope>();
    scope->tags = {QStringLiteral("scoped")};
    reader.exportScope = scope;
    EXPECT_TRUE(write(c, 3).contains(QStringLiteral("CATEGORIES:scoped")));
    EXPECT_TRUE(write(c, 3).contains(QStringLiteral("CATEGORIES:own")));
  });
}

} // namespace
