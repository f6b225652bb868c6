#include "SessionBus.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QByteArray>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace os {

namespace {

constexpr const char* kInterface = "com.ostrel.DistributedNotification";
constexpr const char* kMember = "Notification";
constexpr const char* kPath = "/com/ostrel/DistributedNotification";

QString takeError(GError* error) {
  const QString text = error ? QString::fromUtf8(error->message) : QString();
  if (error) g_error_free(error);
  return text;
}

// One observation: the handler runs under the lock, so that ending it waits for a call
// under way (and, the lock being recursive, may happen inside the call).
struct Observer {
  std::recursive_mutex mutex;
  bool active = true;
  SessionBus::Handler handler;
};

void onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
              GVariant* parameters, gpointer data) {
  auto* observer = static_cast<std::shared_ptr<Observer>*>(data)->get();
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{ss})"))) return;
  const gchar* name = nullptr;
  GVariantIter* iter = nullptr;
  g_variant_get(parameters, "(&sa{ss})", &name, &iter);
  SessionBus::Info info;
  const gchar* key = nullptr;
  const gchar* value = nullptr;
  while (g_variant_iter_next(iter, "{&s&s}", &key, &value))
    info.insert(QString::fromUtf8(key), QString::fromUtf8(value));
  g_variant_iter_free(iter);
  std::lock_guard lock(observer->mutex);
  if (observer->active) observer->handler(QString::fromUtf8(name), info);
}

void freeObserver(gpointer data) {
  delete static_cast<std::shared_ptr<Observer>*>(data);
}

} // namespace

struct SessionBus::Impl {
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  GDBusConnection* connection = nullptr;
  std::thread thread;

  Impl() {
    thread = std::thread([this] {
      g_main_context_push_thread_default(context);
      g_main_loop_run(loop);
      g_main_context_pop_thread_default(context);
    });
  }
  ~Impl() {
    if (connection) {
      g_dbus_connection_flush_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_main_loop_quit(loop);
    thread.join();
    // Subscriptions ended above leave their clean-up to the context.
    while (g_main_context_iteration(context, FALSE)) {}
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  // Runs the call on the bus thread and waits for it (signal subscriptions deliver in the
  // context of the thread that made them).
  void onBusThread(const std::function<void()>& call) {
    if (g_main_context_is_owner(context)) return call();
    struct Wait {
      const std::function<void()>* call;
      std::mutex mutex;
      std::condition_variable done;
      bool finished = false;
    } wait{&call, {}, {}, false};
    g_main_context_invoke(
        context,
        [](gpointer data) -> gboolean {
          auto* w = static_cast<Wait*>(data);
          (*w->call)();
          std::lock_guard lock(w->mutex);
          w->finished = true;
          w->done.notify_all();
          return G_SOURCE_REMOVE;
        },
        &wait);
    std::unique_lock lock(wait.mutex);
    wait.done.wait(lock, [&] { return wait.finished; });
  }
};

SessionBus::SessionBus(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SessionBus::~SessionBus() = default;

std::unique_ptr<SessionBus> SessionBus::made(std::unique_ptr<Impl> impl, const QString& reason,
                                             QString* error) {
  if (!impl->connection) {
    if (error) *error = reason;
    return nullptr;
  }
  g_dbus_connection_set_exit_on_close(impl->connection, FALSE);
  return std::unique_ptr<SessionBus>(new SessionBus(std::move(impl)));
}

std::unique_ptr<SessionBus> SessionBus::connectToSessionBus(QString* error) {
  auto impl = std::make_unique<Impl>();
  GError* failure = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
  if (address) {
    // A connection of its own, so that closing it never touches the process's shared one.
    impl->connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &failure);
    g_free(address);
  }
  const QString reason = takeError(failure);
  return made(std::move(impl), reason, error);
}

std::unique_ptr<SessionBus> SessionBus::connectOverSocket(int fd, bool server, QString* error) {
  GError* failure = nullptr;
  GSocket* socket = g_socket_new_from_fd(fd, &failure);
  if (!socket) {
    const QString reason = takeError(failure);
    if (error) *error = reason;
    return nullptr;
  }
  GSocketConnection* stream = g_socket_connection_factory_create_connection(socket);
  g_object_unref(socket);
  auto impl = std::make_unique<Impl>();
  gchar* guid = server ? g_dbus_generate_guid() : nullptr;
  const auto flags = server ? static_cast<GDBusConnectionFlags>(
                                  G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_SERVER |
                                  G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_ALLOW_ANONYMOUS)
                            : G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT;
  impl->connection =
      g_dbus_connection_new_sync(G_IO_STREAM(stream), guid, flags, nullptr, nullptr, &failure);
  g_free(guid);
  g_object_unref(stream);
  const QString reason = takeError(failure);
  return made(std::move(impl), reason, error);
}

bool SessionBus::post(const QString& name, const Info& info) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
  for (auto it = info.begin(); it != info.end(); ++it)
    g_variant_builder_add(&builder, "{ss}", it.key().toUtf8().constData(),
                          it.value().toUtf8().constData());
  GError* failure = nullptr;
  const bool sent = g_dbus_connection_emit_signal(
      impl_->connection, nullptr, kPath, kInterface, kMember,
      g_variant_new("(sa{ss})", name.toUtf8().constData(), &builder), &failure);
  takeError(failure);
  return sent;
}

basis::ObservationToken SessionBus::observe(const QString& name, Handler handler) {
  auto observer = std::make_shared<Observer>();
  observer->handler = std::move(handler);
  guint id = 0;
  const QByteArray arg0 = name.toUtf8();
  impl_->onBusThread([&] {
    id = g_dbus_connection_signal_subscribe(impl_->connection, nullptr, kInterface, kMember,
                                            nullptr, name.isEmpty() ? nullptr : arg0.constData(),
                                            G_DBUS_SIGNAL_FLAGS_NONE, onSignal,
                                            new std::shared_ptr<Observer>(observer), freeObserver);
  });
  // The connection is held by the token, so that ending an observation after the bus is
  // gone stays safe.
  GDBusConnection* connection = G_DBUS_CONNECTION(g_object_ref(impl_->connection));
  return basis::ObservationToken([observer, connection, id] {
    {
      std::lock_guard lock(observer->mutex);
      observer->active = false;
    }
    g_dbus_connection_signal_unsubscribe(connection, id);
    g_object_unref(connection);
  });
}

bool SessionBus::nameHasOwner(const QString& busName) {
  if (!g_dbus_connection_get_unique_name(impl_->connection)) return false;
  GError* failure = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      impl_->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", busName.toUtf8().constData()), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &failure);
  takeError(failure);
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

} // namespace os
