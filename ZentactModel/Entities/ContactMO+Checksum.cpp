// The checksum dictionary of a card: which synchronised parts changed between two
// moments, without saying what they became.

#include "ContactMO.h"
#include "ExtraDataMO.h"
#include "FieldDataMO.h"

#include "VantoCore/Utilities/CRC.h"
#include "basis/text/Normalization.h"

#include <algorithm>

namespace zentact {

namespace {

const QString kNull = QStringLiteral("(null)");

// The decimal text of a number, none for 0.
QString nonZero(std::int64_t value) {
  return value == 0 ? QString() : QString::number(value);
}

} // namespace

QMap<QString, QString> ContactMO::checksumDict() {
  QMap<QString, QString> dict;
  const auto put = [&](const std::optional<QString>& text, const QString& key) {
    if (text) CRC::checksumStringForKey(text->isNull() ? QStringLiteral("") : *text, key, dict);
  };
  const auto putNumber = [&](std::int64_t value, const QString& key) {
    if (value != 0) CRC::checksumStringForKey(nonZero(value), key, dict);
  };
  put(titleStr(), ContactAttribute::title());
  put(contentStr(), ContactAttribute::content());
  if (const auto tags = tagsUnarchived()) put(tags->join(u','), ContactAttribute::tags());
  putNumber(static_cast<std::int64_t>(classificationInt()), ContactAttribute::classification());
  putNumber(static_cast<std::int64_t>(contactTypeInt()), ContactAttribute::contactType());
  putNumber(static_cast<std::int64_t>(genderInt()), ContactAttribute::gender());
  const basis::Value status = value(ContactAttribute::status());
  if (status.isNumber()) putNumber(status.toInt64().value_or(0), ContactAttribute::status());
  for (const QString& key :
       {ContactAttribute::firstName(), ContactAttribute::middleName(), ContactAttribute::lastName(),
        ContactAttribute::prefix(), ContactAttribute::suffix()})
    put(stringValue(*this, key), key);
  if (const auto picture = photoAttachmentMerged(false)) {
    const auto link = picture->externalURL();
    put(link ? link : picture->fileName(), QStringLiteral("photo"));
  }

  QMap<QString, QStringList> groups;
  for (const auto& field : fields()) {
    const std::uint64_t type = field->fieldTypeInt();
    if (type == static_cast<std::uint64_t>(FieldType::other)) continue;
    const QString key = QString::number((type << 16) | field->fieldLabelTypeInt());
    const basis::Value pref = field->value(FieldAttribute::fieldPref());
    const QString entry = (pref.isNull() ? kNull : QString::number(pref.toInt64().value_or(0))) +
                          u'.' + field->fieldLabel().value_or(kNull) + u'.' +
                          field->fieldString().value_or(kNull) + u'.' +
                          stringValue(*field, FieldAttribute::fieldDict()).value_or(kNull);
    groups[key].append(entry);
  }
  for (auto group = groups.begin(); group != groups.end(); ++group) {
    QStringList& entries = group.value();
    // By code points of the composed forms, so the store's order makes no difference.
    std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
      return basis::normalized(a, basis::NormalizationForm::NFC).toUcs4() <
             basis::normalized(b, basis::NormalizationForm::NFC).toUcs4();
    });
    CRC::checksumStringForKey(entries.join(u','), group.key(), dict);
  }
  return dict;
}

} // namespace zentact
