#include "secrets/Keychain.h"

#include <QMap>

#include <mutex>

namespace secrets {

struct MemoryKeychain::State {
  mutable std::mutex lock;
  QMap<std::pair<QString, QString>, QByteArray> items;
  Status failure = Status::success;
};

MemoryKeychain::MemoryKeychain() : state_(std::make_unique<State>()) {}
MemoryKeychain::~MemoryKeychain() = default;

ReadResult MemoryKeychain::read(const QString& service, const QString& account) const {
  std::lock_guard guard(state_->lock);
  if (state_->failure != Status::success) return {std::nullopt, state_->failure};
  const auto it = state_->items.constFind({service, account});
  if (it == state_->items.cend()) return {std::nullopt, Status::itemNotFound};
  return {it.value(), Status::success};
}

Status MemoryKeychain::write(const QString& service, const QString& account,
                             const QByteArray& value) {
  std::lock_guard guard(state_->lock);
  if (state_->failure != Status::success) return state_->failure;
  state_->items.insert({service, account}, value);
  return Status::success;
}

Status MemoryKeychain::remove(const QString& service, const QString& account) {
  std::lock_guard guard(state_->lock);
  if (state_->failure != Status::success) return state_->failure;
  return state_->items.remove({service, account}) ? Status::success : Status::itemNotFound;
}

QList<ItemIdentity> MemoryKeychain::items() const {
  std::lock_guard guard(state_->lock);
  QList<ItemIdentity> list;
  for (auto it = state_->items.cbegin(); it != state_->items.cend(); ++it)
    list.append({it.key().first, it.key().second});
  return list;
}

void MemoryKeychain::failWith(Status status) {
  std::lock_guard guard(state_->lock);
  state_->failure = status;
}

namespace {
std::mutex g_installedLock;
KeychainPair g_installed;
} // namespace

KeychainPair installedKeychains() {
  std::lock_guard guard(g_installedLock);
  if (!g_installed.group)
    g_installed.group = makeSecretServiceKeychain(KeychainKind::applicationGroup);
  if (!g_installed.application)
    g_installed.application = makeSecretServiceKeychain(KeychainKind::application);
  return g_installed;
}

void installKeychains(KeychainPair pair) {
  std::lock_guard guard(g_installedLock);
  g_installed = std::move(pair);
}

} // namespace secrets
