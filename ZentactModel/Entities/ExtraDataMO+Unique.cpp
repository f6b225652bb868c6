// Reducing fields and attachments of linked cards to one record per identity.

#include "ContactMO.h"
#include "ExtraDataMO.h"
#include "FieldDataMO.h"
#include "RecordServices.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"

#include <QFileInfo>
#include <QHash>

namespace zentact {

namespace {

const QString kNull = QStringLiteral("(null)");

QString orNull(const std::optional<QString>& text) {
  return text.value_or(kNull);
}

QString cardPath(const store::ManagedObject* owner) {
  const auto* child = dynamic_cast<const ContactMO*>(owner);
  return child ? child->childPathToServiceUID() : QString();
}

QString fieldCardPath(const FieldDataMO& field) {
  const auto parent = field.parentObject();
  return cardPath(parent.get());
}

// The identity value and the label part of a field's key.
std::pair<QString, std::uint64_t> fieldIdentity(FieldDataMO& field) {
  const std::uint64_t type = field.fieldTypeInt();
  const std::uint64_t labelType = field.fieldLabelTypeInt();
  switch (type) {
    case 0: {
      const auto dict = field.fieldDictAsDictionary();
      if (dict)
        for (const char* key : {"street", "city", "state", "country"})
          if (const QString* text = dict->value(QString::fromLatin1(key)).stringIf())
            return {*text, 0};
      return {QString(), 0};
    }
    case 3: {
      if (labelType >= 1 && labelType <= 3) return {QString::number(labelType), labelType};
      const auto dict = field.fieldDictAsDictionary();
      const auto part = [&](const char* key) -> QString {
        if (!dict || !dict->contains(QString::fromLatin1(key))) return kNull;
        const basis::Value& v = (*dict)[QString::fromLatin1(key)];
        if (const QString* s = v.stringIf()) return *s;
        if (const auto n = v.toInt64()) return QString::number(*n);
        return v.debugDescription();
      };
      return {part("day") + u'.' + part("month"), labelType};
    }
    case 4:
    case 7:
      return {orNull(field.fieldString()), 0};
    case 18:
      return {orNull(field.comparisonStringForPhoneField()), 0};
    case 29: {
      const QString text = field.fieldString().value_or(QString());
      const qsizetype at = text.indexOf(QStringLiteral("//"));
      return {field.fieldString() ? (at < 0 ? text : text.mid(at + 2)) : kNull, labelType};
    }
    default:
      if (ContactMO::canHaveMultipleFieldsOfType(type)) {
        const auto text = field.fieldString();
        return {text ? *text : orNull(stringValue(field, FieldAttribute::fieldDict())), labelType};
      }
      return {QString::number(type), labelType};
  }
}

// Appends "." and n for the n-th repeat of a key on one card.
QString withRepeatCounter(const QString& key, const QString& path, bool skipDuplicates,
                          QHash<QString, int>& counters) {
  int& seen = counters[key + u'/' + path];
  const int repeat = seen++;
  return !skipDuplicates && repeat > 0 ? key + u'.' + QString::number(repeat) : key;
}

// Whether the newcomer replaces the held field.
bool newcomerWins(FieldDataMO& held, FieldDataMO& newcomer, const QString& favoredPath) {
  const QString heldPath = fieldCardPath(held);
  const QString newPath = fieldCardPath(newcomer);
  if (heldPath == favoredPath) return false;
  if (newPath == favoredPath) return true;
  const qsizetype heldDict = stringValueOrEmpty(held, FieldAttribute::fieldDict()).size();
  const qsizetype newDict = stringValueOrEmpty(newcomer, FieldAttribute::fieldDict()).size();
  if (heldDict != newDict) return newDict > heldDict;
  if (held.fieldLabelTypeInt() != newcomer.fieldLabelTypeInt())
    return newcomer.fieldLabelTypeInt() > held.fieldLabelTypeInt();
  if (held.fieldPrefInt() != newcomer.fieldPrefInt())
    return newcomer.fieldPrefInt() < held.fieldPrefInt();
  const auto writable = [](const FieldDataMO& f) {
    const auto card = std::dynamic_pointer_cast<ContactMO>(f.parentObject());
    return card && card->effectiveAccessWhileSyncing(false) >= kAccessReadWrite;
  };
  const bool heldWritable = writable(held);
  const bool newWritable = writable(newcomer);
  if (heldWritable != newWritable) return newWritable;
  return QString::compare(heldPath, newPath, Qt::CaseSensitive) < 0;
}

} // namespace

QString attachmentIdentityKey(std::uint64_t kind, const std::optional<QString>& name) {
  if (kind == 1 || kind == 2) return QString::number(kind);
  return QString::number(kind) + u'.' + orNull(name);
}

QList<std::shared_ptr<FieldDataMO>> ExtraDataMO::uniqueFields(
    const QList<std::shared_ptr<FieldDataMO>>& fields,
    const std::shared_ptr<ContactMO>& favoringParent, bool skipDuplicates) {
  if (fields.size() <= 1) return fields;
  const QString favoredPath = cardPath(favoringParent.get());
  QHash<QString, int> counters;
  QHash<QString, qsizetype> slotOfKey;
  QList<std::shared_ptr<FieldDataMO>> held;
  for (const auto& field : fields) {
    auto [identity, labelPart] = fieldIdentity(*field);
    QString customLabel = orNull(field->fieldLabel());
    if (skipDuplicates) {
      customLabel = customLabel.toLower();
      identity = identity.toLower();
    }
    const QString base = QString::number(field->fieldTypeInt()) + u'.' +
                         QString::number(labelPart) + u'.' + customLabel + u'.' + identity;
    const QString key = withRepeatCounter(base, fieldCardPath(*field), skipDuplicates, counters);
    const auto slot = slotOfKey.constFind(key);
    if (slot == slotOfKey.constEnd()) {
      slotOfKey.insert(key, held.size());
      held.append(field);
    } else if (newcomerWins(*held[*slot], *field, favoredPath)) {
      held[*slot] = field;
    }
  }
  return held;
}

QList<std::shared_ptr<ContactAttachmentExtraMO>> ExtraDataMO::uniqueAttachments(
    const QList<std::shared_ptr<ContactAttachmentExtraMO>>& attachments,
    const std::shared_ptr<ContactMO>& favoringParent, bool skipDuplicates) {
  if (attachments.size() <= 1) return attachments;
  const QString favoredPath = cardPath(favoringParent.get());
  QHash<QString, int> counters;
  QHash<QString, qsizetype> slotOfKey;
  QList<std::shared_ptr<ContactAttachmentExtraMO>> held;
  for (const auto& attachment : attachments) {
    const std::uint64_t kind = attachment->attachmentTypeInt();
    const auto owner = attachment->parentObject();
    const QString path = cardPath(owner.get());
    QString key = attachmentIdentityKey(
        kind, attachment->externalURL() ? attachment->externalURL() : attachment->fileName());
    if (kind == 1 || kind == 2) {
      const auto file = attachment->pathForAttachmentByExpandingResourceURLs(false);
      if (file && !file->isEmpty() && !QFileInfo::exists(*file)) {
        logDetailed([&] {
          return QStringLiteral("Unique Attachments: ignoring not found '") + *file + u'\'';
        });
        continue;
      }
    } else {
      key = withRepeatCounter(key, path, skipDuplicates, counters);
    }
    const auto slot = slotOfKey.constFind(key);
    if (slot == slotOfKey.constEnd()) {
      slotOfKey.insert(key, held.size());
      held.append(attachment);
    } else if (favoredPath.isEmpty() || path == favoredPath) {
      held[*slot] = attachment;
    }
  }
  return held;
}

} // namespace zentact
