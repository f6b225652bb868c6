#include "Field.h"

namespace zentact {

QString Field::description() const {
  return QStringLiteral("<Field %1 type=%2 sub-type=%3, value=%4, customLabel=%5>")
      .arg(QString::number(reinterpret_cast<quintptr>(this), 16), QString::number(fieldType),
           QString::number(fieldLabelType), fieldString.value_or(QStringLiteral("(null)")),
           fieldLabel.value_or(QStringLiteral("(null)")));
}

long long Field::fieldTypeFromKeyString(const QString& key) {
  // The platform's integerValue: optional blanks and sign, then the leading digits.
  const QString text = key.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
    negative = text[i++] == QLatin1Char('-');
  long long value = 0;
  while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9') &&
         value < (1LL << 58))
    value = value * 10 + (text[i++].unicode() - '0');
  return fieldTypeFromKey(negative ? -value : value);
}

} // namespace zentact
