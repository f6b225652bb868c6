// What a row shows of its card: labels for print and drags, pictures, colours, the
// display getters and the dates.

#include "DataSourceTestSupport.h"

#include "ZentactModel/DataSource/DataSourceController.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/FieldKeyPaths.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"

#include "basis/time/Locale.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

using namespace zentact;
using namespace datasourcetest;

namespace {

// Lays out a label as "name | key=value ..." so a test sees what reached the formatter,
// and names the components of a made-up address layout.
struct Formatter : DataSourceControllerDelegate {
  std::optional<QString> displayStringFromName(DataSourceController&,
                                               const std::optional<QString>& name,
                                               const std::optional<basis::Value::Dictionary>& a,
                                               const QString&) override {
    QStringList parts;
    for (auto it = a->cbegin(); it != a->cend(); ++it)
      parts << it.key() + QLatin1Char('=') + it.value().toString().value_or(QString());
    return name.value_or(QStringLiteral("-")) + QStringLiteral(" | ") +
           parts.join(QLatin1Char(' '));
  }
  std::optional<basis::Value::Dictionary> addressFormatDictForCountryCode(
      DataSourceController&, const QString& code) override {
    if (code != QLatin1String("xx")) return std::nullopt;
    return basis::Value::Dictionary{
        {QStringLiteral("Format"), basis::Value(QStringLiteral("Road/Town Post"))}};
  }
  std::optional<bool> isStreetKey(DataSourceController&, const QString& key) override {
    return key == QLatin1String("Road");
  }
  std::optional<bool> isCityKey(DataSourceController&, const QString& key) override {
    return key == QLatin1String("Town");
  }
  std::optional<bool> isAppearanceDark(DataSourceController&) override { return dark; }
  bool dark = false;
};

class DataSourceRowFixture : public DataSourceFixture {
protected:
  DataSourceRowFixture() { basis::Locale::setCurrent(basis::Locale(QStringLiteral("en_US"))); }
  ~DataSourceRowFixture() override {
    DataSourceController::shared().setDelegate({});
    basis::Locale::resetCurrent();
  }

  std::shared_ptr<FieldDataMO> field(const std::shared_ptr<ContactMO>& card, std::uint64_t type,
                                     std::uint64_t label, const std::optional<QString>& text) {
    auto f =
        std::dynamic_pointer_cast<FieldDataMO>(main->insertNewObject(QStringLiteral("FieldData")));
    f->setFieldTypeInt(type);
    f->setFieldLabelTypeInt(label);
    f->setFieldString(text);
    f->setFieldSortInt(++serial_);
    f->setUid(QStringLiteral("F") + QString::number(serial_));
    f->setParentObject(card);
    return f;
  }
  std::shared_ptr<FieldDataMO> address(const std::shared_ptr<ContactMO>& card,
                                       std::uint64_t labelAndModifier,
                                       const basis::Value::Dictionary& dict,
                                       const std::optional<QString>& customLabel = std::nullopt) {
    auto f = field(card, 0, labelAndModifier, std::nullopt);
    f->setFieldDictAsDictionary(dict);
    if (customLabel) f->setFieldLabel(customLabel);
    return f;
  }
  std::shared_ptr<FieldDataMO> dateField(const std::shared_ptr<ContactMO>& card,
                                         std::uint64_t label, basis::DateComponents components) {
    auto f = field(card, 3, label, std::nullopt);
    f->setFieldDictAsDictionary(FieldKeyPaths::dictionaryFromDateComponents(components));
    return f;
  }
  DataSourceObjectPtr rowFor(const std::shared_ptr<ContactMO>& card) {
    if (!ds) ds = DataSource::createDataSource(QStringLiteral("rows"));
    return DataSourceObject::make(
        ds, std::dynamic_pointer_cast<SyncableContactMO>(card->realSyncableInfo()), false);
  }
  std::shared_ptr<ContactMO> card(const QString& uid, const std::optional<QString>& title) {
    if (!book) book = makeBook(QStringLiteral("B1"));
    auto c = makeCard(book, uid, QString(), QString());
    if (title) c->setTitleStr(*title);
    return c;
  }
  static basis::Value::Dictionary dict(
      std::initializer_list<std::pair<const char*, const char*>> e) {
    basis::Value::Dictionary out;
    for (const auto& [k, v] : e)
      out.insert(QString::fromLatin1(k), basis::Value(QString::fromUtf8(v)));
    return out;
  }

