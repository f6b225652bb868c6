// The accessibility bridge seen from outside: under a virtual X display with its own
// session bus and accessibility bus, a Python AT-SPI client finds a proxy view by role
// and name and presses it, and sees the focus on the text field that has it. The outer test starts this program again in that setting.
#include "ui/accessibility/Accessibility.h"
#include "ui/controls/TextField.h"
#include "ui/view/View.h"
#include "ui/window/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

const char* const kInnerFlag = "ZENTACT_ATSPI_SMOKE";

const char* const kClient = R"(
import sys, time, pyatspi
def find(node, role, name, depth=0):
    if node is None or depth > 30: return None
    if node.getRoleName() == role and node.name == name: return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), role, name, depth + 1)
        if found: return found
    return None
for attempt in range(100):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None: continue
        button = find(app, "push button", "Add Contact")
        field = find(app, "text", "First name")
        if button and field:
            if not field.getState().contains(pyatspi.STATE_FOCUSED):
                print("the field that has the focus is not focused")
                sys.exit(2)
            button.queryAction().doAction(0)
            print("pressed")
            sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
)";

class ProxyView : public ui::View, public ui::Accessible {
public:
  using View::View;
  int presses = 0;
  QString accessibilityRole() const override { return QLatin1String(ui::kAccessibilityButtonRole); }
  QString accessibilityLabel() const override { return QStringLiteral("Add Contact"); }
  bool isAccessibilityElement() const override { return true; }
  bool accessibilityPerformPress() override {
    ++presses;
    return true;
  }
};

TEST(AccessibilityAtspi, AClientFindsTheButtonAndPressesIt) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
  if (xvfb.isEmpty() || dbus.isEmpty() ||
      !std::filesystem::exists("/usr/libexec/at-spi-bus-launcher"))
    GTEST_SKIP() << "xvfb-run, dbus-run-session or at-spi2-core is not installed";
  QProcess inner;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kInnerFlag), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  inner.setProcessEnvironment(env);
  inner.setProcessChannelMode(QProcess::MergedChannels);
  inner.start(xvfb, {QStringLiteral("-a"), dbus, QStringLiteral("--"),
                     QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe")),
                     QStringLiteral("--gtest_filter=AccessibilityAtspi.Inner")});
  ASSERT_TRUE(inner.waitForFinished(120000));
  const QByteArray output = inner.readAll();
  EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(AccessibilityAtspi, Inner) {
  if (!std::getenv(kInnerFlag)) GTEST_SKIP() << "run by AClientFindsTheButtonAndPressesIt";
  ASSERT_EQ(QCoreApplication::instance(), nullptr) << "runs in a program of its own";
  QProcess bus;
  bus.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
            {QStringLiteral("--launch-immediately")});
  ASSERT_TRUE(bus.waitForStarted());
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  ui::installAccessibilityBridge();
  ui::Window window(QRectF(0, 0, 300, 200), ui::Window::kTitled);
  auto proxy = std::make_shared<ProxyView>(QRectF(10, 10, 100, 24));
  window.contentView()->addSubview(proxy);
  // A field that has the focus: the client sees its focused state.
  auto field = std::make_shared<ui::TextField>(QRectF(10, 50, 200, 22));
  field->setPlaceholderString(QStringLiteral("First name"));
  window.contentView()->addSubview(field);
  window.makeKeyAndOrderFront();
  window.makeFirstResponder(field.get());

  QTemporaryFile script;
  ASSERT_TRUE(script.open());
  script.write(kClient);
  script.flush();
  QProcess client;
  client.setProcessChannelMode(QProcess::MergedChannels);
  client.start(QStringLiteral("/usr/bin/python3"), {script.fileName()});
  QElapsedTimer timer;
  timer.start();
  // The application keeps answering the bus while the client looks for the button.
  while (client.state() != QProcess::NotRunning && timer.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(client.exitCode(), 0) << client.readAll().toStdString();
  EXPECT_EQ(proxy->presses, 1);
  bus.kill();
  bus.waitForFinished();
}

} // namespace
