#include "ui/events/CursorTheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Image {
  std::uint32_t nominal, width, height, xhot, yhot, pixel;
};

void put(QByteArray& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

// A cursor file of the X cursor format holding the images.
QByteArray cursorFile(const std::vector<Image>& images) {
  QByteArray out("Xcur");
  put(out, 16);
  put(out, 0x10000);
  put(out, std::uint32_t(images.size()));
  std::uint32_t position = 16 + 12 * std::uint32_t(images.size());
  for (const Image& i : images) {
    put(out, 0xfffd0002);
    put(out, i.nominal);
    put(out, position);
    position += 36 + i.width * i.height * 4;
  }
  for (const Image& i : images) {
    for (std::uint32_t v : {36u, 0xfffd0002u, i.nominal, 1u, i.width, i.height, i.xhot, i.yhot, 0u})
      put(out, v);
    for (std::uint32_t p = 0; p < i.width * i.height; ++p) put(out, i.pixel);
  }
  return out;
}

class CursorTheme : public ::testing::Test {
protected:
  CursorTheme() {
    oldPath_ = qgetenv("XCURSOR_PATH");
    oldTheme_ = qgetenv("XCURSOR_THEME");
    qputenv("XCURSOR_PATH", (dir_.path() + QStringLiteral("/none:") + dir_.path()).toLocal8Bit());
    qputenv("XCURSOR_THEME", "mine");
    // "mine" has only an index that inherits "base", which holds the cursors.
    write(QStringLiteral("mine/index.theme"), "[Icon Theme]\nInherits=missing,base\n");
    write(QStringLiteral("base/cursors/w-resize"),
          cursorFile({{16, 4, 2, 1, 1, 0xff102030}, {32, 8, 4, 7, 3, 0xff405060}}));
    QByteArray truncated = cursorFile({{24, 8, 8, 0, 0, 0xffffffff}});
    truncated.chop(10);
    write(QStringLiteral("base/cursors/s-resize"), truncated);
  }
  ~CursorTheme() override {
    qputenv("XCURSOR_PATH", oldPath_);
    qputenv("XCURSOR_THEME", oldTheme_);
  }
  void write(const QString& relative, const QByteArray& data) {
    const QString path = dir_.path() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
  }
  QTemporaryDir dir_;
  QByteArray oldPath_, oldTheme_;
};

TEST_F(CursorTheme, FindsTheCursorThroughInheritanceAtTheNearestSize) {
  struct Case {
    int size;
    int width;
    QPoint hot;
    QRgb pixel;
  };
  for (const Case& c : {Case{12, 4, {1, 1}, 0xff102030}, Case{24, 8, {7, 3}, 0xff405060},
                        Case{48, 8, {7, 3}, 0xff405060}}) {
    const auto cursor = ui::detail::loadThemeCursor(QStringLiteral("w-resize"), c.size);
    ASSERT_TRUE(cursor) << c.size;
    EXPECT_EQ(cursor->image.width(), c.width) << c.size;
    EXPECT_EQ(cursor->hotSpot, c.hot) << c.size;
    EXPECT_EQ(cursor->image.pixel(0, 0), c.pixel) << c.size;
  }
}

TEST_F(CursorTheme, MissingOrBrokenCursorsAreNone) {
  EXPECT_FALSE(ui::detail::loadThemeCursor(QStringLiteral("e-resize"), 24));
  EXPECT_FALSE(ui::detail::loadThemeCursor(QStringLiteral("s-resize"), 24)) << "truncated file";
  EXPECT_FALSE(ui::detail::loadThemeCursor(QStringLiteral("../base/cursors/w-resize"), 24));
}

} // namespace