  std::shared_ptr<BookMO> book;
  std::shared_ptr<DataSource> ds;
  // The controller holds its delegate weakly.
  std::shared_ptr<Formatter> formatter = std::make_shared<Formatter>();
  long long serial_ = 0;
};

} // namespace

TEST_F(DataSourceRowFixture, LabelsChooseTheirNameLines) {
  auto sameNick = card(QStringLiteral("C1"), QStringLiteral("Ann Adams"));
  field(sameNick, 12, 0, QStringLiteral("ann adams"));
  auto nickOnly = card(QStringLiteral("C2"), std::nullopt);
  field(nickOnly, 12, 0, QStringLiteral(" Annie "));
  auto company = card(QStringLiteral("C3"), std::nullopt);
  company->setContactTypeInt(1);
  field(company, 14, 0, QStringLiteral("Acme|&|Sales"));
  auto japanese = card(QStringLiteral("C4"), QStringLiteral("Ann"));
  field(japanese, 14, 0, QStringLiteral("Acme|&|Sales"));
  address(japanese, 0, dict({{"city", "Tokyo"}, {"display", " JP "}}));
  save();
  struct Row {
    std::shared_ptr<ContactMO> card;
    long long options;
    QString expected;
    const char* proves;
  };
  const Row rows[] = {
      {sameNick, 32 | 16, QStringLiteral("Ann Adams"), "a nickname equal but for case is dropped"},
      {nickOnly, 32, QStringLiteral("Annie"), "no name: the nickname names the card"},
      {company, 32 | 1 | 64, QStringLiteral("Acme\nSales"),
       "no name: the company names an organisation, once"},
      {japanese, 32 | 1, QStringLiteral("Acme\nAnn"), "a Japanese address: company first"},
      {japanese, 32 | 16 | 64, QStringLiteral("Sales\nAnn"), "only the lines asked for"},
      {japanese, 0, QString(), "no lines asked"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(rowFor(row.card)->printSummaryWithOptions(row.options, PrintAddressChoice::preferred,
                                                        false),
              row.expected)
        << row.proves;

  // The formatter receives the block and the address with its format code.
  DataSourceController::shared().setDelegate(formatter);
  EXPECT_EQ(rowFor(japanese)->printSummaryWithOptions(33, PrintAddressChoice::preferred, false),
            QStringLiteral("Acme\nAnn | city=Tokyo display= JP "));
}

TEST_F(DataSourceRowFixture, LabelsKeepOrDropTheCountry) {
  auto c = card(QStringLiteral("C1"), QStringLiteral("Ann"));
  address(c, 8192, dict({{"country", "United States"}, {"display", "us"}}));
  address(c, 4096, dict({{"country", "France"}, {"street", "1 Rue"}, {"display", "fr"}}));
  save();
  DataSourceController::shared().setDelegate(formatter);
  const auto row = rowFor(c);
  struct Row {
    long long options;
    PrintAddressChoice choice;
    bool skip;
    std::optional<QString> expected;
  };
  const Row rows[] = {
      {32 | 2, PrintAddressChoice::home, false,
       QStringLiteral("Ann | country=United States display=us")},
      {32 | 2 | 4, PrintAddressChoice::home, false, QStringLiteral("Ann | display=us")},
      {32, PrintAddressChoice::work, false, QStringLiteral("Ann | display=fr street=1 Rue")},
      {32 | 2 | 4, PrintAddressChoice::work, false,
       QStringLiteral("Ann | country=France display=fr street=1 Rue")},
      // An address of a country alone is no address when skipping.
      {32 | 2, PrintAddressChoice::home, true, std::nullopt},
  };
  for (const auto& r : rows)
    EXPECT_EQ(row->printSummaryWithOptions(r.options, r.choice, r.skip), r.expected)
        << r.options << " " << static_cast<int>(r.choice);
  // The text is cached per options: a changed card shows only after the caches drop.
  c->setTitleStr(QStringLiteral("Bea"));
  EXPECT_EQ(row->printSummaryWithOptions(34, PrintAddressChoice::home, false),
            QStringLiteral("Ann | country=United States display=us"));
}

TEST_F(DataSourceRowFixture, LabelSelectionsPickTheirAddresses) {
  auto c = card(QStringLiteral("C1"), QStringLiteral("Ann"));
  address(c, 0, dict({{"city", "Plainville"}}));
  address(c, 0, dict({{"city", "Hometown"}}), QStringLiteral(" Home "));
  address(c, 0, dict({{"city", "Cottage"}}), QStringLiteral("summer house"));
  address(c, 4096, dict({{"city", "Worktown"}}));
  save();
  const auto row = rowFor(c);
  struct Row {
    std::optional<QString> selection;
    QStringList expected;
  };
  auto lines = [](std::initializer_list<const char*> cities) {
    QStringList out;
    for (const char* city : cities)
      out << QStringLiteral("Ann | city=") + QString::fromUtf8(city) +
                 QStringLiteral(" display=us");
    return out;
  };
  DataSourceController::shared().setDelegate(formatter);
  const Row rows[] = {
      {std::nullopt, lines({"Plainville", "Hometown", "Cottage", "Worktown"})},
      {QStringLiteral("dxt:home"), lines({"Hometown"})}, // found by its custom label
      {QStringLiteral("dxt:work"), lines({"Worktown"})},
      {QStringLiteral("dxt:other"), {}},
      {QStringLiteral("dxt:none"), lines({"Plainville"})},
      {QStringLiteral("dxt:label:summer%20house"), lines({"Cottage"})},
      {QStringLiteral("dxt:label:"), {}},
      {QStringLiteral("dxt:unknown"), {}},
  };
  for (const auto& r : rows)
    EXPECT_EQ(row->printSummariesWithOptions(32, r.selection, true), r.expected)
        << r.selection.value_or(QStringLiteral("(none)")).toStdString();
}

TEST_F(DataSourceRowFixture, AddressKeysComeFromTheLayoutsOfTheCardsCountries) {
  auto c = card(QStringLiteral("C1"), QStringLiteral("Ann"));
  address(c, 0, dict({{"city", "Somewhere"}, {"display", "xx"}}));
  auto plain = card(QStringLiteral("C2"), QStringLiteral("Bea"));
  save();
  // No delegate: no layout, so nothing is supported.
  EXPECT_FALSE(rowFor(c)->addressSupportsKey(QStringLiteral("street")));
  DataSourceController::shared().setDelegate(formatter);
  const auto row = rowFor(c);
  EXPECT_TRUE(row->addressSupportsKey(QStringLiteral("street")));
  EXPECT_TRUE(row->addressSupportsKey(QStringLiteral("city")));
  EXPECT_FALSE(row->addressSupportsKey(QStringLiteral("state")));
  // A card without addresses takes the locale's country, which has no layout here.
  EXPECT_FALSE(rowFor(plain)->addressSupportsKey(QStringLiteral("street")));
  // A delegate released elsewhere answers nothing any more.
  formatter.reset();
  EXPECT_FALSE(DataSourceController::shared().isCityKey(QStringLiteral("Town")));
  EXPECT_EQ(DataSourceObject::normalizedCountryFormatForCode(QStringLiteral(" DE\n")),
            QStringLiteral("de"));
  EXPECT_FALSE(DataSourceObject::normalizedCountryFormatForCode(QStringLiteral("  ")));
}

TEST_F(DataSourceRowFixture, PicturesAreCachedUntilTheirTokenChanges) {
  auto c = card(QStringLiteral("C1"), QStringLiteral("Ann"));
  auto photo = std::dynamic_pointer_cast<ContactAttachmentExtraMO>(
      main->insertNewObject(QStringLiteral("ContactAttachmentExtra")));
  photo->setValue(QStringLiteral("attachmentType"), 1LL);
  photo->setValue(QStringLiteral("fileName"), QStringLiteral("face.png"));
  photo->setUid(QStringLiteral("P1"));
  photo->setParentObject(c);
  save();
  const auto row = rowFor(c);
  const auto path = photo->pathForAttachmentByExpandingResourceURLs(false);
  ASSERT_TRUE(path);
  QDir().mkpath(QFileInfo(*path).absolutePath());
  EXPECT_EQ(row->photoCacheToken(), QStringLiteral("P1_-1_-1_0"));

  // Larger than the pictures the card keeps for itself, so every read reaches the file.
  QImage red(200, 200, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(*path, "PNG"));
  EXPECT_EQ(row->photoCacheToken(), QStringLiteral("P1_-1_-1_1"));
  EXPECT_EQ(row->image().pixelColor(0, 0), QColor(Qt::red));
  // The same token answers from the cache, even when the file changed behind it.
  QImage blue(200, 200, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(*path, "PNG"));
  EXPECT_EQ(row->image().pixelColor(0, 0), QColor(Qt::red));
  photo->setValue(QStringLiteral("localFileModTime"), basis::Date(100.4));
  EXPECT_EQ(row->photoCacheToken(), QStringLiteral("P1_-1_100_1"));
  EXPECT_EQ(row->image().pixelColor(0, 0), QColor(Qt::blue));

  const QImage rounded = row->roundedImmage();
  EXPECT_EQ(rounded.size(), QSize(68, 68)) << "twice the 34-point picture";
  EXPECT_EQ(rounded.deviceIndependentSize(), QSizeF(34, 34));
  QFile::remove(*path);
}

TEST(DataSourceRowPictures, BitmapsHoldTwiceThePointSize) {
  QImage tiny(2, 2, QImage::Format_ARGB32);
  tiny.fill(Qt::green);
  tiny.setDevicePixelRatio(5); // 0.4 by 0.4 points
  const QImage drawn = DataSourceObject::rasterizedImageForCachingFromImage(tiny);
  EXPECT_EQ(drawn.size(), QSize(1, 1));
  EXPECT_EQ(drawn.pixelColor(0, 0).green(), 255);
  EXPECT_TRUE(DataSourceObject::rasterizedImageForCachingFromImage(QImage()).isNull());
}

TEST_F(DataSourceRowFixture, ColourAndFontComeFromOneQuestion) {
  auto c = card(QStringLiteral("C1"), QStringLiteral("Ann"));
  save();
  const auto row = rowFor(c);
  // No tag or book colour: no colour and no text colour, but always a font.
  EXPECT_FALSE(row->color());
  EXPECT_FALSE(row->textColor());
  EXPECT_TRUE(row->font());
  book->setLocalColorAsColor(QColor(200, 0, 0));
  const auto fresh = rowFor(c);
  EXPECT_EQ(fresh->color(), QColor(200, 0, 0));
  ASSERT_TRUE(fresh->textColor());
  // Both stay cached until the colours change.
  book->setLocalColorAsColor(QColor(0, 0, 200));
  EXPECT_EQ(fresh->color(), QColor(200, 0, 0));
  fresh->colorsChanged();
  EXPECT_EQ(fresh->color(), QColor(0, 0, 200));
}

TEST_F(DataSourceRowFixture, DisplayGettersReadTheirFields) {
  auto c = card(QStringLiteral("C1"), QStringLiteral("Ann"));
  field(c, 29, 20, QStringLiteral("https://github.com/annadams"));
  field(c, 7, 12, QStringLiteral("tiktok:annie"));
  field(c, 100, 0, QStringLiteral("first"))->setFieldLabel(QStringLiteral("Pet"));
  field(c, 100, 0, QStringLiteral("second"))->setFieldLabel(QStringLiteral("Pet"));
  field(c, 100, 0, QStringLiteral("blue"))->setFieldLabel(QStringLiteral("Colour"));
  field(c, 18, 0, QStringLiteral("555 1234"));
  field(c, 20, 0, QStringLiteral("Europe/Paris"));
  address(c, 0, dict({{"city", "Paris"}, {"zip", "75001"}}));
  save();
  const auto row = rowFor(c);
  // No application to name the zone: the stored name; no language: the placeholder.
  EXPECT_EQ(row->valueForKey(QStringLiteral("timeZone")).toValue(),
            basis::Value(QStringLiteral("Europe/Paris")));
  EXPECT_EQ(row->valueForKey(QStringLiteral("language")).toValue(),
            basis::Value(nilStringThatSortsLast()));
  EXPECT_EQ(row->valueForKey(QStringLiteral("hasPhoto")).toValue(), basis::Value(0LL));
  EXPECT_EQ(row->valueForKey(QStringLiteral("github")).toValue(),
            basis::Value(QStringLiteral("annadams")));
  EXPECT_EQ(row->valueForKey(QStringLiteral("facebook")).toValue(),
            basis::Value(nilStringThatSortsLast()));
  const auto tiktok = row->tiktok();
  EXPECT_NE(tiktok, nilStringThatSortsLast()) << "the chat handle stands in";
  EXPECT_EQ(row->tiktok(), tiktok);
  EXPECT_EQ(
      row->customDict(),
      (basis::Value::Dictionary{{QStringLiteral("Pet"), basis::Value(QStringLiteral("second"))},
                                {QStringLiteral("Colour"), basis::Value(QStringLiteral("blue"))}}));
  EXPECT_TRUE(row->hasPhoneNumber());
  EXPECT_TRUE(row->hasAddress());
  EXPECT_FALSE(row->hasEmail());
  EXPECT_TRUE(row->hasSocialProfiles());
  EXPECT_FALSE(row->hasDates());
  EXPECT_EQ(row->addressDictArray().size(), 1);
  EXPECT_EQ(row->allAddressesArray().size(), 2);
  EXPECT_FALSE(row->nicknameString());
  EXPECT_FALSE(row->jobTitleString());
  EXPECT_EQ(row->formattedNameAsPersonString(), QStringLiteral("Ann"));
  EXPECT_EQ(row->fields().size(), 8);
  EXPECT_EQ(std::get<std::shared_ptr<ContactMO>>(row->attributes()), c);
  // A merged row gathers over the linked cards.
  const auto merged = DataSourceObject::make(
      ds, std::dynamic_pointer_cast<SyncableContactMO>(c->realSyncableInfo()), true);
  EXPECT_TRUE(std::holds_alternative<MergedContactAttributes>(merged->attributes()));
  EXPECT_EQ(merged->fields().size(), 8);
}

TEST_F(DataSourceRowFixture, OccurrencesOfDatesAroundToday) {
  auto c = card(QStringLiteral("C1"), QStringLiteral("Ann"));
  ds = DataSource::createDataSource(QStringLiteral("rows"));
  const basis::Date today = ds->startOfDayToday();
  const auto now = ds->calendar().components(
      {basis::CalendarUnit::year, basis::CalendarUnit::month, basis::CalendarUnit::day}, today);
  basis::DateComponents birthday;
  birthday.year = 1980;
  birthday.month = now.month;
  birthday.day = now.day;
  dateField(c, 1, birthday);
  basis::DateComponents undated;
  undated.month = 2;
  undated.day = 29;
  dateField(c, 0, undated);
  dateField(c, 2, undated);
  c->setValue(QStringLiteral("nameOrder"), 2LL);
  save();
  const auto row = rowFor(c);
  const auto& calendar = ds->calendar();
  EXPECT_EQ(row->futureDate(QStringLiteral("futureBirthdayDate"), 1), today);
  EXPECT_EQ(row->pastDate(QStringLiteral("pastBirthdayDate"), 1),
            calendar.dateByAdding(basis::CalendarUnit::year, -1, today));
  EXPECT_EQ(row->thisYearDate(QStringLiteral("thisYearBirthdayDate"), 1), today);
  EXPECT_FALSE(row->futureDate(QStringLiteral("futureDeathDate"), 3)) << "no such date";
  // A date without a year is shown in 1604; the list of undated kinds keeps field order.
  const auto others = row->otherDatesArray();
  ASSERT_EQ(others.size(), 1);
  EXPECT_EQ(calendar.component(basis::CalendarUnit::year, others.first()), 1604);
  EXPECT_EQ(row->allDatesArray().size(), 3);
  EXPECT_EQ(row->nameOrderSort(), 1);
  EXPECT_FALSE(row->deathDateDate());
  EXPECT_EQ(row->birthDateDate(),
            calendar.dateByAdding(basis::CalendarUnit::year, 1980 - *now.year, today));
}

TEST_F(DataSourceRowFixture, CopiesOfOneCardLinkBothWaysAndHiddenCopiesReachFurther) {
  auto bookX = makeBook(QStringLiteral("BX"));
  auto bookK = makeBook(QStringLiteral("BK"));
  auto bookY = makeBook(QStringLiteral("BY"));
  auto linkedCard = [&](const std::shared_ptr<BookMO>& b, const QString& uid) {
    auto c = makeCard(b, uid, QStringLiteral("Ann"), QStringLiteral("Adams"));
    c->setValue(QStringLiteral("localLinkID"), QStringLiteral("L1"));
    return c;
  };
  auto cardX = linkedCard(bookX, QStringLiteral("X"));
  auto cardK = linkedCard(bookK, QStringLiteral("K"));
  auto cardY = linkedCard(bookY, QStringLiteral("Y"));
  auto sameBookAsX = linkedCard(bookX, QStringLiteral("Z"));
  auto other = makeCard(bookY, QStringLiteral("O"), QStringLiteral("Bob"), QStringLiteral("B"));
  save();
  auto x = rowFor(cardX), k = rowFor(cardK), y = rowFor(cardY), z = rowFor(sameBookAsX);
  auto o = rowFor(other);
  EXPECT_FALSE(x->isIdenticalTo(x));
  EXPECT_FALSE(x->isIdenticalTo(rowFor(cardX))) << "the same path is the same copy";
  EXPECT_FALSE(x->isIdenticalTo(o));
  EXPECT_TRUE(x->isIdenticalTo(k));
  EXPECT_FALSE(x->addIdenticalItem(x));

  EXPECT_TRUE(k->trackIdenticalItemIfNeeded(x));
  EXPECT_TRUE(k->containsIdenticalItem(x));
  EXPECT_TRUE(x->containsIdenticalItem(k));
  EXPECT_FALSE(k->trackIdenticalItemIfNeeded(x)) << "already linked";
  ASSERT_TRUE(k->addIdenticalItem(y));
  ASSERT_TRUE(k->addIdenticalItem(z));

  // Only a hidden copy answers for its kept row's copies, and only those of other books.
  EXPECT_FALSE(x->containsIdenticalItem(y));
  EXPECT_EQ(x->allIdenticalItems(), DataSourceObjects{k});
  x->setIsExcludedAsIdentical(true);
  EXPECT_TRUE(x->containsIdenticalItem(y));
  EXPECT_FALSE(x->containsIdenticalItem(z));
  EXPECT_EQ(x->allIdenticalItems(), (DataSourceObjects{k, y}));

  // Once X's card has another link identifier, tracking the pair unlinks it both ways.
  x->setIsExcludedAsIdentical(false);
  cardX->setValue(QStringLiteral("localLinkID"), QStringLiteral("L2"));
  x->setupCache();
  EXPECT_TRUE(x->trackIdenticalItemIfNeeded(k));
  EXPECT_FALSE(x->hasIdenticalItems());
  EXPECT_FALSE(k->containsIdenticalItem(x));

  k->clearIdenticalItems();
  EXPECT_FALSE(y->containsIdenticalItem(k));
  EXPECT_FALSE(k->hasIdenticalItems());
  // A row standing for a deleted occurrence keeps no links.
  const auto deleted = DataSourceObject::makeDeletedWithoutSyncableObject(*k);
  EXPECT_FALSE(deleted->addIdenticalItem(y));
  EXPECT_TRUE(deleted->allIdenticalItems().isEmpty());
}

TEST_F(DataSourceRowFixture, ModificationAndViewingDates) {
  auto c = card(QStringLiteral("C1"), QStringLiteral("Ann"));
  auto bare = card(QStringLiteral("C2"), QStringLiteral("Bea"));
  c->setValue(QStringLiteral("createTime"), basis::Date(1000));
  c->realSyncableInfo()->setDateTimeUserModification(basis::Date(2000));
  save();
  const auto row = rowFor(c);
  EXPECT_EQ(row->lastModTime(), basis::Date(2000));
  c->realSyncableInfo()->setDateTimeUserModification(basis::Date(3000));
  EXPECT_EQ(row->lastModTime(), basis::Date(2000)) << "kept until the caches are set up again";
  row->setupCache();
  EXPECT_EQ(row->lastModTime(), basis::Date(3000));
  struct Row {
    std::optional<basis::Date> viewed;
    basis::Date expected;
  };
  for (const Row& r :
       {Row{basis::Date(4000), basis::Date(4000)}, Row{basis::Date(500), basis::Date(3000)},
        Row{std::nullopt, basis::Date(3000)}}) {
    c->setValue(QStringLiteral("localLastViewedTime"),
                r.viewed ? basis::Value(*r.viewed) : basis::Value());
    EXPECT_EQ(row->lastViewedDate(), r.expected);
  }
  const auto empty = rowFor(bare);
  // Only the local notes set: the card has notes.
  EXPECT_FALSE(empty->hasNotes());
  bare->setLocalContentStr(QStringLiteral("met at the fair"));
  EXPECT_TRUE(rowFor(bare)->hasNotes());
}

TEST_F(DataSourceRowFixture, RowsOfOnePathCollapseBeforePublication) {
  auto first = card(QStringLiteral("C1"), QStringLiteral("Ann"));
  auto second = card(QStringLiteral("C1"), QStringLiteral("Ann"));
  auto mapped = card(QStringLiteral("C1"), QStringLiteral("Ann"));
  auto remote = std::dynamic_pointer_cast<RemoteObjectMO>(
      main->insertNewObject(QStringLiteral("RemoteObject")));
  mapped->realSyncableInfo()->setRemoteObject(remote);
  auto alone = card(QStringLiteral("C2"), QStringLiteral("Bea"));
  save();
  ds = DataSource::createDataSource(QStringLiteral("rows"));
  const auto a = rowFor(first), b = rowFor(second), m = rowFor(mapped), c = rowFor(alone);
  ASSERT_EQ(a->pathUID(), m->pathUID());
  struct Row {
    DataSourceObjects input;
    DataSourceObjects expected;
    QString logged;
  };
  const Row rows[] = {
      {{a, c, m}, {m, c}, QStringLiteral("keeping the row with the server mapping")},
      {{m, a}, {m}, QStringLiteral("keeping the row with the server mapping")},
      {{a, b}, {a}, QStringLiteral("keeping the first row in publication order")},
      {{a, a}, {a}, QStringLiteral("samePointer=true")},
  };
  for (const auto& row : rows) {
    modeltest::LogRecorder log;
    EXPECT_EQ(ds->collapsingDuplicateContactPaths(row.input), row.expected);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(row.logged)) << log.lines().first().toStdString();
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("datasource: (rows) collapsing")));
  }
}

