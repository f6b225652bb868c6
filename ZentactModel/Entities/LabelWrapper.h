#pragma once
// LabelWrapper: a server label (a Label record) copied out of its context as a value,
// for lists and for handing labels between threads. Wrappers are one label per name:
// two are equal when their names are equal, and hash as their names do.

#include <QHash>
#include <QString>

#include <optional>

namespace zentact {

struct LabelWrapper {
  QString name;
  std::optional<QString> remoteID;
  long long type = 0;
  long long colorRGB = 0;
  long long colorID = 0;
  long long sortOrder = 0;

  bool operator==(const LabelWrapper& other) const { return name == other.name; }
};

inline size_t qHash(const LabelWrapper& label, size_t seed = 0) {
  return qHash(label.name, seed);
}

} // namespace zentact
