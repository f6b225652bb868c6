#include "CorvaneAppKit/Controls/CQPopUpButtons.h"

#include "ui/menus/Menu.h"
#include "ui/testing/Scene.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

const QString kLong = QStringLiteral("A considerably longer choice");
const QString kShort = QStringLiteral("Hi");

TEST(IntrinsicSizedPopUpButton, FollowsTheSelectedItemWithoutTouchingTheMenu) {
  ui::testing::Scene scene;
  CQIntrinsicSizedPopUpButton button;
  button.addItems({kLong, kShort});
  button.selectItemAtIndex(0);
  const QSizeF longSize = button.intrinsicContentSize();
  button.selectItemAtIndex(1);
  const QSizeF shortSize = button.intrinsicContentSize();
  EXPECT_LT(shortSize.width(), longSize.width());
  EXPECT_EQ(button.indexOfSelectedItem(), 1);
  EXPECT_EQ(button.numberOfItems(), 2);
  EXPECT_GE(shortSize.height(), 14);
  button.setFrame(QRectF(0, 0, 80, 40));
  EXPECT_GE(button.intrinsicContentSize().height(), 40);
  EXPECT_EQ(shortSize.width(), std::ceil(shortSize.width()));
}

// Changes one default, as a subclass of the cell may.
class WideIndicatorCell : public CQSelectedItemPopUpButtonCell {
public:
  using CQSelectedItemPopUpButtonCell::CQSelectedItemPopUpButtonCell;
  double defaultIndicatorWidth() const override { return 12; }
};

// A cell whose title stands at a fixed place in the probe.
class TitleAtCell : public CQSelectedItemPopUpButtonCell {
public:
  explicit TitleAtCell(double x) : x_(x) {}
  QRectF titleRectForBounds(const QRectF& bounds) const override {
    return QRectF(x_, 0, 10, bounds.height());
  }

private:
  double x_;
};

QImage icon() {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::red);
  return image;
}

TEST(SelectedItemPopUpButton, SizesByTitleImageAndIndicator) {
  ui::testing::Scene scene;
  CQSelectedItemPopUpButton button;
  button.setCell(std::make_unique<CQSelectedItemPopUpButtonCell>());
  // Nothing selected and no image: the minimum of 14 both ways.
  EXPECT_EQ(button.cell()->cellSize(), QSizeF(14, 14));

  button.addItems({kShort, kLong});
  button.selectItemAtIndex(0);
  const double plain = button.cell()->cellSize().width();
  button.setCell(std::make_unique<WideIndicatorCell>());
  EXPECT_EQ(button.cell()->cellSize().width(), plain + 5);
  EXPECT_EQ(*button.preferredSelectedItemWidth(14), plain + 5);

  // A leading image adds the measured inset, unless the cell is right-aligned.
  button.setCell(std::make_unique<CQSelectedItemPopUpButtonCell>());
  button.itemAtIndex(0)->setImage(icon());
  const double withImage = button.cell()->cellSize().width();
  EXPECT_GT(withImage, plain);
  button.cell()->setRightAligned(true);
  EXPECT_EQ(button.cell()->cellSize().width(), plain);

  // The minimum intrinsic size holds; a negative one counts as 0.
  button.setMinimumIntrinsicSize(QSizeF(200, 14));
  EXPECT_GE(button.intrinsicContentSize().width(), 200);
  button.setMinimumIntrinsicSize(QSizeF(-5, -5));
  EXPECT_EQ(button.intrinsicContentSize().width(), plain);
  EXPECT_GE(button.intrinsicContentSize().height(), 14);
}

TEST(SelectedItemPopUpButton, ProbedInsetsAreCappedAndNeverNegative) {
  ui::testing::Scene scene;
  struct Row {
    double titleX, inset;
  };
  for (const Row& row : {Row{100, 64}, Row{-20, 0}, Row{30, 30}}) {
    CQSelectedItemPopUpButton button;
    button.setCell(std::make_unique<TitleAtCell>(row.titleX));
    button.addItem(kShort);
    button.itemAtIndex(0)->setImage(icon());
    EXPECT_EQ(CQSelectedItemPopUpButtonCell::titleLeadingInsetFromLayoutProbe(button, 20),
              row.inset)
        << row.titleX;
  }
  // The width formula, for callers with a pop-up cell of their own.
  EXPECT_EQ(CQSelectedItemPopUpButtonCell::preferredSelectedItemWidth(QString(), std::nullopt, 0,
                                                                      14, 7, 2, 3, 1),
            14);
  EXPECT_EQ(CQSelectedItemPopUpButtonCell::preferredSelectedItemWidth(QString(), std::nullopt, 40.2,
                                                                      0, 7, 2, 3, 1),
            54);
}

} // namespace
