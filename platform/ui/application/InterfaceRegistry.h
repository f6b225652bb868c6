#pragma once
// Named interfaces: what an interface file is elsewhere, here a factory registered
// under a name that makes the interface's top-level views and windows for an owner.
// Loading runs the factory and then every post-load hook, in the order they were
// added, so a library can post-process every interface the application loads (the
// localiser widens controls for translated texts) without the callers doing anything.
//
// Main thread only (hooks may be added from a library's static initialisation).

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class View;
class Window;

struct InterfaceObjects {
  std::vector<std::shared_ptr<View>> views;
  std::vector<std::shared_ptr<Window>> windows;
};

// The object an interface is loaded for; both members are optional to answer.
class InterfaceOwner {
public:
  virtual ~InterfaceOwner() = default;
  // The name to post-process the load under when the loader has none.
  virtual std::optional<QString> interfaceNameForLocalization() const { return std::nullopt; }
  // Sent once texts and sizes are final, when a translation was found.
  virtual void awakeFromInterfaceAfterLocalization(const QString& name) { (void)name; }
};

// Top-level views (and their windows' owners) that finish their set-up after
// localisation derive from this too.
class LocalizationAwakable {
public:
  virtual ~LocalizationAwakable() = default;
  virtual void awakeFromInterfaceAfterLocalization(const QString& name) = 0;
};

class InterfaceRegistry {
public:
  using Factory = std::function<InterfaceObjects(InterfaceOwner* owner)>;
  using PostLoadHook =
      std::function<void(const QString& name, InterfaceObjects& objects, InterfaceOwner* owner)>;

  static void registerInterface(const QString& name, Factory factory);
  static void unregisterInterface(const QString& name);
  static bool contains(const QString& name);
  // None when no interface of that name is registered.
  static std::optional<InterfaceObjects> load(const QString& name, InterfaceOwner* owner);
  static void addPostLoadHook(PostLoadHook hook);
};

} // namespace ui
