#pragma once
// VCardParameter: one parameter of a property (TYPE=WORK,VOICE): an upper-cased name
// and its values in order, already decoded from the caret escapes of RFC 6868.
//
// Thread-safety: one thread at a time (owned by its property).

#include "Vcardine/VCardObject.h"

#include <QStringList>

#include <memory>

namespace zentact::vcard {

class VCardParameter : public VCardObject {
public:
  // The name upper-cased; the value caret-decoded becomes the only value.
  static std::shared_ptr<VCardParameter> parameterWithName(const QString& name,
                                                           const QString& value);

  const QString& name() const { return m_name; }
  void setName(const QString& name) { m_name = name; }
  QStringList values() const { return m_values; }
  // The first value, or none.
  QString firstValue() const { return m_values.isEmpty() ? QString() : m_values.first(); }
  // Caret-decodes the text and appends it.
  void addValue(const QString& text);
  // Appends the texts as they are.
  void addValues(const QStringList& texts) { m_values += texts; }

  // NAME=value;NAME=value (TYPE values bare in version 2), without a leading ';'.
  void generate(QString& out, int version, VCardDateFormatter& formatter) const override;

private:
  QString m_name;
  QStringList m_values;
};

} // namespace zentact::vcard
