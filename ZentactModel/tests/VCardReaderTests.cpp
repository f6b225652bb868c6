#include "CardTestSupport.h"

#include "Vcardine/VCard.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Utilities/VCardReader.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class VCardReaderTest : public cardtest::CardFixture, public ::testing::Test {
protected:
  // Reads the vCard lines into a fresh card and returns it.
  std::shared_ptr<ContactMO> read(const QStringList& lines, bool syncing = false,
                                  bool preserve = false, std::shared_ptr<ContactMO> into = {}) {
    const QString text = QStringLiteral("BEGIN:VCARD\r\n") + lines.join(QStringLiteral("\r\n")) +
                         QStringLiteral("\r\nEND:VCARD\r\n");
    auto vcard = vcard::VCard::firstvCardFromString(text);
    EXPECT_TRUE(vcard) << text.toStdString();
    auto c = into ? into : card(book(), QStringLiteral("C%1").arg(++cards_));
    EXPECT_TRUE(reader.setContact(c, vcard, preserve, syncing, context));
    return c;
  }
  static QList<std::shared_ptr<FieldDataMO>> fieldsOf(const std::shared_ptr<ContactMO>& c,
                                                      std::uint64_t type) {
    return c->fieldsOfType(type, false);
  }
  VCardReader reader;
  int cards_ = 0;
};

TEST_F(VCardReaderTest, ContactTypeRules) {
  run([&] {
    struct Row {
      QStringList lines;
      std::uint64_t type;
      const char* why;
    } rows[] = {
        {{"VERSION:3.0", "N:;;;;", "ORG:Acme"}, 1, "organisation without a name"},
        {{"VERSION:4.0", "N:;;;;", "ORG:Acme", "KIND:individual"}, 0, "KIND wins"},
        {{"VERSION:3.0", "X-ADDRESSBOOKSERVER-KIND:group", "FN:Team"}, 2, "server kind"},
        {{"VERSION:4.0", "KIND:spaceship", "FN:X"}, 6, "unknown kind"},
        {{"VERSION:3.0", "N:Doe;Jane;;;", "ORG:Acme"}, 0, "a name keeps a person"},
        {{"VERSION:3.0", "X-ABShowAs:company", "N:Doe;Jane;;;"}, 1, "show-as"},
    };
    for (const auto& r : rows) {
      QStringList lines;
      for (const auto& l : r.lines) lines << l;
      EXPECT_EQ(read(lines)->contactTypeInt(), r.type) << r.why;
    }
  });
}

TEST_F(VCardReaderTest, NamesNotesAndTags) {
  run([&] {
    auto c = read({"VERSION:3.0", "N:Doe;Jane;Ann;Dr.;PhD,MD", "FN:Jane Doe", "FN:JD", "NOTE:first",
                   "NOTE:", "NOTE:third", "CATEGORIES:a,b", "X-ABOrder:last", "X-GENDER:Female",
                   "X-RELATIONSHIP-STATUS:married"});
    EXPECT_EQ(c->titleStr(), QStringLiteral("Jane Doe"));
    EXPECT_EQ(c->value(QStringLiteral("firstName")).toString(), QStringLiteral("Jane"));
    EXPECT_EQ(c->value(QStringLiteral("suffix")).toString(), QStringLiteral("PhD|&|MD"));
    auto names = fieldsOf(c, 11);
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0]->fieldString(), QStringLiteral("JD"));
    EXPECT_EQ(c->contentStr(), QStringLiteral("first\nthird"));
    EXPECT_EQ(c->tagsUnarchived(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(c->value(QStringLiteral("nameOrder")).toInt64(), 2);
    EXPECT_EQ(c->value(QStringLiteral("gender")).toInt64(), 2);
    EXPECT_EQ(c->value(QStringLiteral("status")).toInt64(), 4);

    reader.skipProcessingCategories = true;
    EXPECT_FALSE(read({"VERSION:3.0", "CATEGORIES:a,b"})->tagsUnarchived());
  });
}

