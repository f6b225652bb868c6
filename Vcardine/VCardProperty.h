#pragma once
// VCardProperty: one property of a card (item1.EMAIL;TYPE=WORK:a@b.c): an optional
// group, a name, parameters keyed by upper-cased name, and a typed value. The parser
// stores the name upper-cased; the factories keep the name they are given.
//
// Thread-safety: one thread at a time (owned by its card). The class tables (default
// value types) are built once and read-only afterwards.

#include "Vcardine/VCardObject.h"
#include "Vcardine/VCardParameter.h"
#include "Vcardine/values/VCardValue.h"

#include "basis/core/Error.h"
#include "basis/time/Date.h"

#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>

namespace zentact::vcard {

// An argument outside what an operation accepts ("vCard: invalid version: 5").
class VCardInvalidArgument : public basis::Exception {
public:
  using basis::Exception::Exception;
};

class VCardProperty : public VCardObject {
public:
  using ParameterMap = QMap<QString, std::shared_ptr<VCardParameter>>;

  static std::shared_ptr<VCardProperty> propertyWithName(const QString& name,
                                                         std::shared_ptr<VCardValue> value);
  static std::shared_ptr<VCardProperty> propertyWithTextValue(const QString& name,
                                                              const QString& text);
  // VERSION "2.1", "3.0" or "4.0"; throws VCardInvalidArgument for any other number.
  static std::shared_ptr<VCardProperty> propertyForVersion(long version);

  // The value type the property's name has by default in the version (below 4 the
  // 2.1/3.0 overrides apply); "text" for names no table knows.
  QString defaultTypeForVersion(int version) const;
  // For VERSION, the integer part of its text ("2.1" gives 2); 0 otherwise.
  int versionValue() const;
  // The text of a text, URI or X value; none otherwise.
  QString textValue() const;
  // The instant of a date-time value (local zone when it has none); none otherwise.
  std::optional<basis::Date> dateValue() const;

  const std::shared_ptr<VCardValue>& value() const { return m_value; }
  void setValue(std::shared_ptr<VCardValue> value) { m_value = std::move(value); }
  const QString& name() const { return m_name; }
  void setName(const QString& name) { m_name = name; }
  // Case as written; none without a group.
  const QString& group() const { return m_group; }
  void setGroup(const QString& group) { m_group = group; }
  // NICKNAME, CATEGORIES, X-OSTREL-LOCAL-CATEGORIES (exact spelling).
  bool isMultiValueProperty() const;

  // A shallow copy: the parameter objects are shared.
  ParameterMap parameterDict() const { return m_parameterDict; }
  void setParameterDict(const ParameterMap& map) { m_parameterDict = map; }
  // Merges the values into a parameter of the same name when there is one.
  void addParameter(const std::shared_ptr<VCardParameter>& parameter);
  std::shared_ptr<VCardParameter> parameterWithName(const QString& name) const;
  void removeParameterWithName(const QString& name);
  // The first value of the parameter, or none.
  QString valueOfParameterWithName(const QString& name) const;
  // The parameters whose key begins with "X-", in key order.
  QList<std::shared_ptr<VCardParameter>> xParameters() const;
  // Sets or removes VALUE so that it names the value's type exactly when that differs
  // from the property's default for the version.
  void addValueParameterIfNecessaryForVersion(int version);

  // VALUE, ENCODING, TYPE, then the other names in ordinal order.
  QStringList parametersInSortOrder() const;

  // One content line (unfolded). True when accepted; the property is then filled.
  bool parse(const QString& line, int version, VCardDateFormatter& formatter) override;
  // The folded line(s), each ended by CR LF.
  void generate(QString& out, int version, VCardDateFormatter& formatter) const override;

private:
  // The standard type a structured pseudo-type travels as ("Address" -> "text").
  static QString equivalentTypeFor(const QString& type);

  QString m_name;
  std::shared_ptr<VCardValue> m_value;
  ParameterMap m_parameterDict;
  QString m_group;
};

} // namespace zentact::vcard
