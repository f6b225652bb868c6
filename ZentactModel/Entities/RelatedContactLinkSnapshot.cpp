#include "RelatedContactLinkSnapshot.h"

#include "FieldDataMO.h"

#include "basis/text/Normalization.h"

namespace zentact {

namespace {

const QString kPrefix = QStringLiteral("urn:uuid:");

struct ParsedLink {
  std::optional<QString> uid;
  QString name;
};

ParsedLink parse(const QString& text) {
  if (!text.startsWith(kPrefix)) return {std::nullopt, text};
  const QString rest = text.mid(kPrefix.size());
  const qsizetype colon = rest.indexOf(u':');
  const QString uid = colon < 0 ? rest : rest.left(colon);
  return {uid.isEmpty() ? std::nullopt : std::optional(uid),
          colon < 0 ? QString() : rest.mid(colon + 1)};
}

std::optional<RelatedContactLinkSnapshot::Key> keyFor(const FieldDataMO& field,
                                                      const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return RelatedContactLinkSnapshot::Key{field.fieldLabelTypeInt(),
                                         field.fieldLabel().value_or(QString()).trimmed(),
                                         trimmed.toLower()};
}

} // namespace

bool RelatedContactLinkSnapshot::Key::operator==(const Key& other) const {
  return labelType == other.labelType && basis::canonicallyEqual(customLabel, other.customLabel) &&
         basis::canonicallyEqual(name, other.name);
}

size_t qHash(const RelatedContactLinkSnapshot::Key& key, size_t seed) {
  seed = ::qHash(key.labelType, seed);
  seed = basis::canonicalHash(key.customLabel, seed);
  return basis::canonicalHash(key.name, seed);
}

RelatedContactLinkSnapshot::RelatedContactLinkSnapshot(
    ContactMO& card, RelatedContactImportFormat format,
    const store::ManagedObjectContextPtr& context) {
  const QList<FieldPtr> fields = card.fieldsOfType(15, false);
  const bool vCard = format == RelatedContactImportFormat::vCard;
  QSet<FieldDataMO*> restorable;
  if (vCard) {
    for (const auto& field : fields) restorable.insert(field.get());
  } else {
    for (const std::uint64_t label : {29, 28, 12})
      if (const auto field = card.preferredFieldOfType(15, label, 0, std::nullopt, false))
        restorable.insert(field.get());
    for (const auto& field : fields)
      if (field->fieldLabelTypeInt() == 9) restorable.insert(field.get());
  }
  for (qsizetype index = 0; index < fields.size(); ++index) {
    FieldDataMO& field = *fields[index];
    const ParsedLink link = parse(field.fieldString().value_or(QString()));
    const std::optional<QString> identifier = restorable.contains(&field) ? link.uid : std::nullopt;
    QStringList names = {link.name};
    if (link.uid)
      names.append(field.contactNameFromRelatedFieldWithDefaultOrder(NameOrderType::firstLast,
                                                                     vCard, context));
    QList<Key> keys;
    for (const QString& name : names)
      if (const auto key = keyFor(field, name); key && !keys.contains(*key)) keys.append(*key);
    for (const Key& key : keys) {
      if (previousRows_.contains(key))
        previousRows_.insert(key, Ambiguous{});
      else
        previousRows_.insert(key, Unique{index, identifier});
    }
  }
}

void RelatedContactLinkSnapshot::restoreOnContact(ContactMO& card) const {
  QHash<Key, QList<FieldPtr>> groups;
  QList<Key> order;
  for (const auto& field : card.fieldsOfType(15, false)) {
    const QString text = field->fieldString().value_or(QString());
    const QString name = text.startsWith(kPrefix) ? parse(text).name : text;
    if (const auto key = keyFor(*field, name)) {
      if (!groups.contains(*key)) order.append(*key);
      groups[*key].append(field);
    }
  }
  struct Claim {
    FieldPtr field;
    long long index;
    QString identifier;
  };
  QList<Claim> claims;
  QHash<long long, int> uses;
  for (const Key& key : order) {
    const auto found = previousRows_.constFind(key);
    if (found == previousRows_.constEnd()) continue;
    const auto* unique = std::get_if<Unique>(&*found);
    if (!unique || !unique->identifier) continue;
    for (const auto& field : groups.value(key)) {
      claims.append({field, unique->index, *unique->identifier});
      ++uses[unique->index];
    }
  }
  for (const Claim& claim : claims) {
    if (uses.value(claim.index) != 1) continue;
    const auto text = claim.field->fieldString();
    if (!text || text->startsWith(kPrefix)) continue;
    claim.field->setFieldString(kPrefix + claim.identifier + u':' + *text);
  }
}

} // namespace zentact
