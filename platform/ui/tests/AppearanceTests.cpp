#include "ui/appearance/Appearance.h"
#include "ui/application/GlobalDefaults.h"
#include "ui/testing/Scene.h"
#include "ui/view/View.h"
#include "ui/window/Window.h"

#include "Fundex/CALayer/Layer.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/values/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using ui::Appearance;
using ui::Color;
using ui::View;

// What a kit's background property does: the colour resolved for the view's own
// appearance, not the application's.
void setLayerBackgroundColor(View& view, const Color& color) {
  view.setWantsLayer(true);
  QColor taken;
  view.effectiveAppearance().performAsCurrentDrawingAppearance([&] { taken = color.cgColor(); });
  view.layer()->setBackgroundColor(taken);
}

struct AppearanceReset {
  ~AppearanceReset() { Appearance::setApplicationAppearance(std::nullopt); }
};

TEST(Appearance, InheritedEffectiveAndResolvedForTheView) {
  ui::testing::Scene scene;
  AppearanceReset reset;
  Appearance::setApplicationAppearance(Appearance::light());
  ui::Window window(QRectF(0, 0, 100, 100), ui::Window::kTitled);
  auto outer = std::make_shared<View>(QRectF(0, 0, 50, 50));
  auto inner = std::make_shared<View>(QRectF(0, 0, 10, 10));
  window.contentView()->addSubview(outer);
  outer->addSubview(inner);
  EXPECT_FALSE(inner->effectiveAppearance().isDark());
  outer->setAppearance(Appearance::dark());
  EXPECT_TRUE(inner->effectiveAppearance().isDark());
  EXPECT_EQ(inner->appearance(), nullptr);

  const Color dynamic = Color::dynamic(QColor(Qt::white), QColor(Qt::black));
  setLayerBackgroundColor(*inner, dynamic);
  EXPECT_EQ(inner->layer()->backgroundColor(), QColor(Qt::black)); // the dark variant
  EXPECT_EQ(dynamic.cgColor(), QColor(Qt::white));                 // the application is light
  EXPECT_EQ(Appearance::dark().bestMatch(
                {QLatin1String(Appearance::kAqua), QLatin1String(Appearance::kDarkAqua)}),
            QLatin1String(Appearance::kDarkAqua));
}

TEST(Appearance, ColoursConvertBetweenSpaces) {
  ui::testing::Scene scene;
  QColor wide;
  wide.setRgbF(1.2f, -0.1f, 0.5f, 1.0f); // extended sRGB, outside 0 … 1
  struct Row {
    const char* what;
    Color color;
    ui::ColorSpace space;
    std::optional<QColor> expected;
  };
  const Row rows[] = {
      {"CMYK to sRGB", QColor::fromCmykF(0, 0, 0, 0), ui::ColorSpace::sRGB, QColor(255, 255, 255)},
      {"extended clamps in sRGB", wide, ui::ColorSpace::sRGB, QColor::fromRgbF(1, 0, 0.5f)},
      {"grey of the same luminance", QColor(255, 0, 0), ui::ColorSpace::genericGray,
       QColor::fromRgbF(0.299f, 0.299f, 0.299f)},
      {"no components", QColor(), ui::ColorSpace::sRGB, std::nullopt},
  };
  for (const Row& row : rows) {
    const auto got = row.color.usingColorSpace(row.space);
    ASSERT_EQ(got.has_value(), row.expected.has_value()) << row.what;
    if (!got) continue;
    EXPECT_NEAR(got->redF(), row.expected->redF(), 0.002) << row.what;
    EXPECT_NEAR(got->greenF(), row.expected->greenF(), 0.002) << row.what;
    EXPECT_NEAR(got->blueF(), row.expected->blueF(), 0.002) << row.what;
  }
  EXPECT_GT(Color(wide).usingColorSpace(ui::ColorSpace::extendedSRGB)->redF(), 1.0f);
}

// A chip that re-applies its background whenever its appearance changes.
class Chip : public View {
public:
  using View::View;
  static Color background() {
    QColor light(0, 0, 0), dark(255, 255, 255);
    light.setAlphaF(0.07f);
    dark.setAlphaF(0.10f);
    return Color::dynamic(light, dark);
  }
  int changes = 0;
  void viewDidChangeEffectiveAppearance() override {
    ++changes;
    setLayerBackgroundColor(*this, background());
  }
};

