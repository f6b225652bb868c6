#pragma once
// VCardMultiValue: the comma-separated list value of NICKNAME, CATEGORIES and
// X-OSTREL-LOCAL-CATEGORIES; its elements are values of one type.
//
// Thread-safety: one thread at a time.

#include "Vcardine/values/VCardValue.h"

#include <QList>
#include <QStringList>

namespace zentact::vcard {

class VCardMultiValue : public VCardValue {
public:
  static std::shared_ptr<VCardMultiValue> valueWithType(const QString& elementType);

  QString type() const override { return m_type; }
  // A copy of the element list (the elements themselves are shared).
  QList<std::shared_ptr<VCardValue>> values() const { return m_values; }
  void addTextValue(const QString& text);
  void addTextValues(const QStringList& texts);

  // Always at least one element: an empty text gives one empty element.
  bool parse(const QString& text, int version, VCardDateFormatter& formatter) override;
  void generate(QString& out, int version, VCardDateFormatter& formatter) const override;

private:
  QString m_type;
  QList<std::shared_ptr<VCardValue>> m_values;
};

} // namespace zentact::vcard