TEST_F(DataSourceRowFixture, OneShotSearchKeepsItsTemporaryDataSourceAlive) {
  auto ann = card(QStringLiteral("C1"), QStringLiteral("Ann"));
  setSearchText(ann, QStringLiteral("ann adams"));
  auto unchecked = makeBook(QStringLiteral("B2"));
  unchecked->setLocalIsUncheckedBool(true);
  auto bob = makeCard(unchecked, QStringLiteral("C2"), QStringLiteral("Bob"), QStringLiteral("B"));
  save();
  auto everyone = DataSource::dataObjectsForContactsMatchingString(
      std::nullopt, DataSourceSearchType::contains, false, nullptr, nullptr, main);
  std::sort(everyone.begin(), everyone.end(),
            [](const auto& l, const auto& r) { return l->uid() < r->uid(); });
  EXPECT_EQ(uidsOf(everyone), (QStringList{"C1", "C2"})) << "unchecked books too";
  const auto found = DataSource::dataObjectsForContactsMatchingString(
      QStringLiteral("adams"), DataSourceSearchType::allWords, false, nullptr, nullptr, main);
  ASSERT_EQ(uidsOf(found), QStringList{"C1"});
  // The rows hold the data source that made them.
  ASSERT_TRUE(found.first()->dataSource());
  EXPECT_EQ(found.first()->dataSource()->name(), QStringLiteral("ContactSearchByString"));
}

