#include "Fundex/NSSortDescriptor/SortDescriptorText.h"

#include "Fundex/String/StringBasics.h"

#include <QStringList>

namespace zentact {

QString stringRepresentation(const predicate::SortDescriptor& descriptor) {
  const bool defaultComparison =
      descriptor.selectorName().isEmpty() || descriptor.selectorName() == u"compare:";
  if (descriptor.ascending() && defaultComparison) return descriptor.keyPath();
  QStringList words{descriptor.keyPath(),
                    descriptor.ascending() ? QStringLiteral("1") : QStringLiteral("0")};
  if (!defaultComparison) words.append(descriptor.selectorName());
  return words.join(u' ');
}

predicate::SortDescriptor sortDescriptorWithStringRepresentation(const QString& text) {
  const QStringList words = text.split(u' ');
  const bool ascending = words.size() < 2 || strings::boolValue(words[1]).value_or(false);
  return predicate::SortDescriptor(words[0], ascending, words.size() >= 3 ? words[2] : QString());
}

} // namespace zentact
