#include "ui/application/InterfaceRegistry.h"

#include <QHash>

namespace ui {

namespace {
struct Registry {
  QHash<QString, InterfaceRegistry::Factory> factories;
  std::vector<InterfaceRegistry::PostLoadHook> hooks;
};
Registry& registry() {
  static Registry r;
  return r;
}
} // namespace

void InterfaceRegistry::registerInterface(const QString& name, Factory factory) {
  registry().factories.insert(name, std::move(factory));
}

void InterfaceRegistry::unregisterInterface(const QString& name) {
  registry().factories.remove(name);
}

bool InterfaceRegistry::contains(const QString& name) {
  return registry().factories.contains(name);
}

std::optional<InterfaceObjects> InterfaceRegistry::load(const QString& name,
                                                        InterfaceOwner* owner) {
  const auto it = registry().factories.constFind(name);
  if (it == registry().factories.constEnd()) return std::nullopt;
  InterfaceObjects objects = (*it)(owner);
  for (const auto& hook : registry().hooks) hook(name, objects, owner);
  return objects;
}

void InterfaceRegistry::addPostLoadHook(PostLoadHook hook) {
  registry().hooks.push_back(std::move(hook));
}

} // namespace ui
