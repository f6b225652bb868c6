#include "DataSource.h"
#include "DataSourceObject.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/FieldKeyPaths.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Preferences/Preferences.h"
#include "ZentactModel/Shared/Utilities/ContactColumnSortCollation.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"
#include "ZentactModel/Tags/TagSorting.h"

#include "basis/text/Regex.h"

#include <algorithm>
#include <atomic>

namespace zentact {

namespace {

std::atomic<long long> retainedSortCounter{100};

QString withoutEmojiAndPunctuation(const QString& text) {
  if (text.isEmpty()) return text;
  static const std::optional<basis::Regex> expression = [] {
    auto compiled = basis::Regex::tryCompile(u"([\\p{So}\\p{Sk}\\p{S}\\p{P}\\p{M}])");
    if (!compiled) logError("Error forming regex: ([\\p{So}\\p{Sk}\\p{S}\\p{P}\\p{M}])");
    return compiled;
  }();
  return expression ? expression->replacing(text, u"") : text;
}

QString joinedSortKey(const QStringList& parts) {
  const QString joined = parts.join(QLatin1Char(' ')).trimmed();
  return joined.isEmpty() ? QStringLiteral(" ") : joined;
}

// The name parts the name sort keys are made of: the phonetic ones as read, the others
// cleaned of emoji and punctuation.
struct SortNameParts {
  std::optional<QString> phoneticFirst, phoneticLast;
  QString first, middle, last;
};

} // namespace

static SortNameParts sortNameParts(DataSourceObject& row) {
  auto clean = [](const std::optional<QString>& part) {
    return part && !part->isEmpty() ? withoutEmojiAndPunctuation(*part) : QString();
  };
  return {DataSourceObject::phoneticSortComponentFromString(
              row.nameFieldValue(QStringLiteral("phoneticFirstName"), 2)
                  .remove(nilStringThatSortsLast())),
          DataSourceObject::phoneticSortComponentFromString(
              row.nameFieldValue(QStringLiteral("phoneticLastName"), 4)
                  .remove(nilStringThatSortsLast())),
          clean(row.firstNameString()), clean(row.middleNameString()), clean(row.lastNameString())};
}

QString DataSourceObject::nonPersonNameSort() const {
  auto card = contact();
  if (!card) return QStringLiteral(" ");
  if (card->contactTypeInt() == 1) {
    if (auto field = card->preferredFieldOfType(14, merged_))
      if (auto text = field->fieldString()) {
        const QString cleaned = withoutEmojiAndPunctuation(*text);
        if (!cleaned.isEmpty()) return cleaned;
      }
  }
  const auto title = titleString();
  return title && !title->isEmpty() ? *title : QStringLiteral(" ");
}

QString DataSourceObject::firstLastSort(bool phonetic) {
  const QString key = cacheKey(phonetic ? QStringLiteral("firstLastSort")
                                        : QStringLiteral("firstLastNoPhoneticSort"));
  if (auto cached = cachedValueForKey(key)) return cached->toString().value_or(QString());
  auto card = contact();
  if (!card) return QStringLiteral(" ");
  QString result;
  if (card->contactTypeInt() != 0) {
    result = nonPersonNameSort();
  } else {
    // Named references, not a structured binding: the lambdas below capture them.
    const SortNameParts names = sortNameParts(*this);
    const auto& phoneticFirst = names.phoneticFirst;
    const auto& phoneticLast = names.phoneticLast;
    const QString &first = names.first, &middle = names.middle, &last = names.last;
    QStringList parts;
    auto addPhonetic = [&] {
      parts << *phoneticFirst;
      if (phoneticLast) parts << *phoneticLast;
    };
    if (phonetic && phoneticFirst) {
      addPhonetic();
    } else {
      if (!first.isEmpty())
        parts << first;
      else if (!phonetic && phoneticFirst)
        addPhonetic();
      if (!middle.isEmpty()) parts << middle;
      if (!last.isEmpty()) parts << last;
      if (parts.isEmpty()) parts << titleString().value_or(QString());
    }
    result = joinedSortKey(parts);
  }
  setCachedValue(basis::Value(result), key);
  return result;
}

QString DataSourceObject::lastFirstSort(bool phonetic) {
  const QString key = cacheKey(phonetic ? QStringLiteral("lastFirstSort")
                                        : QStringLiteral("lastFirstNoPhoneticSort"));
  if (auto cached = cachedValueForKey(key)) return cached->toString().value_or(QString());
  auto card = contact();
  if (!card) return QStringLiteral(" ");
  QString result;
  if (card->contactTypeInt() != 0) {
    result = nonPersonNameSort();
  } else {
    // Named references, not a structured binding: the lambdas below capture them.
    const SortNameParts names = sortNameParts(*this);
    const auto& phoneticFirst = names.phoneticFirst;
    const auto& phoneticLast = names.phoneticLast;
    const QString &first = names.first, &middle = names.middle, &last = names.last;
    QStringList parts;
    auto addPhonetic = [&] {
      parts << *phoneticLast;
      if (phoneticFirst) parts << *phoneticFirst;
    };
    if (phonetic && phoneticLast) {
      addPhonetic();
    } else if (!last.isEmpty()) {
      parts << last;
      if (!first.isEmpty()) parts << first;
      if (!middle.isEmpty()) parts << middle;
    } else if (!phonetic && phoneticLast) {
      addPhonetic();
    } else {
      if (!middle.isEmpty()) parts << middle;
      if (!first.isEmpty()) parts << first;
      if (parts.isEmpty()) parts << titleString().value_or(QString());
    }
    result = joinedSortKey(parts);
  }
  setCachedValue(basis::Value(result), key);
  return result;
}

QString DataSourceObject::companySort() {
  const QString key = cacheKey(QStringLiteral("companySort"));
  if (auto cached = cachedValueForKey(key)) return cached->toString().value_or(QString());
  auto card = contact();
  if (!card) return QStringLiteral(" ");
  QString company = QStringLiteral(" ");
  if (auto field = card->preferredFieldOfType(14, merged_))
    if (auto text = field->fieldString())
      if (auto entry = stringListEntryAtIndex(arrayFromStringList(*text), 0)) company = *entry;
  setCachedValue(basis::Value(company), key);
  return company;
}

std::optional<long long> DataSourceObject::containerSort() {
  const QString key = cacheKey(QStringLiteral("containerSort"));
  if (auto cached = cachedValueForKey(key)) return cached->toInt64();
  auto ds = dataSource();
  if (!ds || !syncableObject_) return std::nullopt;
  const auto sortKey = DataSource::sortDictKeyForContainer(syncableObject_->parentContainer());
  if (!sortKey) return std::nullopt;
  const auto order = ds->containerSortOrderDict();
  auto found = order.constFind(*sortKey);
  if (found == order.cend()) return std::nullopt;
  setCachedValue(basis::Value(*found), key);
  return *found;
}

long long DataSourceObject::retainedSort() const {
  if (contact()) return 0;
  return retainedSortCounter.fetch_add(1);
}

std::optional<basis::Date> DataSourceObject::modTimeSort() const {
  return syncableObject_ ? syncableObject_->dateTimeUserModification() : std::nullopt;
}

long long DataSourceObject::localSortOrder() const {
  auto card = contact();
  return card ? card->localSortOrderInt() : 0;
}

QStringList DataSourceObject::allTags() {
  return tagArray().value_or(QStringList()) + localTagArray().value_or(QStringList());
}

std::optional<QStringList> DataSourceObject::allTagsInSortOrder() {
  QStringList tags = allTags();
  if (tags.isEmpty()) return std::nullopt;
  tags.removeDuplicates();
  QHash<QString, long long> ranks;
  if (auto ds = dataSource()) ranks = ds->tagSortOrderDict();
  std::stable_sort(tags.begin(), tags.end(), [&](const QString& a, const QString& b) {
    const long long ra = ranks.value(a, kNilNumberThatSortsLast);
    const long long rb = ranks.value(b, kNilNumberThatSortsLast);
    if (ra != rb) return ra < rb;
    return TagSorting::compareTagName(a, b) < 0;
  });
  return tags;
}

long long DataSourceObject::tagSort() {
  const QString key = QStringLiteral("tagSort");
  if (auto cached = cachedValueForKey(key)) return cached->toInt64().value_or(0);
  QHash<QString, long long> ranks;
  if (auto ds = dataSource()) ranks = ds->tagSortOrderDict();
  const auto ordered = allTagsInSortOrder();
  long long result = kNilNumberThatSortsLast;
  if (!ranks.isEmpty() && ordered) {
    const long long base = ranks.size() + 1;
    result = 0;
    for (qsizetype position = 0; position < std::min<qsizetype>(6, ordered->size()); ++position) {
      long long weight = 1;
      for (qsizetype p = position; p < 5; ++p) weight *= base;
      result += ranks.value(ordered->at(position), 0) * weight;
    }
  }
  setCachedValue(basis::Value(result), key);
  return result;
}

long long DataSourceObject::flagSort(const QString& flag) {
  auto card = contact();
  if (!card) return 1;
  bool set = false;
  if (flag == QLatin1String("hasPhoto"))
    set = !card->attachmentsOfType(1, merged_).isEmpty();
  else if (flag == QLatin1String("hasAttachment"))
    set = !card->attachmentsOfType(0, merged_).isEmpty();
  else if (flag == QLatin1String("mark"))
    set = card->anyIntegerValueForKey(ContactAttribute::localMark(), merged_) != 0;
  else if (flag == QLatin1String("showDatesInCal"))
    set = card->anyIntegerValueForKey(ContactAttribute::localShowDatesInCal(), merged_) != 0;
  else if (flag == QLatin1String("linked"))
    set = card->linkedContactsCount() > 1;
  return set ? 0 : 1;
}

long long DataSourceObject::genderTypeSort() {
  auto card = contact();
  if (!card) return 3;
  switch (card->anyIntegerValueForKey(ContactAttribute::gender(), merged_)) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
    case 4:
      return 2;
    default:
      return 3;
  }
}

