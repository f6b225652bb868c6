#pragma once
// The remote defaults providers: the small interface through which UbiquitousController
// reaches the iCloud key-value store, its four implementations, and the resolver that
// makes the real store once per process on a queue of its own.
//
//   CloudKeyValueStoreProvider          the real store (basis::UbiquitousKeyValueStore,
//                                        the file-backed cloud stand-in)
//   DeferredUbiquitousDefaultsProviding  what every controller starts with: forwards to a
//                                        provider attached later, until then to the no-op
//   NoopUbiquitousDefaultsProviding      empty; ignores writes
//   MockUbiquitousDefaultsProviding      in memory, for tests: records the keys written
//                                        and announces each write as an external change
//
// A provider announces changes from other machines by posting
// basis::UbiquitousKeyValueStore::kDidChangeExternallyNotification on the default
// notification center with notificationSender() as sender.
//
// Threads: every provider may be called from any thread; the deferred provider's lock
// guards only attaching and reading the attached provider (the forwarded call runs
// unlocked), the mock's lock guards its map and its record.

#include "basis/defaults/UbiquitousKeyValueStore.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/values/Value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zentact {

class UbiquitousDefaultsProviding {
public:
  virtual ~UbiquitousDefaultsProviding() = default;

  // The provider's whole content.
  virtual basis::Value::Dictionary dictionaryRepresentation() const = 0;
  // True only for the real iCloud store.
  virtual bool isRealCloudStore() const { return false; }
  // Null when absent.
  virtual basis::Value object(const QString& key) const = 0;
  // A null value removes the key.
  virtual void set(const basis::Value& value, const QString& key) = 0;
  virtual void removeObject(const QString& key) = 0;
  virtual bool synchronize() = 0;
  // The sender of its did-change-externally notifications.
  virtual const void* notificationSender() const { return this; }
};

using UbiquitousDefaultsProvider = std::shared_ptr<UbiquitousDefaultsProviding>;

// The real store: the process's basis::UbiquitousKeyValueStore.
class CloudKeyValueStoreProvider final : public UbiquitousDefaultsProviding {
public:
  explicit CloudKeyValueStoreProvider(std::shared_ptr<basis::UbiquitousKeyValueStore> store);
  basis::Value::Dictionary dictionaryRepresentation() const override;
  bool isRealCloudStore() const override { return true; }
  basis::Value object(const QString& key) const override;
  void set(const basis::Value& value, const QString& key) override;
  void removeObject(const QString& key) override;
  bool synchronize() override;
  const void* notificationSender() const override { return store_.get(); }

private:
  const std::shared_ptr<basis::UbiquitousKeyValueStore> store_;
};

class NoopUbiquitousDefaultsProviding final : public UbiquitousDefaultsProviding {
public:
  // The one shared instance, made on first use.
  static const std::shared_ptr<NoopUbiquitousDefaultsProviding>& defaultProvider();
  basis::Value::Dictionary dictionaryRepresentation() const override { return {}; }
  basis::Value object(const QString&) const override { return {}; }
  void set(const basis::Value&, const QString&) override {}
  void removeObject(const QString&) override {}
  bool synchronize() override { return false; }
};

class DeferredUbiquitousDefaultsProviding final : public UbiquitousDefaultsProviding {
public:
  // True when `provider` became the attached provider; false (keeping the first) when
  // one was attached already.
  bool attach(UbiquitousDefaultsProvider provider);
  // The attached provider; nullptr before attach().
  UbiquitousDefaultsProvider attachedProvider() const;

  basis::Value::Dictionary dictionaryRepresentation() const override {
    return currentProvider()->dictionaryRepresentation();
  }
  bool isRealCloudStore() const override { return currentProvider()->isRealCloudStore(); }
  basis::Value object(const QString& key) const override { return currentProvider()->object(key); }
  void set(const basis::Value& value, const QString& key) override {
    currentProvider()->set(value, key);
  }
  void removeObject(const QString& key) override { currentProvider()->removeObject(key); }
  bool synchronize() override { return currentProvider()->synchronize(); }

private:
  // The attached provider, else the no-op one; read under the lock, called outside it.
  UbiquitousDefaultsProvider currentProvider() const;

  mutable std::mutex lock_;
  UbiquitousDefaultsProvider lockedAttachedProvider_;
};

class MockUbiquitousDefaultsProviding final : public UbiquitousDefaultsProviding {
public:
  basis::Value::Dictionary dictionaryRepresentation() const override;
  basis::Value object(const QString& key) const override;
  // Stores (null removes), records the key and announces it, on the calling thread.
  void set(const basis::Value& value, const QString& key) override;
  void removeObject(const QString& key) override;
  bool synchronize() override { return true; }

  // The keys written so far, in order, repeats included.
  QStringList recordedWriteKeys() const;

private:
  // Posts the did-change-externally notification for one key (reason: server change).
  void notifyChange(const QString& key);

  mutable std::mutex lock_;
  basis::Value::Dictionary values_;
  QStringList lockedRecordedWriteKeys_;
};

// Makes the real store once, on its own serial queue, and hands it to every caller.
// Threads: resolve() from any thread; the factory and every completion run on
// resolutionQueue, never under the lock.
// Ownership: made with std::make_shared; a pending resolution holds the resolver.
class UbiquitousDefaultsResolver : public std::enable_shared_from_this<UbiquitousDefaultsResolver> {
public:
  using Completion = std::function<void(const UbiquitousDefaultsProvider&)>;

  UbiquitousDefaultsResolver(const QString& queueLabel,
                             std::function<UbiquitousDefaultsProvider()> storeFactory);

  // The process's resolver ("com.ostrel.ubiquitous-defaults-resolver"), whose factory
  // gives the real store.
  static const std::shared_ptr<UbiquitousDefaultsResolver>& shared();

  // Returns at once; the completion runs later on the resolution queue with the store.
  // The factory runs once, on the first call; completions waiting for it run in call
  // order.
  void resolve(Completion completion);

private:
  void finishResolution(const UbiquitousDefaultsProvider& provider);

  const basis::DispatchQueue resolutionQueue_;
  const std::function<UbiquitousDefaultsProvider()> storeFactory_;
  std::mutex lock_;
  bool didStartResolution_ = false;
  UbiquitousDefaultsProvider resolvedStore_;
  std::vector<Completion> pendingCompletions_;
};

} // namespace zentact
