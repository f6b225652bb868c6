#pragma once
// Registering and making cells by their class: a cell class is reused under its own
// name (its reuseIdentifier), so callers pass the class instead of writing identifiers.
// And the collection item under the mouse pointer, with where inside it the pointer is,
// for drags over a collection view.
//
// There are no interface files here, so every cell class registers by class (made with
// its plain constructor). Making a cell that was not registered, or that comes back of
// another class, is a programming error that stops the program. Main thread only.

#include "ui/tables/CollectionView.h"
#include "ui/tables/TableView.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <typeinfo>

namespace zentact {

namespace detail {
// The unqualified name of a C++ type ("CQTagCell" for zentact::CQTagCell).
QString unqualifiedTypeName(const std::type_info& type);
[[noreturn]] void failedToDequeue(const QString& identifier, const QString& typeName);
[[noreturn]] void failedToDequeueSupplementaryView(const QString& identifier,
                                                   const QString& typeName);
} // namespace detail

// A class's reuse identifier: its own reuseIdentifier() when it declares one, else its
// unqualified name.
template <typename T>
QString reuseIdentifier() {
  if constexpr (requires { T::reuseIdentifier(); })
    return T::reuseIdentifier();
  else
    return detail::unqualifiedTypeName(typeid(T));
}

template <typename Item>
void registerCellType(ui::CollectionView& collection) {
  collection.registerItemFactory(reuseIdentifier<Item>(), [] { return std::make_shared<Item>(); });
}

template <typename Item>
std::shared_ptr<Item> dequeueReusableCell(ui::CollectionView& collection,
                                          const IndexPath& indexPath) {
  auto made =
      std::dynamic_pointer_cast<Item>(collection.makeItem(reuseIdentifier<Item>(), indexPath));
  if (!made)
    detail::failedToDequeue(reuseIdentifier<Item>(), detail::unqualifiedTypeName(typeid(Item)));
  return made;
}

// Section headers and footers (kind: ui::kCollectionElementKindSectionHeader, …).
template <typename View>
void registerSupplementaryViewType(ui::CollectionView& collection, const QString& kind) {
  collection.registerSupplementaryFactory(kind, reuseIdentifier<View>(),
                                          [] { return std::make_shared<View>(); });
}

template <typename View>
std::shared_ptr<View> dequeueReusableSupplementaryView(ui::CollectionView& collection,
                                                       const QString& kind,
                                                       const IndexPath& indexPath) {
  auto made = std::dynamic_pointer_cast<View>(
      collection.makeSupplementaryView(kind, reuseIdentifier<View>(), indexPath));
  if (!made)
    detail::failedToDequeueSupplementaryView(reuseIdentifier<View>(),
                                             detail::unqualifiedTypeName(typeid(View)));
  return made;
}

template <typename Cell>
void registerCellType(ui::TableView& table) {
  table.registerViewFactory(reuseIdentifier<Cell>(), [] { return std::make_shared<Cell>(); });
}

// The index path is not used: the identifier alone picks the view.
template <typename Cell>
std::shared_ptr<Cell> dequeueReusableCell(ui::TableView& table, const IndexPath& indexPath,
                                          const void* owner = nullptr) {
  (void)indexPath;
  auto made = std::dynamic_pointer_cast<Cell>(table.makeView(reuseIdentifier<Cell>(), owner));
  if (!made)
    detail::failedToDequeue(reuseIdentifier<Cell>(), detail::unqualifiedTypeName(typeid(Cell)));
  return made;
}

enum class MouseInItemPosition { start, middle, end };
struct MouseInItemPositionPair {
  MouseInItemPosition horizontal;
  MouseInItemPosition vertical;
  bool operator==(const MouseInItemPositionPair&) const = default;
};

struct ItemAtMousePosition {
  ui::CollectionViewItem* item = nullptr; // none when the frame's item is not alive
  MouseInItemPositionPair position;
};
struct IndexPathAtMousePosition {
  std::optional<IndexPath> indexPath;
  MouseInItemPositionPair position;
};

// Where the pointer is, in screen coordinates (y up); tests put their own in place.
std::function<QPointF()>& mouseLocationProvider();
// The first item of the section whose frame holds the pointer, with the pointer's place
// in it (horizontally by quarters around the middle; vertically below or from the
// middle); none when no frame holds it.
std::optional<ItemAtMousePosition> itemAtMousePosition(const ui::CollectionView& collection,
                                                       qsizetype section);
// The same as an index path; none also when no item is alive there.
std::optional<IndexPathAtMousePosition> indexPathOfItemAtMousePosition(
    const ui::CollectionView& collection, qsizetype section);

} // namespace zentact
