// A card's photo, its picture attachment and the placeholder drawn without one.

#include "CardTestSupport.h"
#include "ModelTestSupport.h"

#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Tags/TagManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

// A photo with a file of its own, of the given size, stored where the card finds it.
AttachmentPtr storedPhoto(cardtest::CardFixture& f, const std::shared_ptr<ContactMO>& card,
                          const QString& name, int side) {
  auto a = f.attachment(card, 1, name);
  const QString path = *a->pathForAttachmentByExpandingResourceURLs(false);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::red);
  EXPECT_TRUE(image.save(path, "PNG"));
  return a;
}

// Sets tag colours on the shared catalogue for one test and takes them away after it.
class TagColors {
public:
  explicit TagColors(const QList<std::pair<QString, QColor>>& colors) {
    for (const auto& [name, color] : colors) {
      TagManager::shared().changeColorOfTag(name, color);
      names_.append(name);
    }
  }
  ~TagColors() {
    for (const auto& name : names_) TagManager::shared().changeColorOfTag(name, std::nullopt);
  }

private:
  QStringList names_;
};

} // namespace

TEST(CardPhoto, PictureAttachments) {
  cardtest::CardFixture f;
  f.run([&] {
    auto c = f.card(f.book());
    f.attachment(c, 0, QStringLiteral("notes.txt"));
    f.attachment(c, 0, {});
    f.attachment(c, 0, QStringLiteral("README"));
    EXPECT_EQ(c->graphicAttachment(), nullptr) << "no name, no extension, not an image";
    auto picture = f.attachment(c, 0, QStringLiteral("HOLIDAY.JPG"));
    EXPECT_EQ(c->graphicAttachment(), picture);

    auto other = f.card(f.book(nullptr, QStringLiteral("B2")), QStringLiteral("C2"));
    auto emoji = f.attachment(other, 0, {}, QStringLiteral("https://x.org/smile.emoji"));
    EXPECT_EQ(other->graphicAttachment(), emoji);
  });
}

TEST(CardPhoto, SmallPhotosAreCachedLargeOnesReadEachTime) {
  cardtest::CardFixture f;
  f.run([&] {
    auto small = f.card(f.book(), QStringLiteral("SMALL"));
    auto smallPhoto = storedPhoto(f, small, QStringLiteral("small.png"), 100);
    EXPECT_EQ(small->contactImageMerged(false).size(), QSize(100, 100));
    QFile::remove(*smallPhoto->pathForAttachmentByExpandingResourceURLs(false));
    EXPECT_EQ(small->contactImageMerged(false).size(), QSize(100, 100)) << "from the cache";

    auto large = f.card(f.book(nullptr, QStringLiteral("B2")), QStringLiteral("LARGE"));
    auto largePhoto = storedPhoto(f, large, QStringLiteral("large.png"), 200);
    EXPECT_EQ(large->contactOrPlaceholderImageMerged(false).size(), QSize(200, 200));
    QFile::remove(*largePhoto->pathForAttachmentByExpandingResourceURLs(false));
    EXPECT_TRUE(large->contactImageMerged(false).isNull()) << "read from disk again";
    EXPECT_EQ(large->contactOrPlaceholderImageMerged(false).size(), QSize(128, 128))
        << "the drawn placeholder stands in";

    // A picture stored under a document's extension is read as data.
    auto document = f.card(f.book(nullptr, QStringLiteral("B3")), QStringLiteral("DOC"));
    storedPhoto(f, document, QStringLiteral("scan.pdf"), 20);
    EXPECT_EQ(document->contactImageMerged(false).size(), QSize(20, 20));
    EXPECT_TRUE(f.card(f.book(nullptr, QStringLiteral("B4")), QStringLiteral("NONE"))
                    ->contactImageMerged(false)
                    .isNull());
  });
}

