#include "VantoCoreUI/Localization/InterfaceLocalizer.h"
#include "VantoCoreUI/Localization/XibLocalizable.h"

#include "Fundex/AttributedStrings/TextMeasurement.h"
#include "Fundex/Font/FontStringForm.h"

#include "ui/controls/TextField.h"
#include "ui/testing/Scene.h"
#include "ui/window/Window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace zentact;

namespace {

void write(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

double width(const QString& text) {
  return attributed::measuredSize(text, fonts::systemFont(fonts::systemFontSize())).width();
}

class Owner : public ui::InterfaceOwner {
public:
  void awakeFromInterfaceAfterLocalization(const QString& name) override { awoken << name; }
  QStringList awoken;
};

class InterfaceLocalization : public ::testing::Test {
protected:
  InterfaceLocalization() {
    QDir dir(folder.path());
    dir.mkpath(QStringLiteral("de.lproj"));
    dir.mkpath(QStringLiteral("en.lproj"));
    write(dir.filePath(QStringLiteral("en.lproj/Prefs.strings")),
          "\"label\" = \"Name\";\n\"window\" = \"Settings\";\n\"kept\" = \"Close\";\n");
    write(dir.filePath(QStringLiteral("de.lproj/Prefs.strings")),
          "\"label\" = \"Vollständiger Name\";\n\"window\" = \"Einstellungen\";\n"
          "\"kept\" = \"Schließen\";\n");
    write(dir.filePath(QStringLiteral("WindowResize.plist")),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
          "<key>Settings</key><string>{40, 20}</string></dict></plist>\n");
    setXibLocalizationBundleForTesting(basis::Bundle::fromPath(folder.path()));
    previousLanguage = qgetenv("LANGUAGE");
    qputenv("LANGUAGE", "de");
    ui::InterfaceRegistry::registerInterface(QStringLiteral("Prefs"), [this](ui::InterfaceOwner*) {
      ui::InterfaceObjects objects;
      root = std::make_shared<ui::View>(QRectF(0, 0, 400, 100));
      label = ui::TextField::labelWithString(QStringLiteral("Vollständiger Name"));
      label->setFrame(QRectF(10, 10, width(QStringLiteral("Name")), 19));
      root->addSubview(label);
      neighbour = std::make_shared<ui::View>(QRectF(label->frame().right() + 5, 12, 50, 15));
      root->addSubview(neighbour);
      tall = ui::TextField::labelWithString(QStringLiteral("Vollständiger Name"));
      tall->setFrame(QRectF(10, 50, 40, 20));
      root->addSubview(tall);
      window = std::make_shared<ui::Window>(QRectF(100, 100, 300, 200), ui::Window::kTitled);
      window->setTitle(QStringLiteral("Einstellungen"));
      objects.views.push_back(root);
      objects.windows.push_back(window);
      return objects;
    });
  }
  ~InterfaceLocalization() override {
    ui::InterfaceRegistry::unregisterInterface(QStringLiteral("Prefs"));
    qputenv("LANGUAGE", previousLanguage);
    setXibLocalizationBundleForTesting(std::nullopt);
  }
  ui::testing::Scene scene;
  QTemporaryDir folder;
  QByteArray previousLanguage;
  std::shared_ptr<ui::View> root;
  std::shared_ptr<ui::TextField> label;
  std::shared_ptr<ui::TextField> tall;
  std::shared_ptr<ui::View> neighbour;
  std::shared_ptr<ui::Window> window;
};

TEST_F(InterfaceLocalization, LabelsWidenNeighboursMoveWindowsGrowAndTheOwnerIsTold) {
  Owner owner;
  ASSERT_TRUE(ui::InterfaceRegistry::load(QStringLiteral("Prefs"), &owner));
  const double delta =
      std::ceil(width(QStringLiteral("Vollständiger Name")) - width(QStringLiteral("Name")));
  EXPECT_NEAR(label->frame().width(), width(QStringLiteral("Name")) + delta, 1e-9);
  EXPECT_DOUBLE_EQ(label->frame().left(), 10);
  EXPECT_NEAR(neighbour->frame().left(), width(QStringLiteral("Name")) + 10 + 5 + delta, 1e-9);
  EXPECT_DOUBLE_EQ(tall->frame().width(), 40); // 20 points high: left alone
  EXPECT_EQ(window->frame().size(), QSizeF(340, 220));
  EXPECT_EQ(owner.awoken, QStringList{QStringLiteral("Prefs")});
}

TEST_F(InterfaceLocalization, EnglishChangesNothingAndTellsNobody) {
  qputenv("LANGUAGE", "en");
  Owner owner;
  ASSERT_TRUE(ui::InterfaceRegistry::load(QStringLiteral("Prefs"), &owner));
  EXPECT_DOUBLE_EQ(label->frame().width(), width(QStringLiteral("Name")));
  EXPECT_EQ(window->frame().size(), QSizeF(300, 200));
  EXPECT_TRUE(owner.awoken.isEmpty());
  EXPECT_TRUE(InterfaceLocalizer::isSystemInterface(QStringLiteral("CopiesPagesPDE")));
}

TEST_F(InterfaceLocalization, ASquishedNeighbourShrinksInstead) {
  ui::View parent(QRectF(0, 0, 400, 100));
  auto sizable = std::make_shared<ui::View>(QRectF(100, 10, 80, 20));
  sizable->setAutoresizingMask(ui::View::kViewWidthSizable);
  parent.addSubview(sizable);
  InterfaceLocalizer::adjustViewsInRect(QRectF(90, 10, 2000, 20), parent, true, 30, false);
  EXPECT_EQ(sizable->frame(), QRectF(130, 10, 50, 20));
}

} // namespace
