#include "DataSource.h"
#include "DataSourceObject.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/FieldKeyPaths.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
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
  bool set = false;
  if (flag == QLatin1String("hasPhoto"))
    set = hasPhoto();
  else if (flag == QLatin1String("hasAttachment"))
    set = hasAttachment();
  else if (flag == QLatin1String("mark"))
    set = mark();
  else if (flag == QLatin1String("showDatesInCal"))
    set = showDatesInCal();
  else if (flag == QLatin1String("linked"))
    set = linked();
  return set ? 0 : 1;
}

long long DataSourceObject::genderTypeSort() {
  return cachedInteger(QStringLiteral("genderTypeSort"), 3, [this](ContactMO& card) -> long long {
    switch (card.anyIntegerValueForKey(ContactAttribute::gender(), merged_)) {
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
  });
}

long long DataSourceObject::relationshipStatusSort() {
  return cachedInteger(QStringLiteral("relationshipStatusSort"), 11, [this](ContactMO& card) {
    const long long status = card.anyIntegerValueForKey(ContactAttribute::status(), merged_);
    return status >= 1 && status <= 11 ? status - 1 : 11;
  });
}

long long DataSourceObject::classificationSort() {
  return 1 - classification();
}

long long DataSourceObject::nameOrderSort() {
  return cachedInteger(QStringLiteral("nameOrderSort"), 2, [this](ContactMO& card) {
    const long long order = card.anyIntegerValueForKey(ContactAttribute::nameOrder(), merged_);
    return order == 1 ? 0 : order == 2 ? 1 : 2;
  });
}

basis::Calendar DataSourceObject::calendar() const {
  auto ds = dataSource();
  return ds ? ds->calendar() : basis::Calendar();
}

std::optional<basis::DateComponents> DataSourceObject::dateComponentsOfField(
    std::uint64_t labelType) {
  auto field = preferredField(3, labelType, 0, std::nullopt);
  if (!field) return std::nullopt;
  return FieldKeyPaths::dateComponentsFromDictionary(field->fieldDictAsDictionary());
}

// A stored date without a year is shown in 1604 (a leap year, so 29 February stays).
static std::optional<basis::Date> dateWithYearOrPlaceholderYear(basis::DateComponents components,
                                                                const basis::Calendar& calendar) {
  if (!components.year || *components.year == kNilNumberThatSortsLast) components.year = 1604;
  return calendar.date(components);
}

std::optional<basis::Date> DataSourceObject::cachedDate(
    const QString& key, const std::function<std::optional<basis::Date>()>& compute) {
  const QString fullKey = cacheKey(key);
  if (auto cached = cachedValueForKey(fullKey); cached && cached->isDate()) return cached->toDate();
  const auto date = compute();
  if (date) setCachedValue(basis::Value(*date), fullKey);
  return date;
}

std::optional<basis::Date> DataSourceObject::dateFieldValue(const QString& key,
                                                            std::uint64_t labelType,
                                                            bool undatedSortLast) {
  return cachedDate(key, [&]() -> std::optional<basis::Date> {
    std::optional<basis::Date> date;
    if (auto components = dateComponentsOfField(labelType))
      date = dateWithYearOrPlaceholderYear(*components, calendar());
    if (!date && undatedSortLast) date = nilDateThatSortsLast();
    return date;
  });
}

namespace {
std::optional<basis::Date> unlessPlaceholderDate(const std::optional<basis::Date>& date) {
  if (!date || *date == nilDateThatSortsLast()) return std::nullopt;
  return date;
}
} // namespace

std::optional<basis::Date> DataSourceObject::birthDateDate() {
  return unlessPlaceholderDate(dateFieldValue(QStringLiteral("birthDate"), 1, true));
}
std::optional<basis::Date> DataSourceObject::anniversaryDateDate() {
  return unlessPlaceholderDate(dateFieldValue(QStringLiteral("anniversaryDate"), 2, true));
}
std::optional<basis::Date> DataSourceObject::deathDateDate() {
  return unlessPlaceholderDate(dateFieldValue(QStringLiteral("deathDate"), 3, true));
}

std::optional<basis::Date> DataSourceObject::occurrenceAroundToday(const QString& key,
                                                                   std::uint64_t labelType,
                                                                   bool past) {
  return cachedDate(key, [&]() -> std::optional<basis::Date> {
    auto components = dateComponentsOfField(labelType);
    if (!components) return std::nullopt;
    components->year.reset();
    auto ds = dataSource();
    const basis::Calendar days = calendar();
    const basis::Date today = ds ? ds->startOfDayToday() : days.startOfDay(basis::Date::now());
    if (past)
      return days.nextDate(today, *components, basis::Calendar::MatchingPolicy::nextTime,
                           basis::Calendar::SearchDirection::backward);
    // From one second before midnight, so that a date falling on today is still ahead.
    return days.nextDate(today.addingTimeInterval(-1), *components);
  });
}

std::optional<basis::Date> DataSourceObject::pastDate(const QString& key, std::uint64_t labelType) {
  return occurrenceAroundToday(key, labelType, true);
}

std::optional<basis::Date> DataSourceObject::futureDate(const QString& key,
                                                        std::uint64_t labelType) {
  return occurrenceAroundToday(key, labelType, false);
}

std::optional<basis::Date> DataSourceObject::thisYearDate(const QString& key,
                                                          std::uint64_t labelType) {
  return cachedDate(key, [&]() -> std::optional<basis::Date> {
    auto components = dateComponentsOfField(labelType);
    if (!components) return std::nullopt;
    const basis::Calendar days = calendar();
    components->year = days.component(basis::CalendarUnit::year, basis::Date::now());
    return days.date(*components);
  });
}

QList<basis::Date> DataSourceObject::datesOfFields(const QString& key, std::uint64_t labelType) {
  const QString fullKey = cacheKey(key);
  if (auto cached = cachedValueForKey(fullKey); cached && cached->isArray()) {
    QList<basis::Date> out;
    for (const auto& date : cached->toArray().value_or(basis::Value::Array{}))
      if (auto d = date.toDate()) out << *d;
    return out;
  }
  auto card = contact();
  if (!card) return {};
  const basis::Calendar days = calendar();
  QList<basis::Date> out;
  basis::Value::Array stored;
  for (const auto& field : card->fieldsOfType(3, labelType, 0, std::nullopt, merged_)) {
    const auto components =
        FieldKeyPaths::dateComponentsFromDictionary(field->fieldDictAsDictionary());
    if (auto date = dateWithYearOrPlaceholderYear(components, days)) {
      out << *date;
      stored << basis::Value(*date);
    }
  }
  setCachedValue(basis::Value(stored), fullKey);
  return out;
}

QList<basis::Date> DataSourceObject::otherDatesArray() {
  return datesOfFields(QStringLiteral("otherDatesArray"), 0);
}

QList<basis::Date> DataSourceObject::allDatesArray() {
  return datesOfFields(QStringLiteral("allDatesArray"), 4095);
}

} // namespace zentact
