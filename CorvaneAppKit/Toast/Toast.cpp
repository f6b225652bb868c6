#include "CorvaneAppKit/Toast/Toast.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QHash>
#include <QVariantMap>

namespace zentact {

namespace {

// The service's id of the last notification of each title, for replacing it.
QHash<QString, uint>& shownIds() {
  static QHash<QString, uint> ids;
  return ids;
}

} // namespace

void Toast::LocalNotification::show() const {
  QDBusInterface service(QStringLiteral("org.freedesktop.Notifications"),
                         QStringLiteral("/org/freedesktop/Notifications"),
                         QStringLiteral("org.freedesktop.Notifications"),
                         QDBusConnection::sessionBus());
  if (!service.isValid()) return;
  // A notification service answers at once; a hung one must not stall the interface.
  service.setTimeout(2000);
  QVariantMap hints;
  if (withSound)
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
  else
    hints.insert(QStringLiteral("suppress-sound"), true);
  QString application = QCoreApplication::applicationName();
  if (application.isEmpty()) application = QStringLiteral("Zentact");
  const QDBusReply<uint> reply =
      service.call(QStringLiteral("Notify"), application, shownIds().value(title, 0u), QString(),
                   title, content, QStringList(), hints, -1);
  if (reply.isValid()) shownIds().insert(title, reply.value());
}

} // namespace zentact
