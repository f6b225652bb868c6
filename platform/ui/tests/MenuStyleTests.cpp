// A shown menu draws an item whose styled title has a colour in that colour.
#include "ui/menus/Menu.h"
#include "ui/testing/Scene.h"

#include "Fundex/AttributedStrings/TextAttributes.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace ui;

// Counts the strongly red pixels of an image.
int redPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++count;
    }
  return count;
}

// Shows the menu and answers what it looked like once open; nothing is chosen.
QImage shownMenu(Menu& menu) {
  QImage shot;
  QTimer::singleShot(0, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      shot = popup->grab().toImage();
      popup->close();
    }
  });
  EXPECT_FALSE(menu.popUp(QPointF(100, 100), nullptr));
  return shot;
}

TEST(MenuStyle, AnItemDrawsInTheColourOfItsStyledTitle) {
  ui::testing::Scene scene;
  Menu menu;
  menu.setAutoenablesItems(false); // nobody answers the actions: keep the items enabled
  menu.addItem(QStringLiteral("Plain"), QStringLiteral("a:"), QString());
  QImage plain = shownMenu(menu);
  ASSERT_FALSE(plain.isNull());
  EXPECT_EQ(redPixels(plain), 0);
  auto red = std::make_shared<MenuItem>(QString(), QStringLiteral("b:"));
  red->setAttributedTitle(basis::AttributedString(
      QStringLiteral("Red"), {{zentact::attributed::kForegroundColorAttribute,
                               zentact::attributed::colorValue(QColor(Qt::red))}}));
  menu.addItem(red);
  EXPECT_GT(redPixels(shownMenu(menu)), 0);
}

} // namespace
