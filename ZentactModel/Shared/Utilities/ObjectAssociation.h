#pragma once
// ObjectAssociation<T>: a typed value attached to any shared object that has no field
// for it. The association itself is the key: two associations keep separate values on
// one object. Values attach by policy: retain keeps the value alive, copy attaches a copy
// made at the time of writing, assign keeps only a weak reference (the value reads as
// none once its owners let it go). The atomic and non-atomic policies behave alike: a
// lock guards the table.
//
// An attachment lasts as long as the object: once the object is gone its values are
// dropped (and never seen by a new object at the same address).
//
// Threads: any thread. The value itself is shared, not guarded.

#include <QHash>

#include <any>
#include <memory>
#include <mutex>

namespace zentact {

namespace detail {
class AssociationTable {
public:
  static AssociationTable& shared();
  std::any read(const std::shared_ptr<const void>& object, const void* key);
  // An empty value removes the attachment.
  void write(const std::shared_ptr<const void>& object, const void* key, std::any value);

private:
  struct Entry {
    std::weak_ptr<const void> object;
    QHash<const void*, std::any> values;
  };
  void purgeLocked();
  std::mutex mutex_;
  QHash<const void*, Entry> entries_;
  int writesSincePurge_ = 0;
};
} // namespace detail

enum class AssociationPolicy { assign, retainNonatomic, copyNonatomic, retain, copy };

template <class T>
class ObjectAssociation {
public:
  explicit ObjectAssociation(AssociationPolicy policy = AssociationPolicy::retainNonatomic)
      : policy_(policy) {}
  ObjectAssociation(const ObjectAssociation&) = delete;
  ObjectAssociation& operator=(const ObjectAssociation&) = delete;

  AssociationPolicy policy() const { return policy_; }

  std::shared_ptr<T> get(const std::shared_ptr<const void>& object) const {
    const std::any stored = detail::AssociationTable::shared().read(object, this);
    if (const auto* strong = std::any_cast<std::shared_ptr<T>>(&stored)) return *strong;
    if (const auto* weak = std::any_cast<std::weak_ptr<T>>(&stored)) return weak->lock();
    return nullptr;
  }

  // nullptr removes the attachment.
  void set(const std::shared_ptr<const void>& object, std::shared_ptr<T> value) const {
    std::any stored;
    if (value) {
      switch (policy_) {
        case AssociationPolicy::assign:
          stored = std::weak_ptr<T>(value);
          break;
        case AssociationPolicy::copy:
        case AssociationPolicy::copyNonatomic:
          stored = std::make_shared<T>(*value);
          break;
        default:
          stored = std::move(value);
      }
    }
    detail::AssociationTable::shared().write(object, this, std::move(stored));
  }

private:
  AssociationPolicy policy_;
};

} // namespace zentact
