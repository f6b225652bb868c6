// Run on a private session bus with python-dbusmock's notification daemon (see the
// kit's CMakeLists.txt): toasts reach the freedesktop notification service, and a
// repeated title replaces its notification.

#include "CorvaneAppKit/Toast/Toast.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace zentact;

namespace {

struct NotifyCall {
  uint replacesId = 0;
  QString summary;
  QString body;
  QVariantMap hints;
};

// The Notify calls the mock daemon recorded, oldest first.
std::vector<NotifyCall> recordedCalls() {
  QDBusInterface mock(QStringLiteral("org.freedesktop.Notifications"),
                      QStringLiteral("/org/freedesktop/Notifications"),
                      QStringLiteral("org.freedesktop.DBus.Mock"), QDBusConnection::sessionBus());
  const QDBusMessage reply = mock.call(QStringLiteral("GetCalls"));
  std::vector<NotifyCall> calls;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return calls;
  const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    qulonglong time = 0;
    QString method;
    QVariantList args;
    list.beginStructure();
    list >> time >> method;
    list.beginArray();
    while (!list.atEnd()) {
      QDBusVariant value;
      list >> value;
      args << value.variant();
    }
    list.endArray();
    list.endStructure();
    if (method != QLatin1String("Notify") || args.size() < 8) continue;
    NotifyCall call;
    call.replacesId = args[1].toUInt();
    call.summary = args[3].toString();
    call.body = args[4].toString();
    call.hints = qdbus_cast<QVariantMap>(args[6]);
    calls.push_back(call);
  }
  list.endArray();
  return calls;
}

class ToastOverDBus : public ::testing::Test {
protected:
  void SetUp() override {
    if (!QDBusConnection::sessionBus().isConnected())
      FAIL() << "no session bus: run through ctest, which starts dbus-run-session and the "
                "mock notification daemon";
    // The daemon starts beside the test; give it a moment to own its name.
    for (int i = 0; i < 100; ++i) {
      if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
              QStringLiteral("org.freedesktop.Notifications")))
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    FAIL() << "the mock notification daemon did not start (python3-dbusmock)";
  }
};

TEST_F(ToastOverDBus, ARepeatedTitleReplacesItsNotificationAndSoundIsOptIn) {
  Toast::LocalNotification(QStringLiteral("Sync"), QStringLiteral("first")).show();
  Toast::LocalNotification(QStringLiteral("Sync"), QStringLiteral("second"), true).show();
  Toast::LocalNotification(QStringLiteral("Other"), QStringLiteral("third")).show();
  const auto calls = recordedCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].summary, QStringLiteral("Sync"));
  EXPECT_EQ(calls[0].replacesId, 0u);
  EXPECT_TRUE(calls[0].hints.value(QStringLiteral("suppress-sound")).toBool());
  EXPECT_EQ(calls[1].body, QStringLiteral("second"));
  EXPECT_NE(calls[1].replacesId, 0u); // the first one's id
  EXPECT_TRUE(calls[1].hints.contains(QStringLiteral("sound-name")));
  EXPECT_EQ(calls[2].replacesId, 0u);
}

} // namespace
