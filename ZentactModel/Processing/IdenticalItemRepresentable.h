#pragma once
// What the identical-item processor asks of the items it folds (the rows of a data
// source) and of their containers. Items are reference objects compared by identity;
// an item links the copies found identical to it, held weakly.

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace zentact {

class ContainerRepresentable {
public:
  virtual ~ContainerRepresentable() = default;
  virtual QString containerPathUID() const = 0;
  virtual bool isEnabled() const = 0;
};

class IdenticalItemRepresentable {
public:
  virtual ~IdenticalItemRepresentable() = default;
  virtual QString identicalItemUID() const = 0;
  virtual QString identicalContainerPathUID() const = 0;
  virtual std::shared_ptr<ContainerRepresentable> identicalItemContainer() const = 0;
  // Equal for every copy that may be identical; items with different values are never
  // compared.
  virtual std::int64_t identicalHashValue() const = 0;
  // Asked of the later item about the earlier one.
  virtual bool isIdenticalTo(const std::shared_ptr<IdenticalItemRepresentable>& other) const = 0;
  // Items with different keys are never identical; none is "no key".
  virtual std::optional<QString> identicalItemGroupingKey() const { return std::nullopt; }
  virtual bool isExcludedAsIdentical() const = 0;
  virtual void setIsExcludedAsIdentical(bool excluded) = 0;
  // The linked copies that are still alive, in no particular order.
  virtual QList<std::shared_ptr<IdenticalItemRepresentable>> identicalItemObjects() const = 0;
  virtual bool addIdenticalItem(const std::shared_ptr<IdenticalItemRepresentable>& item) = 0;
  virtual void clearIdenticalItems() = 0;
  virtual bool hasIdenticalItems() const = 0;
};

} // namespace zentact
