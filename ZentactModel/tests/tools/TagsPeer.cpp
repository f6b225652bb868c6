// Another process editing the same tags file: adds <count> tags named <prefix><n>, one
// at a time, each saved through the tag manager's merge.
//   zentact_tags_peer <tags file> <prefix> <count>
#include "ZentactModel/Tags/TagManager.h"

#include <cstdio>

using namespace zentact;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zentact_tags_peer <tags file> <prefix> <count>\n");
    return 2;
  }
  const QString prefix = QString::fromUtf8(argv[2]);
  const auto defaults = basis::UserDefaults::suite(QStringLiteral("tags-peer-") + prefix);
  if (!defaults) return 2;
  const auto manager = TagManager::make(defaults, QString::fromUtf8(argv[1]));
  const int count = std::atoi(argv[3]);
  for (int i = 0; i < count; ++i) manager->addTagSetToHistory({prefix + QString::number(i)}, true);
  bool saved = false;
  manager->performLocked([&] { saved = !manager->isDirty(); });
  return saved ? 0 : 1;
}