TEST(CardPhoto, PlaceholderStyles) {
  cardtest::CardFixture f;
  TagColors colors({{QStringLiteral("Work"), QColor(0, 0, 255)},
                    {QStringLiteral("family"), QColor(255, 0, 0)},
                    {QStringLiteral("Alpha"), QColor(0, 255, 0)},
                    {QStringLiteral("Ink"), QColor(0, 0, 0)}});
  f.run([&] {
    auto plainBook = f.book(nullptr, QStringLiteral("PLAIN"));
    auto person = f.card(plainBook, QStringLiteral("P"));
    person->setValue(QStringLiteral("firstName"), QStringLiteral("Jane"));
    person->setValue(QStringLiteral("lastName"), QStringLiteral("Doe"));
    auto style = person->contactPhotoPlaceholderStyleMerged(false);
    EXPECT_EQ(style.ringColorRGB, std::nullopt) << "no tag colour, no book colour";
    EXPECT_FALSE(style.abbreviation.isEmpty());
    EXPECT_FALSE(style.isCompany || style.isPersonGroup);

    storeTagList(*person, {QStringLiteral("Work"), QStringLiteral("family")},
                 QStringLiteral("localTags"));
    storeTagList(*person, {QStringLiteral("Alpha")}, QStringLiteral("tags"));
    EXPECT_EQ(person->contactPhotoPlaceholderStyleMerged(false).ringColorRGB, 0xFF0000u)
        << "private tags first; family sorts before Work ignoring case";
    person->setValue(QStringLiteral("localTags"), basis::Value());
    EXPECT_EQ(person->contactPhotoPlaceholderStyleMerged(false).ringColorRGB, 0x00FF00u);
    storeTagList(*person, {QStringLiteral("Ink")}, QStringLiteral("tags"));
    EXPECT_EQ(person->contactPhotoPlaceholderStyleMerged(false).ringColorRGB, 0u)
        << "black is a colour";

    auto colouredBook = f.book(nullptr, QStringLiteral("COLOURED"));
    colouredBook->setLocalColorAsColor(QColor(0x12, 0x34, 0x56));
    auto company = f.card(colouredBook, QStringLiteral("O"));
    company->setContactTypeInt(1);
    company->setValue(QStringLiteral("firstName"), QStringLiteral("Jane"));
    style = company->contactPhotoPlaceholderStyleMerged(false);
    EXPECT_EQ(style, (ContactPhotoPlaceholderStyle{0x123456u, QString(), true, false}));

    auto place = f.card(plainBook, QStringLiteral("L"));
    place->setContactTypeInt(3);
    place->setValue(QStringLiteral("firstName"), QStringLiteral("Harbour"));
    place->setTitleStr(QStringLiteral("Harbour Inn"));
    EXPECT_FALSE(place->contactPhotoPlaceholderStyleMerged(false).abbreviation.isEmpty());
  });
}

TEST(CardPhoto, RoundedPictures) {
  modeltest::ensureGuiApplication();
  cardtest::CardFixture f;
  f.run([&] {
    auto c = f.card(f.book(), QStringLiteral("ROUND"));
    c->setValue(QStringLiteral("firstName"), QStringLiteral("Jane"));
    const QImage placeholder = c->roundedContactOrPlaceholderImageMerged(false);
    EXPECT_EQ(placeholder.size(), QSize(34, 34));
    storedPhoto(f, c, QStringLiteral("p.png"), 40);
    const QImage photo = c->roundedContactOrPlaceholderImageMerged(false);
    EXPECT_EQ(photo.size(), QSize(34, 34));
    const QColor centre = photo.pixelColor(17, 17);
    EXPECT_GT(centre.red(), 200) << "the red photo fills the circle";
    EXPECT_LT(centre.green(), 60);
    EXPECT_NE(placeholder.pixelColor(17, 17), centre);
  });
}

namespace {

TEST(CardPhoto, EachKindOfCardHasItsOwnDrawnPlaceholder) {
  cardtest::CardFixture f;
  f.run([&] {
    const std::pair<long long, long long> kinds[] = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {2, 0}, {3, 0}};
    QList<QImage> images;
    auto book = f.book();
    for (const auto& [type, gender] : kinds) {
      auto card = f.card(book, QStringLiteral("K%1-%2").arg(type).arg(gender));
      card->setValue(QStringLiteral("contactType"), basis::Value(type));
      card->setValue(QStringLiteral("gender"), basis::Value(gender));
      images << card->placeholderImage(false);
    }
    for (qsizetype i = 0; i < images.size(); ++i) {
      EXPECT_EQ(images[i].size(), QSize(128, 128)) << i;
      for (qsizetype j = 0; j < i; ++j) EXPECT_NE(images[i], images[j]) << i << " and " << j;
    }
  });
}

} // namespace
