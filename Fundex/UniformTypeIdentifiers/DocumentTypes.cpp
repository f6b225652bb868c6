#include "Fundex/UniformTypeIdentifiers/DocumentTypes.h"

namespace zentact {

UTType UTType::opml() {
  static const UTType type(QStringLiteral("org.opml.opml"));
  return type;
}

UTType UTType::freemind() {
  static const UTType type(QStringLiteral("org.freemind.mm"));
  return type;
}

UTType UTType::markdown() {
  static const UTType type(QStringLiteral("net.daringfireball.markdown"));
  return type;
}

UTType UTType::xmind() {
  static const UTType type(QStringLiteral("org.xmind.openformat.xmind"));
  return type;
}

} // namespace zentact