long long DataSourceObject::relationshipStatusSort() {
  auto card = contact();
  const long long status =
      card ? card->anyIntegerValueForKey(ContactAttribute::status(), merged_) : 0;
  return status >= 1 && status <= 11 ? status - 1 : 11;
}

long long DataSourceObject::classificationSort() {
  auto card = contact();
  return 1 - (card ? card->anyIntegerValueForKey(ContactAttribute::classification(), merged_) : 0);
}

std::optional<basis::Date> DataSourceObject::dateFieldValue(const QString& key,
                                                            std::uint64_t labelType,
                                                            bool undatedSortLast) {
  const QString fullKey = cacheKey(key);
  if (auto cached = cachedValueForKey(fullKey)) return cached->toDate();
  auto card = contact();
  auto field = card ? card->preferredFieldOfType(3, labelType, 0, std::nullopt, merged_) : nullptr;
  std::optional<basis::Date> date;
  if (field) {
    auto components = FieldKeyPaths::dateComponentsFromDictionary(field->fieldDictAsDictionary());
    if (!components.year || *components.year == kNilNumberThatSortsLast) components.year = 1604;
    auto ds = dataSource();
    date = (ds ? ds->calendar() : basis::Calendar()).date(components);
  }
  if (!date && undatedSortLast) date = nilDateThatSortsLast();
  if (date) setCachedValue(basis::Value(*date), fullKey);
  return date;
}

} // namespace zentact