TEST_F(VCardReaderTest, LabelsAndPreference) {
  run([&] {
    auto c = read({"VERSION:3.0", "TEL;TYPE=home,work:1", "TEL;TYPE=cell,iPhone:2",
                   "TEL;TYPE=Zoom,fax:3", "TEL;TYPE=fax,Zoom:4", "item1.TEL;TYPE=work:5",
                   "item1.X-ABLabel:_$!<HomeFAX>!$_", "item2.TEL:6", "item2.X-ABLabel:Boat",
                   "TEL;TYPE=pref;PREF=3:7", "TEL;TYPE=voice:8"});
    struct Row {
      const char* text;
      std::uint64_t label;
      std::optional<QString> custom;
      std::uint64_t pref;
    } rows[] = {
        {"1", 0x1000, std::nullopt, 0},      {"2", 7, std::nullopt, 0},
        {"3", 2, QStringLiteral("Zoom"), 0}, {"4", 2, std::nullopt, 0},
        {"5", 0x3002, std::nullopt, 0},      {"6", 0, QStringLiteral("Boat"), 0},
        {"7", 0, std::nullopt, 3},           {"8", 0, std::nullopt, 0},
    };
    auto phones = fieldsOf(c, 18);
    ASSERT_EQ(phones.size(), 8);
    for (const auto& r : rows) {
      auto it = std::find_if(phones.begin(), phones.end(), [&](const auto& f) {
        return f->fieldString() == QString::fromLatin1(r.text);
      });
      ASSERT_NE(it, phones.end()) << r.text;
      EXPECT_EQ((*it)->fieldLabelTypeInt(), r.label) << r.text;
      EXPECT_EQ((*it)->fieldLabel(), r.custom) << r.text;
      EXPECT_EQ((*it)->fieldPrefInt(), r.pref) << r.text;
    }
  });
}

TEST_F(VCardReaderTest, StructuredValues) {
  run([&] {
    auto c = read(
        {"VERSION:3.0", "item2.ADR;TYPE=home:Box 7;;Main St 1\\nFloor 2;Springfield;;12345;USA",
         "item2.X-ABADR:US", "BDAY;X-APPLE-OMIT-YEAR=1604:1604-05-03", "X-ANNIVERSARY:2001-06-07",
         "ANNIVERSARY:2001-06-07", "TZ:+01:00", "X-FOO;X-BAR=baz:hello"});
    auto address = fieldsOf(c, 0);
    ASSERT_EQ(address.size(), 1);
    const auto dict = address[0]->fieldDictAsDictionary().value_or(basis::Value::Dictionary());
    EXPECT_EQ(dict.value(QStringLiteral("street")).toString(),
              QStringLiteral("Box 7\nMain St 1\nFloor 2"));
    EXPECT_EQ(dict.value(QStringLiteral("display")).toString(), QStringLiteral("us"));
    EXPECT_EQ(dict.value(QStringLiteral("zip")).toString(), QStringLiteral("12345"));
    EXPECT_EQ(address[0]->fieldLabelTypeInt(), 0x2000u);

    auto dates = fieldsOf(c, 3);
    ASSERT_EQ(dates.size(), 2) << "the two equal anniversaries collapse into one";
    for (const auto& d : dates) {
      const auto parts = d->fieldDictAsDictionary().value_or(basis::Value::Dictionary());
      if (d->fieldLabelTypeInt() == 1) {
        EXPECT_FALSE(parts.contains(QStringLiteral("year")));
        EXPECT_FALSE(parts.contains(QStringLiteral("X-APPLE-OMIT-YEAR")));
      } else {
        EXPECT_EQ(d->fieldLabelTypeInt(), 2u);
      }
    }
    auto zone = fieldsOf(c, 20);
    ASSERT_EQ(zone.size(), 1);
    EXPECT_EQ(zone[0]->fieldString(), QStringLiteral("GMT+0100"));

    auto other = fieldsOf(c, 300);
    ASSERT_EQ(other.size(), 1);
    const auto otherDict = other[0]->fieldDictAsDictionary().value_or(basis::Value::Dictionary());
    EXPECT_EQ(otherDict.value(QStringLiteral("propName")).toString(), QStringLiteral("X-FOO"));
    EXPECT_EQ(otherDict.value(QStringLiteral("X-BAR")).toString(), QStringLiteral("baz"));
  });
}