TEST(Appearance, ChangesReachViewsThroughWindowAndApplication) {
  ui::testing::Scene scene;
  AppearanceReset reset;
  Appearance::setApplicationAppearance(Appearance::dark());
  ui::Window window(QRectF(0, 0, 100, 100), ui::Window::kTitled);
  auto chip = std::make_shared<Chip>(QRectF(0, 0, 60, 20));
  setLayerBackgroundColor(*chip, Chip::background());
  window.contentView()->addSubview(chip);
  EXPECT_EQ(chip->layer()->backgroundColor()->rgb(), QColor(Qt::white).rgb());
  EXPECT_NEAR(chip->layer()->backgroundColor()->alphaF(), 0.10, 0.003);

  Appearance::setApplicationAppearance(Appearance::light());
  EXPECT_EQ(chip->changes, 1);
  EXPECT_EQ(chip->layer()->backgroundColor()->rgb(), QColor(Qt::black).rgb());
  EXPECT_NEAR(chip->layer()->backgroundColor()->alphaF(), 0.07, 0.003);

  window.setAppearance(Appearance::light()); // no change in what it shows: no call
  EXPECT_EQ(chip->changes, 1);
  window.setAppearance(Appearance::dark());
  EXPECT_EQ(chip->changes, 2);
  Appearance::setApplicationAppearance(Appearance::light()); // the window's own holds
  EXPECT_EQ(chip->changes, 2);
}

TEST(GlobalDefaults, StandardDefaultsFirstThenTheGlobalDomainFile) {
  ui::testing::Scene scene;
  const QString key = QStringLiteral("AppleActionOnDoubleClick");
  EXPECT_TRUE(ui::globalDefault(key).isNull());
  {
    basis::Value::Dictionary global;
    global[key] = basis::Value(QStringLiteral("Minimize"));
    global[QStringLiteral("NSInitialToolTipDelay")] = basis::Value(int64_t(1500));
    global[QStringLiteral("AppleKeyboardUIMode")] = basis::Value(int64_t(2));
    QDir().mkpath(QFileInfo(ui::globalDomainPath()).path());
    QFile file(ui::globalDomainPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(basis::writePropertyList(basis::Value(global), basis::PropertyListFormat::Xml));
  }
  EXPECT_EQ(ui::globalString(key), QStringLiteral("Minimize"));
  EXPECT_EQ(ui::globalDouble(QStringLiteral("NSInitialToolTipDelay"), 0), 1500);
  EXPECT_TRUE(ui::AccessibilityDisplayOptions::current().fullKeyboardAccess);
  // The system appearance follows "AppleInterfaceStyle" when read again.
  basis::UserDefaults::standard()->set(QStringLiteral("AppleInterfaceStyle"),
                                       basis::Value(QStringLiteral("Dark")));
  Appearance::reloadSystemAppearance();
  EXPECT_TRUE(Appearance::systemAppearance().isDark());
  basis::UserDefaults::standard()->removeObject(QStringLiteral("AppleInterfaceStyle"));
  Appearance::reloadSystemAppearance();
  EXPECT_FALSE(Appearance::systemAppearance().isDark());
  basis::UserDefaults::standard()->set(key, basis::Value(QStringLiteral("Maximize")));
  EXPECT_EQ(ui::globalString(key), QStringLiteral("Maximize")); // the application's own first
  basis::UserDefaults::standard()->removeObject(key);
  QFile::remove(ui::globalDomainPath());
  EXPECT_TRUE(ui::globalDefault(key).isNull());
}

TEST(GlobalDefaults, AChangedDisplayOptionIsPostedOnce) {
  int posted = 0;
  auto token = basis::NotificationCenter::defaultCenter().addObserver(
      QLatin1String(ui::kAccessibilityDisplayOptionsDidChangeNotification), nullptr,
      [&](const basis::Notification&) { ++posted; });
  const QString key = QStringLiteral("reduceTransparency");
  ui::checkAccessibilityDisplayOptions();
  basis::UserDefaults::standard()->set(key, basis::Value(true));
  ui::checkAccessibilityDisplayOptions();
  ui::checkAccessibilityDisplayOptions(); // nothing new
  EXPECT_EQ(posted, 1);
  basis::UserDefaults::standard()->removeObject(key);
  ui::checkAccessibilityDisplayOptions();
  EXPECT_EQ(posted, 2);
}

} // namespace
