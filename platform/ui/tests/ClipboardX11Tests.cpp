// The general pasteboard against a real X11 clipboard: another program (xclip) copies
// plain text and RTF, the application pastes them, copies its own back, and xclip
// reads them. The outer test starts this test program again under xvfb-run with the
// xcb platform; the inner test does the work there.

#include "ui/pasteboard/Pasteboard.h"
#include "ui/pasteboard/RichText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

const char* const kInnerFlag = "ZENTACT_X11_CLIPBOARD_SMOKE";

// Runs a program to its end while the event loop keeps serving the clipboard.
struct ProgramRun {
  int exitCode = -1;
  QByteArray out;
};
ProgramRun runProgram(const QStringList& command, const QByteArray& input = {}) {
  QProcess process;
  // xclip leaves a child behind that owns the selection; it must not hold our pipes.
  process.setStandardOutputFile(input.isNull() ? QString() : QProcess::nullDevice());
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  process.start(command.front(), command.mid(1));
  if (!input.isNull()) {
    process.write(input);
    process.closeWriteChannel();
  }
  if (process.state() != QProcess::NotRunning) loop.exec();
  ProgramRun result;
  result.exitCode = process.state() == QProcess::NotRunning ? process.exitCode() : -1;
  if (input.isNull()) result.out = process.readAllStandardOutput();
  return result;
}

// Waits, serving events, until the condition holds (or five seconds passed).
bool waitFor(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

TEST(ClipboardX11, PlainTextAndRtfBothWaysUnderXvfb) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
  if (xvfb.isEmpty() || xclip.isEmpty()) GTEST_SKIP() << "xvfb-run or xclip is not installed";
  QProcess inner;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kInnerFlag), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  inner.setProcessEnvironment(env);
  inner.setProcessChannelMode(QProcess::MergedChannels);
  inner.start(xvfb, {QStringLiteral("-a"),
                     QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe")),
                     QStringLiteral("--gtest_filter=ClipboardX11.Inner")});
  ASSERT_TRUE(inner.waitForFinished(120000));
  const QByteArray output = inner.readAll();
  EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(ClipboardX11, Inner) {
  if (!std::getenv(kInnerFlag)) GTEST_SKIP() << "run by PlainTextAndRtfBothWaysUnderXvfb";
  ASSERT_EQ(QCoreApplication::instance(), nullptr) << "runs in a program of its own";
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  ui::Pasteboard& general = ui::Pasteboard::general();

  // Another program copies plain text; the application pastes it.
  const QString plain = QStringLiteral("Ada Lovelace · Grüße ✓");
  ASSERT_EQ(runProgram({QStringLiteral("xclip"), QStringLiteral("-selection"),
                        QStringLiteral("clipboard")},
                       plain.toUtf8())
                .exitCode,
            0);
  EXPECT_TRUE(waitFor([&] { return general.stringForType(ui::kPasteboardTypeString) == plain; }))
      << general.stringForType(ui::kPasteboardTypeString).value_or("(none)").toStdString();

  // And RTF.
  const QByteArray rtfIn = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 Hello {\\b bold} caf\\'e9}";
  ASSERT_EQ(
      runProgram({QStringLiteral("xclip"), QStringLiteral("-selection"),
                  QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("text/rtf")},
                 rtfIn)
          .exitCode,
      0);
  EXPECT_TRUE(waitFor([&] { return general.dataForType(ui::kPasteboardTypeRTF) == rtfIn; }));
  const auto pasted =
      ui::attributedStringFromRtf(general.dataForType(ui::kPasteboardTypeRTF).value_or(""));
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->string(), QStringLiteral("Hello bold café"));

  // The application copies both back; xclip reads them. X takes a new selection owner
  // only with a timestamp later than the last owner's, and Qt's is that of the last
  // event it saw: a user's copy follows a key press, here a window's title change.
  QWidget window;
  window.show();
  for (int i = 0; i < 3; ++i) {
    window.setWindowTitle(QStringLiteral("copy %1").arg(i));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  general.clearContents();
  const QString mine = QStringLiteral("copied back ✓");
  general.setString(mine, ui::kPasteboardTypeString);
  general.setData(ui::rtfFromAttributedString(*pasted), ui::kPasteboardTypeRTF);
  // The X server hands the selection over after a round trip: read until it has.
  const QStringList readText = {QStringLiteral("xclip"), QStringLiteral("-selection"),
                                QStringLiteral("clipboard"), QStringLiteral("-o")};
  QByteArray text;
  EXPECT_TRUE(waitFor([&] {
    text = runProgram(readText).out;
    return QString::fromUtf8(text) == mine;
  })) << text.toStdString();
  QByteArray rtf;
  std::optional<basis::AttributedString> readBack;
  EXPECT_TRUE(waitFor([&] {
    rtf = runProgram(readText + QStringList{QStringLiteral("-t"), QStringLiteral("text/rtf")}).out;
    readBack = ui::attributedStringFromRtf(rtf);
    return readBack.has_value();
  })) << rtf.toStdString();
  ASSERT_TRUE(readBack);
  EXPECT_EQ(readBack->string(), QStringLiteral("Hello bold café"));
}

} // namespace
