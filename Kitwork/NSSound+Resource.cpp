#include "Kitwork/NSSound+Resource.h"

#include "basis/bundle/Bundle.h"

#include <QFileInfo>

namespace zentact {

std::shared_ptr<ui::Sound> soundWithSystemOrResource(const QString& name) {
  const QString base = QFileInfo(name).completeBaseName();
  for (const char* type : {"caf", "wav", "mp3"}) {
    if (base.isEmpty() || base.contains(QLatin1String(".."))) break;
    if (const auto path = basis::Bundle::main().pathForResource(base, QLatin1String(type)))
      return ui::Sound::fromFile(*path);
  }
  return ui::Sound::named(name);
}

} // namespace zentact
