#include "VantoCoreUI/Localization/XibLocalizable.h"

#include "ui/containers/Box.h"
#include "ui/containers/TabView.h"
#include "ui/controls/Control.h"
#include "ui/controls/TextField.h"
#include "ui/testing/Scene.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

class XibLocalizable : public ::testing::Test {
protected:
  XibLocalizable() {
    QDir(folder.path()).mkpath(QStringLiteral("en.lproj"));
    QFile strings(folder.path() + QStringLiteral("/en.lproj/Localizable.strings"));
    EXPECT_TRUE(strings.open(QIODevice::WriteOnly));
    strings.write("\"greeting\" = \"Hallo\";\n\"empty\" = \"\";\n");
    strings.close();
    setXibLocalizationBundleForTesting(basis::Bundle::fromPath(folder.path()));
  }
  ~XibLocalizable() override { setXibLocalizationBundleForTesting(std::nullopt); }
  ui::testing::Scene scene;
  QTemporaryDir folder;
};

TEST_F(XibLocalizable, TranslatedKeysReplaceTextAndMissingOnesLeaveIt) {
  ui::TextField field;
  field.setStringValue(QStringLiteral("From the file"));
  setXibLocKey(field, QStringLiteral("missing"));
  EXPECT_EQ(xibLocKey(field), QStringLiteral("From the file"));
  setXibLocKey(field, QStringLiteral("greeting"));
  EXPECT_EQ(xibLocKey(field), QStringLiteral("Hallo"));
  setXibLocKey(field, QStringLiteral("empty"));
  EXPECT_EQ(xibLocKey(field), QString());
  setXibLocPlaceholderKey(field, QStringLiteral("greeting"));
  EXPECT_EQ(xibLocPlaceholderKey(field), QStringLiteral("Hallo"));

  ui::Button button;
  setXibLocKey(button, QStringLiteral("greeting"));
  EXPECT_EQ(xibLocKey(button), QStringLiteral("Hallo")); // the text, not the key
  EXPECT_EQ(xibLocTooltipKey(button), std::nullopt);
  setXibLocTooltipKey(button, QStringLiteral("missing"));
  EXPECT_EQ(xibLocTooltipKey(button), std::nullopt);
  setXibLocTooltipKey(button, QStringLiteral("greeting"));
  EXPECT_EQ(xibLocTooltipKey(button), QStringLiteral("Hallo"));

  ui::ButtonCell cell;
  cell.setTitle(QStringLiteral("Old"));
  setXibLocPlaceholderKey(cell, QStringLiteral("greeting"));
  EXPECT_EQ(xibLocPlaceholderKey(cell), std::nullopt);
  setXibLocKey(cell, QStringLiteral("greeting"));
  EXPECT_EQ(cell.title(), QStringLiteral("Hallo"));

  ui::TabView tabs;
  setXibLocKey(tabs, QStringLiteral("greeting"));
  EXPECT_EQ(xibLocKey(tabs), QString());
  ui::Box box;
  setXibLocKey(box, QStringLiteral("greeting"));
  EXPECT_EQ(xibLocKey(box), QStringLiteral("Hallo"));
}

} // namespace
