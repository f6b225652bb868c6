#include "ImportedAnniversaries.h"

#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/FieldKeyPaths.h"
#include "ZentactModel/Entities/RecordValues.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"

#include <QHash>
#include <QStringList>

namespace zentact {

namespace {

QString partText(const std::optional<std::int64_t>& part) {
  return part ? QString::number(*part) : QStringLiteral("undefined");
}

bool hasStoredDate(const AnniversaryFieldFacts& field) {
  return field.year || field.month || field.day;
}

// Decimal with an optional leading plus sign.
std::optional<std::int64_t> decimal(const QString& text) {
  const QString digits = text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
  if (digits.isEmpty()) return std::nullopt;
  for (QChar c : digits)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  return digits.toLongLong();
}

} // namespace

ImportedAnniversaryValue ImportedAnniversaryValue::date(std::optional<std::int64_t> year,
                                                        std::optional<std::int64_t> month,
                                                        std::optional<std::int64_t> day) {
  ImportedAnniversaryValue value;
  value.isDate_ = true;
  value.year_ = year;
  value.month_ = month;
  value.day_ = day;
  return value;
}

ImportedAnniversaryValue ImportedAnniversaryValue::text(QString text) {
  ImportedAnniversaryValue value;
  value.text_ = std::move(text);
  return value;
}

QString ImportedAnniversaryValue::description() const {
  if (!isDate_) return QStringLiteral("text=") + text_;
  return QStringLiteral("year=%1 month=%2 day=%3")
      .arg(partText(year_), partText(month_), partText(day_));
}

size_t ImportedAnniversaryValue::hash(size_t seed) const {
  if (!isDate_) return qHashMulti(seed, false, text_);
  const auto part = [](const std::optional<std::int64_t>& p) {
    return std::pair<bool, std::int64_t>(p.has_value(), p.value_or(0));
  };
  return qHashMulti(seed, true, part(year_).first, part(year_).second, part(month_).first,
                    part(month_).second, part(day_).first, part(day_).second);
}

std::optional<ImportedAnniversaryValue> importedAnniversaryKey(const AnniversaryFieldFacts& field) {
  if (field.fieldType != kDateFieldType || (field.labelType & 0xFFF) != kAnniversaryLabelType ||
      (field.customLabel && !field.customLabel->isEmpty()))
    return std::nullopt;
  if (hasStoredDate(field))
    return ImportedAnniversaryValue::date(field.year, field.month, field.day);
  if (!field.text) return std::nullopt;
  const QStringList pieces = field.text->split(QLatin1Char('-'));
  if (pieces.size() == 3 && pieces[0].size() == 4 && pieces[1].size() == 2 &&
      pieces[2].size() == 2) {
    const auto year = decimal(pieces[0]);
    const auto month = decimal(pieces[1]);
    const auto day = decimal(pieces[2]);
    if (year && month && day) return ImportedAnniversaryValue::date(year, month, day);
  }
  return ImportedAnniversaryValue::text(*field.text);
}

std::vector<AnniversaryDeletion> duplicateImportedAnniversaries(
    const std::vector<AnniversaryFieldFacts>& fields) {
  QHash<ImportedAnniversaryValue, std::size_t> kept;
  std::vector<AnniversaryDeletion> deletions;
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const auto key = importedAnniversaryKey(fields[index]);
    if (!key) continue;
    const auto found = kept.constFind(*key);
    if (found == kept.constEnd()) {
      kept.insert(*key, index);
      continue;
    }
    const AnniversaryFieldFacts& keeper = fields[*found];
    const AnniversaryFieldFacts& candidate = fields[index];
    const bool newWins = hasStoredDate(keeper) == hasStoredDate(candidate)
                             ? candidate.sortIndex < keeper.sortIndex
                             : hasStoredDate(candidate);
    if (newWins) {
      deletions.push_back({*found, *key});
      kept.insert(*key, index);
    } else {
      deletions.push_back({index, *key});
    }
  }
  return deletions;
}

void collapseDuplicateImportedAnniversaries(const std::shared_ptr<ContactMO>& contact,
                                            const store::ManagedObjectContextPtr& context,
                                            bool isSyncing) {
  if (!contact) return;
  std::vector<store::ManagedObjectPtr> objects;
  std::vector<AnniversaryFieldFacts> facts;
  for (const store::ManagedObjectPtr& object :
       contact->allExtrasForRelationships(QStringList{ContactAttribute::fields()})) {
    const auto field = as<FieldDataMO>(object);
    if (!field) continue;
    AnniversaryFieldFacts fact;
    fact.fieldType = static_cast<int>(field->fieldTypeInt());
    fact.labelType = static_cast<std::int64_t>(field->fieldLabelTypeInt());
    fact.customLabel = field->fieldLabel();
    const auto components =
        FieldKeyPaths::dateComponentsFromDictionary(field->fieldDictAsDictionary());
    fact.year = components.year;
    fact.month = components.month;
    fact.day = components.day;
    fact.text = field->fieldString();
    fact.sortIndex = field->fieldSortInt();
    objects.push_back(object);
    facts.push_back(std::move(fact));
  }
  const auto deletions = duplicateImportedAnniversaries(facts);
  if (deletions.empty()) return;
  const QString uid = contact->uid();
  for (const AnniversaryDeletion& deletion : deletions) {
    logInfo([&] {
      return QStringLiteral("Dropping an equal imported anniversary for contact uid=") +
             (uid.isEmpty() ? QStringLiteral("(nil)") : uid) + QStringLiteral(" date=") +
             deletion.key.description();
    });
    ExtraDataMO::deleteExtra(objects[deletion.fieldIndex], context, false, isSyncing);
  }
}

} // namespace zentact
