#include "secrets/Keychain.h"

// Qt's "signals" keyword macro would rewrite a field name in the GLib headers.
#undef signals
#include <libsecret/secret.h>

namespace secrets {

namespace {

// One schema for every item of the system; "keychain" keeps the application-group items
// apart from the application's own.
const SecretSchema* schema() {
  static const SecretSchema s = {"com.ostrel.zentact.GenericPassword",
                                 SECRET_SCHEMA_NONE,
                                 {
                                     {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {"keychain", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                 },
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

Status statusOf(GError* error) {
  if (!error) return Status::success;
  Status status = Status::ioError;
  if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
    status = Status::interactionNotAllowed;
  g_error_free(error);
  return status;
}

class SecretServiceKeychain final : public Keychain {
public:
  explicit SecretServiceKeychain(KeychainKind kind)
      : keychain_(kind == KeychainKind::applicationGroup ? "group" : "application") {}

  ReadResult read(const QString& service, const QString& account) const override {
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "service",
                                                            s.constData(), "account", a.constData(),
                                                            "keychain", keychain_, nullptr);
    if (error) return {std::nullopt, statusOf(error)};
    if (!value) return {std::nullopt, Status::itemNotFound};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    QByteArray result(bytes, static_cast<qsizetype>(length));
    secret_value_unref(value);
    return {result, Status::success};
  }

  Status write(const QString& service, const QString& account, const QByteArray& value) override {
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    const QByteArray label = "Zentact: " + s + " (" + a + ")";
    SecretValue* secret =
        secret_value_new(value.constData(), value.size(), "application/octet-stream");
    GError* error = nullptr;
    secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                      secret, nullptr, &error, "service", s.constData(), "account",
                                      a.constData(), "keychain", keychain_, nullptr);
    secret_value_unref(secret);
    return statusOf(error);
  }

  Status remove(const QString& service, const QString& account) override {
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    GError* error = nullptr;
    const gboolean removed =
        secret_password_clear_sync(schema(), nullptr, &error, "service", s.constData(), "account",
                                   a.constData(), "keychain", keychain_, nullptr);
    if (error) return statusOf(error);
    return removed ? Status::success : Status::itemNotFound;
  }

  QList<ItemIdentity> items() const override {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("keychain"), const_cast<char*>(keychain_));
    GError* error = nullptr;
    GList* found =
        secret_password_searchv_sync(schema(), attributes, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    QList<ItemIdentity> list;
    if (error) {
      g_error_free(error);
      return list;
    }
    for (GList* it = found; it; it = it->next) {
      GHashTable* itemAttributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(it->data));
      const auto text = [&](const char* key) {
        return QString::fromUtf8(
            static_cast<const char*>(g_hash_table_lookup(itemAttributes, key)));
      };
      list.append({text("service"), text("account")});
      g_hash_table_unref(itemAttributes);
    }
    g_list_free_full(found, g_object_unref);
    return list;
  }

private:
  const char* keychain_;
};

} // namespace

std::shared_ptr<Keychain> makeSecretServiceKeychain(KeychainKind kind) {
  return std::make_shared<SecretServiceKeychain>(kind);
}

} // namespace secrets