TEST_F(VCardReaderTest, MessagingAndSocialProfiles) {
  run([&] {
    auto c = read({"VERSION:3.0", "IMPP;X-SERVICE-TYPE=AIM;TYPE=pref:aim:jdoe",
                   "X-AIM;TYPE=pref:jdoe", "X-ICQ:icq:123", "IMPP;X-SERVICE-TYPE=Threema:threema:x",
                   "IMPP:tg:someone", "IMPP;X-USER=sig:https://signal.me/#p/+1",
                   "X-SOCIALPROFILE;TYPE=Mastodon;X-USER=jd:https://example.social/@jd",
                   "X-SOCIALPROFILE;TYPE=Gopher:gopher://x",
                   "X-SOCIALPROFILE;TYPE=twitter,home:https://www.instagram.com/jane"});
    auto ims = fieldsOf(c, 7);
    ASSERT_EQ(ims.size(), 5) << "IMPP aim: and X-AIM of one screen name make one field";
    QMap<QString, std::shared_ptr<FieldDataMO>> byText;
    for (const auto& f : ims) byText.insert(f->fieldString().value_or(QString()), f);
    ASSERT_TRUE(byText.contains(QStringLiteral("aim:jdoe")));
    EXPECT_EQ(byText[QStringLiteral("aim:jdoe")]->fieldLabelTypeInt() & 0xFFF, 1u);
    EXPECT_EQ(byText[QStringLiteral("icq:123")]->fieldLabelTypeInt(), 5u);
    EXPECT_EQ(byText[QStringLiteral("threema:x")]->fieldLabelTypeInt(), 0u);
    EXPECT_EQ(byText[QStringLiteral("threema:x")]
                  ->fieldDictAsDictionary()
                  ->value(QStringLiteral("customTypes"))
                  .toString(),
              QStringLiteral("Threema"));
    EXPECT_EQ(byText[QStringLiteral("tg:someone")]->fieldLabelTypeInt(), 100u);
    const auto signal = byText[QStringLiteral("https://signal.me/#p/+1")];
    EXPECT_EQ(signal->fieldLabelTypeInt(), 101u);
    EXPECT_EQ(signal->fieldDictAsDictionary()->value(QStringLiteral("user")).toString(),
              QStringLiteral("sig"));

    auto social = fieldsOf(c, 29);
    ASSERT_EQ(social.size(), 3);
    for (const auto& f : social) {
      if (f->fieldString() == QStringLiteral("https://www.instagram.com/jane")) {
        EXPECT_EQ(f->fieldLabelTypeInt(), 0x2000u | 13u) << "the link names the network";
      } else if (f->fieldLabelTypeInt() == 14) {
        EXPECT_EQ(f->fieldDictAsDictionary()->value(QStringLiteral("user")).toString(),
                  QStringLiteral("jd"));
        EXPECT_FALSE(f->fieldLabel());
      } else {
        EXPECT_EQ(f->fieldLabel(), QStringLiteral("Gopher"));
        EXPECT_EQ(f->fieldDictAsDictionary()->value(QStringLiteral("customTypes")).toString(),
                  QStringLiteral("Gopher"));
      }
    }
  });
}

TEST_F(VCardReaderTest, RereadReplacesAndPreservesLocalFields) {
  run([&] {
    auto c = read({"VERSION:3.0", "FN:A", "EMAIL:a@example.com", "X-OSTREL-LOCAL-LINK-ID:LINK1",
                   "X-OSTREL-LOCAL-CATEGORIES:mine", "REV:2020-01-02T03:04:05Z"});
    EXPECT_EQ(c->value(QStringLiteral("localLinkID")).toString(), QStringLiteral("LINK1"));
    ASSERT_TRUE(c->realSyncableInfo()->dateTimeUserModification());

    read({"VERSION:3.0", "FN:B", "TEL:1"}, true, true, c);
    EXPECT_EQ(c->titleStr(), QStringLiteral("B"));
    EXPECT_TRUE(fieldsOf(c, 4).isEmpty());
    EXPECT_EQ(fieldsOf(c, 18).size(), 1);
    EXPECT_EQ(c->value(QStringLiteral("localLinkID")).toString(), QStringLiteral("LINK1"));

    read({"VERSION:3.0", "FN:C"}, false, false, c);
    EXPECT_TRUE(c->value(QStringLiteral("localLinkID")).isNull());
  });
}

TEST_F(VCardReaderTest, SyncKeepsRelatedNameLinksAndNamesTheModifier) {
  run([&] {
    auto anna = card(book(), QStringLiteral("U1"));
    anna->setTitleStr(QStringLiteral("Anna Smith"));
    auto c = read({"VERSION:3.0", "FN:B"});
    field(c, 15, 12, QStringLiteral("urn:uuid:U1:Anna Smith"));
    c->realSyncableInfo()->setValue(QStringLiteral("lastModBy"), QStringLiteral("someone"));

    read({"VERSION:3.0", "FN:B", "X-SPOUSE:Anna Smith", "PRODID:-//Apple Inc.//iOS 17.2//EN"}, true,
         true, c);
    ASSERT_EQ(fieldsOf(c, 15).size(), 1);
    EXPECT_EQ(fieldsOf(c, 15)[0]->fieldString(), QStringLiteral("urn:uuid:U1:Anna Smith"));
    EXPECT_EQ(c->realSyncableInfo()->value(QStringLiteral("lastModBy")).toString(),
              QStringLiteral("iOS"));

    // Outside a sync the vCard's plain name is what the card keeps.
    read({"VERSION:3.0", "FN:B", "X-SPOUSE:Anna Smith"}, false, true, c);
    EXPECT_EQ(fieldsOf(c, 15)[0]->fieldString(), QStringLiteral("Anna Smith"));
    EXPECT_TRUE(c->realSyncableInfo()->value(QStringLiteral("lastModBy")).isNull());
  });
}

} // namespace
