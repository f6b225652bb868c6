#pragma once
// WeakCollection: an array of objects held without keeping them alive. Reading gives
// the objects that still exist, in order; boxes of destroyed objects stay in storage
// until the next write, full or in place (modify()).
//
// StructWrapper: one value in a box shared by reference (hold it in a shared_ptr), so
// several holders see each other's changes.
//
// Neither has a lock: one thread at a time. An object may be destroyed on another
// thread at any moment; a reading then no longer finds it, and an object found by a
// reading stays alive as long as the result holds it.

#include <memory>
#include <utility>
#include <vector>

namespace zentact {

template <class T>
class WeakCollection {
public:
  WeakCollection() = default;

  std::vector<std::shared_ptr<T>> wrappedValue() const {
    std::vector<std::shared_ptr<T>> live;
    live.reserve(storage_.size());
    for (const auto& box : storage_)
      if (auto object = box.lock()) live.push_back(std::move(object));
    return live;
  }

  // One box per object, in order; the same object given twice gets two boxes.
  void setWrappedValue(const std::vector<std::shared_ptr<T>>& objects) {
    std::vector<std::weak_ptr<T>> boxes(objects.begin(), objects.end());
    storage_ = std::move(boxes);
  }

  // Reads the live objects, lets `change` edit them, and writes them back, also when
  // `change` throws.
  template <class Change>
  void modify(Change&& change) {
    auto objects = wrappedValue();
    struct WriteBack {
      WeakCollection& collection;
      std::vector<std::shared_ptr<T>>& objects;
      ~WriteBack() { collection.setWrappedValue(objects); }
    } writeBack{*this, objects};
    change(objects);
  }

  // The number of boxes, empty ones included.
  size_t storageSize() const { return storage_.size(); }

private:
  std::vector<std::weak_ptr<T>> storage_;
};

template <class T>
class StructWrapper {
public:
  explicit StructWrapper(T value) : value(std::move(value)) {}
  T value;
};

} // namespace zentact
