#include "ui/application/Application.h"
#include "ui/restoration/RestorationCoder.h"
#include "ui/testing/TestApplication.h"

#include "basis/values/PropertyList.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Application, ActivationFrontsAVisibleWindow) {
  ui::testing::ensureApplication();
  QWidget hidden, shown;
  shown.show();
  QApplication::processEvents();
  ui::activateApplication();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &shown);
}

TEST(RestorationCoder, UrlsRoundTripAsUrlObjects) {
  const QList<basis::Url> urls = {basis::Url::fromFilePath(u"/tmp/My Folder"_qs, true),
                                  basis::Url::fromFilePath(u"/tmp/a \u00e9.txt"_qs, false),
                                  *basis::Url::fromString(u"https://example.com/x?y=1"_qs)};
  ui::RestorationEncoder encoder;
  encoder.encodeUrls(u"normalBookmarks"_qs, urls);
  encoder.encodeUrls(u"again"_qs, {urls.first()});
  const QByteArray data = encoder.encodedData();

  ui::RestorationDecoder decoder(data);
  EXPECT_TRUE(decoder.containsValue(u"normalBookmarks"_qs));
  EXPECT_EQ(decoder.decodeUrls(u"normalBookmarks"_qs), urls);
  EXPECT_EQ(decoder.decodeUrls(u"again"_qs), QList<basis::Url>{urls.first()});
  EXPECT_FALSE(decoder.containsValue(u"absent"_qs));
  EXPECT_TRUE(decoder.decodeUrls(u"absent"_qs).isEmpty());

  // Other readers of keyed archives find URL objects with their relative text.
  const auto objects = basis::readPropertyList(data)["$objects"].toArray();
  ASSERT_TRUE(objects);
  QStringList classes, texts;
  for (const auto& object : *objects) {
    if (const auto name = object["$classname"].toString()) classes << *name;
    if (const auto text = object.toString()) texts << *text;
  }
  EXPECT_TRUE(classes.contains(u"NSURL"_qs));
  EXPECT_TRUE(texts.contains(u"file:///tmp/My%20Folder/"_qs));

  EXPECT_THROW(ui::RestorationDecoder("not an archive"), basis::ArchiveException);
}

} // namespace
