#pragma once
// LabelWrapper: a server label (a Label record) copied out of its context as a value,
// for lists and for handing labels between threads, and its dictionary form. Wrappers
// are one label per name: two are equal when their names are canonically equivalent,
// and hash as their names do; the other members take no part.
//
// A plain value; no locking (one wrapper is changed on one thread at a time).

#include "basis/values/Value.h"

#include <QColor>
#include <QString>

namespace zentact {

class LabelMO;

class LabelWrapper {
public:
  QString name;
  QString remoteID;
  long long type = 0;
  long long colorRGB = 0;
  long long colorID = 0;
  long long sortOrder = 0;

  LabelWrapper(QString name, QString remoteID, long long type, long long colorRGB,
               long long colorID, long long sortOrder);
  // Absent texts read as empty, absent numbers as 0.
  explicit LabelWrapper(const LabelMO& label);
  // Never fails: a missing or mistyped text reads as empty; numbers read by integerEntry.
  static LabelWrapper fromDictionary(const basis::Value::Dictionary& dictionary);
  // All six keys: "name", "remoteID", "type", "colorRGB", "colorID", "sortOrder".
  basis::Value::Dictionary toDictionary() const;

  // The opaque colour of colorRGB as it was at construction (black for 0); later changes
  // of colorRGB leave it.
  const QColor& color() const { return color_; }

  bool operator==(const LabelWrapper& other) const;

  // An integer of the dictionary form: a number (a real cut toward zero), or a text of
  // base-10 digits with an optional sign and blanks around; anything else, or a value
  // that does not fit 64 bits, reads as 0.
  static long long integerEntry(const basis::Value::Dictionary& dictionary, const QString& key);

private:
  QColor color_;
};

size_t qHash(const LabelWrapper& label, size_t seed = 0);

} // namespace zentact