TEST_F(DataSourceRowFixture, WeeksAndTypedDatesFollowTheDataSourcesCalendar) {
  ds = DataSource::createDataSource(QStringLiteral("dates"));
  basis::Calendar calendar(basis::Calendar::Identifier::gregorian);
  calendar.setTimeZone(basis::TimeZone::gmt());
  calendar.setFirstWeekday(2); // Monday
  ds->setCalendar(calendar);
  basis::DateComponents thursday;
  thursday.year = 2026;
  thursday.month = 12;
  thursday.day = 17;
  thursday.hour = 15;
  basis::DateComponents monday;
  monday.year = 2026;
  monday.month = 12;
  monday.day = 14;
  EXPECT_EQ(ds->startOfWeekInUserTimezoneForDate(calendar.date(thursday)), calendar.date(monday));
  EXPECT_FALSE(ds->startOfWeekInUserTimezoneForDate(std::nullopt));

  const auto typed = ds->componentsFromDateString(QStringLiteral("2026-12-17"));
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->year, 2026);
  EXPECT_EQ(typed->month, 12);
  EXPECT_EQ(typed->day, 17);

  // Copies take the formatters and calendars along.
  auto copy = DataSource::createDataSource(QStringLiteral("copy"));
  copy->copySettingsFromDataSource(*ds);
  EXPECT_EQ(copy->calendar(), calendar);
  EXPECT_EQ(copy->dateFormatter().calendar(), ds->dateFormatter().calendar());
}

TEST_F(DataSourceRowFixture, DisplayPreferencesHaveTheirDefaults) {
  EXPECT_TRUE(DataSource::prefListCustomColumnDict().isEmpty());
  EXPECT_TRUE(DataSource::prefSortUsesPhoneticNames());
  EXPECT_EQ(DataSource::prefDefaultNameOrder(), NameOrderType::firstLast);
  EXPECT_FALSE(DataSource::prefDefaultAddressFormat());
}
