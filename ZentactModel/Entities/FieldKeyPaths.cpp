#include "FieldKeyPaths.h"

#include "Field.h"

#include <QStringList>

#include <limits>

namespace zentact {

namespace {

struct TypeRow {
  std::uint64_t type;
  const char* key;
  QStringList subKeys; // sub-type i + 1, unless numbered below
  QList<std::pair<int, const char*>> numbered;
};

QHash<QString, long long> buildTable() {
  const QList<TypeRow> rows = {
      {0, "addressField", {}, {}},
      {1, "calendarUserURLField", {}, {}},
      {2, "calendarURLField", {}, {}},
      {3, "dateField", {"birthDate", "anniversaryDate", "deathDate"}, {}},
      {4, "emailField", {}, {}},
      {5, "freeBusyURLField", {}, {}},
      {6, "geoURLField", {}, {}},
      {7,
       "instantMessageURLField",
       {"aimIMService", "jabberIMService", "msnIMService", "yahooIMService", "icqIMService",
        "googleTalkIMService", "skypeIMService", "qqIMService", "gadugaduIMService",
        "facebookIMService", "whatsAppIMService", "tikTokIMService"},
       {{100, "telegramIMService"}, {101, "signalIMService"}, {102, "microsoftTeamsIMService"}}},
      {8, "keyField", {}, {}},
      {9, "languageField", {}, {}},
      {10, "memberURLField", {}, {}},
      {11,
       "nameField",
       {"maidenName", "phoneticFirstName", "phoneticMiddleName", "phoneticLastName"},
       {}},
      {12, "nicknameField", {}, {}},
      {13, "noteField", {}, {}},
      {14, "organizationField", {}, {}},
      {15,
       "relatedField",
       {"contactRelated",       "acquaintanceRelated", "friendRelated",
        "metRelated",           "coworkerRelated",     "colleagueRelated",
        "coresidentRelated",    "neighborRelated",     "childRelated",
        "parentRelated",        "siblingRelated",      "spouseRelated",
        "kinRelated",           "museRelated",         "crushRelated",
        "dateRelated",          "sweetheartRelated",   "meRelated",
        "agentRelated",         "emergencyRelated",    "motherRelated",
        "fatherRelated",        "brotherRelated",      "sisterRelated",
        "partnerRelated",       "sonRelated",          "daughterRelated",
        "assistantRelated",     "managerRelated",      "significantOtherRelated",
        "fatherInLawRelated",   "motherInLawRelated",  "sonInLawRelated",
        "daughterInLawRelated", "brotherInLawRelated", "sisterInLawRelated",
        "nephewRelated",        "nieceRelated",        "cousinRelated",
        "grandFatherRelated",   "grandMotherRelated",  "grandSonRelated",
        "grandDaughterRelated", "grandChildRelated",   "grandParentRelated",
        "auntRelated",          "uncleRelated",        "familyRelated"},
       {}},
      {16, "roleField", {}, {}},
      {17, "sourceURLField", {}, {}},
      {18,
       "phoneField",
       {"textPhone", "faxPhone", "cellPhone", "videoPhone", "pagerPhone", "ttyPhone", "iPhone",
        "mainPhone", "carPhone", "assistantPhone", "callbackPhone", "line2Phone"},
       {}},
      {19, "titleField", {}, {}},
      {20, "timezoneField", {}, {}},
      {21, "urlField", {"homePageURL"}, {}},
      {22, "xmlField", {}, {}},
      {23, "birthplaceField", {}, {}},
      {24, "deathplaceField", {}, {}},
      {25, "expertiseField", {}, {}},
      {26, "hobbyField", {}, {}},
      {27, "interestField", {}, {}},
      {28, "orgDirectoryURLField", {}, {}},
      {29,
       "socialProfileField",
       {"facebookProfile",   "googlePlusProfile",  "twitterProfile",   "linkedInProfile",
        "flickrProfile",     "mySpaceProfile",     "sinaWeiboProfile", "tencentWeiboProfile",
        "gamecenterProfile", "youtubeProfile",     "xingProfile",      "yelpProfile",
        "instagramProfile",  "mastodonProfile",    "blueskyProfile",   "tiktokProfile",
        "threadsProfile",    "redditProfile",      "dribbbleProfile",  "githubProfile",
        "pinterestProfile",  "linkedInFeedProfile"},
       {}},
      {100, "customField", {}, {}},
      {300, "otherField", {}, {}},
  };
  QHash<QString, long long> table;
  for (const TypeRow& row : rows) {
    const QString generic = QString::fromLatin1(row.key);
    table.insert(generic, Field::fieldKeyWithType(row.type, 0));
    for (qsizetype i = 0; i < row.subKeys.size(); ++i)
      table.insert(generic + QLatin1Char('.') + row.subKeys[i],
                   Field::fieldKeyWithType(row.type, std::uint64_t(i + 1)));
    for (const auto& [subType, subKey] : row.numbered)
      table.insert(generic + QLatin1Char('.') + QString::fromLatin1(subKey),
                   Field::fieldKeyWithType(row.type, std::uint64_t(subType)));
  }
  return table;
}

const char* const kAttachmentWords[] = {"file", "photo", "logo", "sound", "key"};

std::uint64_t modifierFromWord(const QString& word) {
  if (word == QStringLiteral("home")) return kFieldHomeModifier;
  if (word == QStringLiteral("work")) return kFieldWorkModifier;
  if (word == QStringLiteral("other")) return kFieldOtherModifier;
  return 0;
}

std::optional<long long> integerFrom(const basis::Value& v) {
  if (const auto* text = v.stringIf()) {
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    const long long n = trimmed.toLongLong(&ok);
    return ok ? std::optional<long long>(n) : std::nullopt;
  }
  if (v.isUnsigned()) {
    const auto u = v.toUInt64();
    if (!u || *u > std::uint64_t(std::numeric_limits<long long>::max())) return std::nullopt;
    return static_cast<long long>(*u);
  }
  if (v.isBool()) return std::nullopt;
  if (const auto i = v.toInt64()) return *i;
  if (const auto d = v.toDouble()) return static_cast<long long>(*d);
  return std::nullopt;
}

const QList<std::pair<const char*, basis::CalendarUnit>>& dateParts() {
  static const QList<std::pair<const char*, basis::CalendarUnit>> parts = {
      {"year", basis::CalendarUnit::year},     {"month", basis::CalendarUnit::month},
      {"day", basis::CalendarUnit::day},       {"hour", basis::CalendarUnit::hour},
      {"minute", basis::CalendarUnit::minute}, {"second", basis::CalendarUnit::second},
  };
  return parts;
}

} // namespace

const QHash<QString, long long>& FieldKeyPaths::fieldKeyDict() {
  static const QHash<QString, long long> table = buildTable();
  return table;
}

const QHash<long long, QString>& FieldKeyPaths::inverseFieldKeyDict() {
  static const QHash<long long, QString> inverse = [] {
    QHash<long long, QString> out;
    const auto& table = fieldKeyDict();
    for (auto it = table.cbegin(); it != table.cend(); ++it) out.insert(it.value(), it.key());
    return out;
  }();
  return inverse;
}

std::optional<long long> FieldKeyPaths::fieldKeyNumFromString(const QString& key) {
  const auto& table = fieldKeyDict();
  if (const auto it = table.constFind(key); it != table.cend()) return *it;
  const qsizetype dot = key.indexOf(QLatin1Char('.'));
  if (dot < 0) return std::nullopt;
  if (const auto it = table.constFind(key.left(dot)); it != table.cend()) return *it;
  return std::nullopt;
}

std::optional<QString> FieldKeyPaths::stringFromFieldType(std::uint64_t type,
                                                          std::uint64_t labelType) {
  const auto& inverse = inverseFieldKeyDict();
  if (const auto it =
          inverse.constFind(Field::fieldKeyWithType(type, labelType & kFieldSubTypeMask));
      it != inverse.cend())
    return *it;
  if (const auto it = inverse.constFind(Field::fieldKeyWithType(type, 0)); it != inverse.cend())
    return *it;
  return std::nullopt;
}

std::optional<QString> FieldKeyPaths::keyPathForFieldType(
    std::uint64_t type, std::uint64_t labelType, const std::optional<QString>& customLabel) {
  auto path = stringFromFieldType(type, labelType);
  if (!path) return std::nullopt;
  if (labelType & kFieldHomeModifier)
    *path += QStringLiteral("|home");
  else if (labelType & kFieldWorkModifier)
    *path += QStringLiteral("|work");
  else if (labelType & kFieldOtherModifier)
    *path += QStringLiteral("|other");
  if (customLabel) *path += QLatin1Char(':') + *customLabel;
  return path;
}

std::optional<FieldKeyPath> FieldKeyPaths::fieldFromKeyPath(const QString& keyPath) {
  const QStringList pieces = keyPath.split(QLatin1Char(':'));
  const QStringList keyParts = pieces.first().split(QLatin1Char('|'));
  const auto number = fieldKeyNumFromString(keyParts.first());
  if (!number) return std::nullopt;
  FieldKeyPath field;
  field.fieldType = Field::fieldTypeFromKey(*number);
  field.labelType =
      Field::fieldLabelFromKey(*number) | (keyParts.size() > 1 ? modifierFromWord(keyParts[1]) : 0);
  if (pieces.size() >= 2) field.customLabel = pieces[1];
  return field;
}

std::optional<QString> FieldKeyPaths::keyPathForFieldTypeStringListIndex(std::uint64_t type,
                                                                         std::uint64_t index) {
  const auto path = keyPathForFieldType(type, 0, std::nullopt);
  if (!path) return std::nullopt;
  return *path + QLatin1Char('#') + QString::number(index);
}

std::optional<FieldKeyPath> FieldKeyPaths::stringListFieldFromKeyPath(const QString& keyPath) {
  const QStringList pieces = keyPath.split(QLatin1Char('#'));
  auto field = fieldFromKeyPath(pieces.first());
  if (!field) return std::nullopt;
  if (pieces.size() >= 2) {
    QString index = pieces[1];
    if (index.startsWith(QLatin1Char('+'))) index = index.mid(1);
    bool ok = false;
    const auto n = index.toULongLong(&ok);
    field->stringListIndex = ok && !index.isEmpty() && index[0].isDigit() ? n : 0;
  }
  return field;
}

std::optional<QString> FieldKeyPaths::keyPathForFieldTypeFieldDictKey(std::uint64_t type,
                                                                      const QString& key) {
  const auto path = keyPathForFieldType(type, 0, std::nullopt);
  if (!path) return std::nullopt;
  return *path + QLatin1Char('/') + key;
}

std::optional<FieldKeyPath> FieldKeyPaths::fieldDictFieldFromKeyPath(const QString& keyPath) {
  const QStringList pieces = keyPath.split(QLatin1Char('/'));
  auto field = fieldFromKeyPath(pieces.first());
  if (!field) return std::nullopt;
  if (pieces.size() >= 2) field->fieldDictKey = pieces[1];
  return field;
}

std::optional<QString> FieldKeyPaths::keyPathForAttachmentType(std::uint64_t type) {
  if (type > 4) return std::nullopt;
  return QString::fromLatin1(kAttachmentWords[type]);
}

std::optional<std::uint64_t> FieldKeyPaths::attachmentTypeFromKeyPath(const QString& keyPath) {
  for (std::uint64_t i = 0; i < 5; ++i)
    if (keyPath == QLatin1String(kAttachmentWords[i])) return i;
  return std::nullopt;
}

basis::DateComponents FieldKeyPaths::dateComponentsFromDictionary(
    const std::optional<basis::Value::Dictionary>& dict) {
  basis::DateComponents components;
  if (!dict) return components;
  for (const auto& [key, unit] : dateParts()) {
    const auto it = dict->constFind(QString::fromLatin1(key));
    if (it == dict->cend()) continue;
    if (const auto n = integerFrom(*it)) components.setValue(unit, *n);
  }
  const basis::Value zoneValue = dict->value(QStringLiteral("timezone"));
  if (const auto* zone = zoneValue.stringIf())
    components.timeZone = basis::TimeZone::withIdentifier(*zone);
  return components;
}

std::optional<basis::Value::Dictionary> FieldKeyPaths::dictionaryFromDateComponents(
    const std::optional<basis::DateComponents>& components) {
  if (!components) return std::nullopt;
  basis::Value::Dictionary dict;
  for (const auto& [key, unit] : dateParts()) {
    const auto v = components->value(unit);
    if (v && *v != std::numeric_limits<long long>::max()) dict.insert(QString::fromLatin1(key), *v);
  }
  if (components->timeZone)
    dict.insert(QStringLiteral("timezone"), components->timeZone->identifier());
  if (dict.isEmpty()) return std::nullopt;
  return dict;
}

} // namespace zentact
