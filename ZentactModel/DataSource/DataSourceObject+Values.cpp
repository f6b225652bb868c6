#include "DataSource.h"
#include "DataSourceObject.h"

#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Shared/Utilities/ContactColumnSortCollation.h"

#include <functional>

namespace zentact {

namespace {

using Getter = std::function<basis::KeyValue(DataSourceObject&)>;

basis::KeyValue text(const QString& value) {
  return basis::Value(value);
}
basis::KeyValue optionalText(const std::optional<QString>& value) {
  return value ? basis::Value(*value) : basis::Value();
}
basis::KeyValue list(const std::optional<QStringList>& value) {
  if (!value) return basis::Value();
  basis::Value::Array out;
  for (const auto& entry : *value) out.append(basis::Value(entry));
  return basis::Value(out);
}
basis::KeyValue date(const std::optional<basis::Date>& value) {
  return value ? basis::Value(*value) : basis::Value();
}
basis::KeyValue number(long long value) {
  return basis::Value(value);
}

QHash<QString, Getter> makeGetters() {
  QHash<QString, Getter> g;
  auto add = [&](const char* name, Getter getter) {
    g.insert(QString::fromLatin1(name), std::move(getter));
  };
  for (const char* name : {"title", "content", "localContent"})
    add(name, [n = QString::fromLatin1(name)](DataSourceObject& r) {
      return text(r.stringAttribute(n));
    });
  for (const char* name : {"prefix", "firstName", "middleName", "lastName", "suffix"})
    add(name, [n = QString::fromLatin1(name)](DataSourceObject& r) {
      return text(r.stringListAttribute(n));
    });
  add("nickname", [](DataSourceObject& r) {
    return text(r.fieldStringListValue(QStringLiteral("nickname"), 12));
  });
  const std::pair<const char*, std::uint64_t> nameLabels[] = {{"maidenName", 1},
                                                              {"phoneticFirstName", 2},
                                                              {"phoneticMiddleName", 3},
                                                              {"phoneticLastName", 4}};
  for (const auto& [name, label] : nameLabels)
    add(name, [n = QString::fromLatin1(name), l = label](DataSourceObject& r) {
      return text(r.nameFieldValue(n, l));
    });
  const std::pair<const char*, qsizetype> organization[] = {
      {"organization", 0}, {"department", 1}, {"office", 2}};
  for (const auto& [name, index] : organization)
    add(name, [n = QString::fromLatin1(name), i = index](DataSourceObject& r) {
      return text(r.fieldStringListValue(n, 14, i));
    });
  add("organizationString",
      [](DataSourceObject& r) { return optionalText(r.organizationString()); });
  add("departmentString", [](DataSourceObject& r) { return optionalText(r.departmentString()); });
  const std::pair<const char*, std::uint64_t> plainFields[] = {
      {"jobTitle", 19},        {"role", 16},           {"birthplace", 23}, {"deathplace", 24},
      {"expertise", 25},       {"hobbies", 26},        {"interests", 27},  {"primaryEmail", 4},
      {"primaryURL", 21},      {"calendarUserURL", 1}, {"calendarURL", 2}, {"freeBusyURL", 5},
      {"orgDirectoryURL", 28}, {"sourceURL", 17},      {"keyURL", 8}};
  for (const auto& [name, type] : plainFields)
    add(name, [n = QString::fromLatin1(name), t = type](DataSourceObject& r) {
      return text(r.fieldStringValue(n, t));
    });
  const std::pair<const char*, std::uint64_t> places[] = {
      {"primary", 0}, {"home", 8192}, {"work", 4096}};
  const std::pair<const char*, const char*> parts[] = {{"Street", "street"},
                                                       {"City", "city"},
                                                       {"State", "state"},
                                                       {"Country", "country"},
                                                       {"PostalCode", "zip"}};
  for (const auto& [place, modifier] : places) {
    for (const auto& [part, dictKey] : parts) {
      const QString name = QString::fromLatin1(place) + QString::fromLatin1(part);
      g.insert(name, [name, m = modifier, k = QString::fromLatin1(dictKey)](DataSourceObject& r) {
        return text(r.addressDictValue(name, m, k));
      });
    }
    const QString address = QString::fromLatin1(place) + QStringLiteral("Address");
    g.insert(address, [address, m = modifier](DataSourceObject& r) {
      return text(r.addressValue(address, m));
    });
    const QString im = QString::fromLatin1(place) + QStringLiteral("IM");
    g.insert(im, [im, m = modifier](DataSourceObject& r) {
      return text(r.instantMessageFieldValue(im, m));
    });
  }
  add("primaryPhone", [](DataSourceObject& r) {
    return text(r.phoneFieldValue(QStringLiteral("primaryPhone"), 4095, 0));
  });
  add("homePhone", [](DataSourceObject& r) {
    return text(r.phoneFieldValue(QStringLiteral("homePhone"), 4095, 8192));
  });
  // The plain phone label only: a work fax or work cell phone is no work phone.
  add("workPhone", [](DataSourceObject& r) {
    return text(r.phoneFieldValue(QStringLiteral("workPhone"), 0, 4096));
  });
  add("primaryMobile", [](DataSourceObject& r) {
    return text(r.mobilePhoneValue(QStringLiteral("primaryMobile"), 0));
  });
  for (const char* place : {"home", "work"}) {
    const std::uint64_t modifier = QLatin1String(place) == QLatin1String("home") ? 8192 : 4096;
    for (const auto& [kind, type] :
         {std::pair<const char*, std::uint64_t>{"Email", 4}, {"URL", 21}}) {
      const QString name = QString::fromLatin1(place) + QString::fromLatin1(kind);
      g.insert(name, [name, t = type, modifier](DataSourceObject& r) {
        return text(r.fieldStringValue(name, t, 4095, modifier));
      });
    }
  }
  // The networks of the social-profile field, by label.
  const std::pair<const char*, std::uint64_t> profiles[] = {
      {"facebook", 1},     {"googlePlus", 2}, {"twitter", 3},   {"linkedIn", 4},
      {"flickr", 5},       {"mySpace", 6},    {"sinaWeibo", 7}, {"tencentWeibo", 8},
      {"gamecenter", 9},   {"youtube", 10},   {"xing", 11},     {"yelp", 12},
      {"instagram", 13},   {"mastodon", 14},  {"bluesky", 15},  {"threads", 17},
      {"reddit", 18},      {"dribbble", 19},  {"github", 20},   {"pinterest", 21},
      {"linkedInFeed", 22}};
  for (const auto& [name, label] : profiles)
    add(name, [n = QString::fromLatin1(name), l = label](DataSourceObject& r) {
      return text(r.socialFieldValue(n, l));
    });
  add("tiktok", [](DataSourceObject& r) { return text(r.tiktok()); });
  for (int i = 1; i <= 10; ++i) {
    const QString name = QStringLiteral("custom") + QString::number(i);
    g.insert(name, [name](DataSourceObject& r) { return text(r.customFieldValue(name)); });
  }
  add("timeZone",
      [](DataSourceObject& r) { return text(r.namedFieldValue(QStringLiteral("timeZone"), 20)); });
  add("language",
      [](DataSourceObject& r) { return text(r.namedFieldValue(QStringLiteral("language"), 9)); });
  add("geoURL", [](DataSourceObject& r) { return text(r.geoURL()); });
  add("gender", [](DataSourceObject& r) { return text(r.gender()); });
  add("relationshipStatus",
      [](DataSourceObject& r) { return optionalText(r.relationshipStatus()); });
  add("formattedName", [](DataSourceObject& r) { return text(r.formattedName()); });
  add("formattedNameAsPerson", [](DataSourceObject& r) { return text(r.formattedNameAsPerson()); });
  add("hasPhoto", [](DataSourceObject& r) { return number(r.hasPhoto() ? 1 : 0); });
  add("hasAttachment", [](DataSourceObject& r) { return number(r.hasAttachment() ? 1 : 0); });
  using Flag = bool (DataSourceObject::*)();
  const std::pair<const char*, Flag> flags[] = {
      {"mark", &DataSourceObject::mark}, {"showDatesInCal", &DataSourceObject::showDatesInCal}};
  for (const auto& [name, flag] : flags)
    add(name, [f = flag](DataSourceObject& r) { return basis::KeyValue(basis::Value((r.*f)())); });
  using ConstFlag = bool (DataSourceObject::*)() const;
  const std::pair<const char*, ConstFlag> tests[] = {
      {"linked", &DataSourceObject::linked},
      {"hasPhoneNumber", &DataSourceObject::hasPhoneNumber},
      {"hasAddress", &DataSourceObject::hasAddress},
      {"hasEmail", &DataSourceObject::hasEmail},
      {"hasURLs", &DataSourceObject::hasURLs},
      {"hasSocialProfiles", &DataSourceObject::hasSocialProfiles},
      {"hasDates", &DataSourceObject::hasDates}};
  for (const auto& [name, test] : tests)
    add(name, [t = test](DataSourceObject& r) { return basis::KeyValue(basis::Value((r.*t)())); });
  add("classification", [](DataSourceObject& r) { return number(r.classification()); });
  add("customDict",
      [](DataSourceObject& r) { return basis::KeyValue(basis::Value(r.customDict())); });
  add("addressDictArray",
      [](DataSourceObject& r) { return basis::KeyValue(basis::Value(r.addressDictArray())); });
  add("anyString", [](DataSourceObject& r) { return optionalText(r.anyString()); });
  using Text = std::optional<QString> (DataSourceObject::*)();
  const std::pair<const char*, Text> texts[] = {
      {"nicknameString", &DataSourceObject::nicknameString},
      {"jobTitleString", &DataSourceObject::jobTitleString},
      {"officeString", &DataSourceObject::officeString},
      {"formattedNameString", &DataSourceObject::formattedNameString},
      {"formattedNameAsPersonString", &DataSourceObject::formattedNameAsPersonString}};
  for (const auto& [name, getter] : texts)
    add(name, [f = getter](DataSourceObject& r) { return optionalText((r.*f)()); });
  add("contentString", [](DataSourceObject& r) { return optionalText(r.contentString()); });
  add("localContentString",
      [](DataSourceObject& r) { return optionalText(r.localContentString()); });
  add("relatedSummary", [](DataSourceObject& r) { return text(r.relatedSummary()); });
  const std::pair<const char*, std::uint64_t> dates[] = {
      {"birthDate", 1}, {"anniversaryDate", 2},   {"deathDate", 3},
      {"otherDate", 0}, {"birthDateLastSort", 1}, {"anniversaryDateLastSort", 2}};
  for (const auto& [name, label] : dates)
    add(name, [n = QString::fromLatin1(name), l = label](DataSourceObject& r) {
      return date(r.dateFieldValue(n, l, true));
    });
  for (const auto& [name, label] : {std::pair<const char*, std::uint64_t>{"birthDateFirstSort", 1},
                                    {"anniversaryDateFirstSort", 2}})
    add(name, [n = QString::fromLatin1(name), l = label](DataSourceObject& r) {
      return date(r.dateFieldValue(n, l, false));
    });
  using DateGetter = std::optional<basis::Date> (DataSourceObject::*)();
  const std::pair<const char*, DateGetter> plainDates[] = {
      {"birthDateDate", &DataSourceObject::birthDateDate},
      {"anniversaryDateDate", &DataSourceObject::anniversaryDateDate},
      {"deathDateDate", &DataSourceObject::deathDateDate}};
  for (const auto& [name, getter] : plainDates)
    add(name, [f = getter](DataSourceObject& r) { return date((r.*f)()); });
  using Occurrence =
      std::optional<basis::Date> (DataSourceObject::*)(const QString&, std::uint64_t);
  const std::tuple<const char*, Occurrence, std::uint64_t> occurrences[] = {
      {"pastBirthdayDate", &DataSourceObject::pastDate, 1},
      {"pastAnniversaryDate", &DataSourceObject::pastDate, 2},
      {"futureBirthdayDate", &DataSourceObject::futureDate, 1},
      {"futureAnniversaryDate", &DataSourceObject::futureDate, 2},
      {"thisYearBirthdayDate", &DataSourceObject::thisYearDate, 1},
      {"thisYearAnniversaryDate", &DataSourceObject::thisYearDate, 2}};
  for (const auto& [name, getter, label] : occurrences)
    add(name, [n = QString::fromLatin1(name), f = getter, l = label](DataSourceObject& r) {
      return date((r.*f)(n, l));
    });
  auto dateList = [](const QList<basis::Date>& dates) {
    basis::Value::Array out;
    for (const auto& d : dates) out.append(basis::Value(d));
    return basis::KeyValue(basis::Value(out));
  };
  add("otherDatesArray", [dateList](DataSourceObject& r) { return dateList(r.otherDatesArray()); });
  add("allDatesArray", [dateList](DataSourceObject& r) { return dateList(r.allDatesArray()); });
  add("nameOrderSort", [](DataSourceObject& r) { return number(r.nameOrderSort()); });
  add("tags", [](DataSourceObject& r) {
    const QString raw = r.tagsRaw();
    return text(raw.isEmpty() ? nilStringThatSortsLast() : raw);
  });
  add("localTags", [](DataSourceObject& r) {
    const QString raw = r.localTagsRaw();
    return text(raw.isEmpty() ? nilStringThatSortsLast() : raw);
  });
  add("tagsRaw", [](DataSourceObject& r) { return text(r.tagsRaw()); });
  add("localTagsRaw", [](DataSourceObject& r) { return text(r.localTagsRaw()); });
  add("tagArray", [](DataSourceObject& r) { return list(r.tagArray()); });
  add("localTagArray", [](DataSourceObject& r) { return list(r.localTagArray()); });
  add("tagArrayUnsorted", [](DataSourceObject& r) { return list(r.tagArrayUnsorted()); });
  add("localTagArrayUnsorted", [](DataSourceObject& r) { return list(r.localTagArrayUnsorted()); });
  add("allTags", [](DataSourceObject& r) { return list(r.allTags()); });
  add("allAddressesArray",
      [](DataSourceObject& r) { return basis::KeyValue(basis::Value(r.allAddressesArray())); });
  add("addressBookTitle", [](DataSourceObject& r) { return text(r.addressBookTitle()); });
  add("lastModBy", [](DataSourceObject& r) { return text(r.lastModBy()); });
  add("createTime", [](DataSourceObject& r) { return date(r.createTime()); });
  add("lastModTime", [](DataSourceObject& r) { return date(r.lastModTime()); });
  add("lastViewedDate", [](DataSourceObject& r) { return date(r.lastViewedDate()); });
  add("modTimeSort", [](DataSourceObject& r) { return date(r.modTimeSort()); });
  add("retainedSort", [](DataSourceObject& r) { return number(r.retainedSort()); });
  add("access", [](DataSourceObject& r) { return number(r.access()); });
  add("localSortOrder", [](DataSourceObject& r) { return number(r.localSortOrder()); });
  add("contactType", [](DataSourceObject& r) { return number(r.contactType()); });
  add("contactTypeSort", [](DataSourceObject& r) { return number(r.contactType()); });
  add("containerSort", [](DataSourceObject& r) {
    const auto value = r.containerSort();
    return value ? number(*value) : basis::KeyValue(basis::Value());
  });
  add("tagSort", [](DataSourceObject& r) { return number(r.tagSort()); });
  for (const auto& [name, flag] : {std::pair<const char*, const char*>{"hasPhotoSort", "hasPhoto"},
                                   {"hasAttachmentSort", "hasAttachment"},
                                   {"linkedSort", "linked"},
                                   {"markSort", "mark"},
                                   {"showDatesSort", "showDatesInCal"}})
    add(name,
        [f = QString::fromLatin1(flag)](DataSourceObject& r) { return number(r.flagSort(f)); });
  add("isCompanySort", [](DataSourceObject& r) { return number(r.contactType() == 1 ? 0 : 1); });
  add("classificationSort", [](DataSourceObject& r) { return number(r.classificationSort()); });
  add("genderTypeSort", [](DataSourceObject& r) { return number(r.genderTypeSort()); });
  add("relationshipStatusSort",
      [](DataSourceObject& r) { return number(r.relationshipStatusSort()); });
  add("firstLastSort", [](DataSourceObject& r) { return text(r.firstLastSort(true)); });
  add("firstLastNoPhoneticSort", [](DataSourceObject& r) { return text(r.firstLastSort(false)); });
  add("lastFirstSort", [](DataSourceObject& r) { return text(r.lastFirstSort(true)); });
  add("lastFirstNoPhoneticSort", [](DataSourceObject& r) { return text(r.lastFirstSort(false)); });
  add("nonPersonNameSort", [](DataSourceObject& r) { return text(r.nonPersonNameSort()); });
  add("companySort", [](DataSourceObject& r) { return text(r.companySort()); });
  add("uid", [](DataSourceObject& r) { return text(r.uid()); });
  add("pathUID", [](DataSourceObject& r) { return text(r.pathUID()); });
  add("containerPathUID", [](DataSourceObject& r) { return text(r.containerPathUID()); });
  add("linkID", [](DataSourceObject& r) { return text(r.linkID()); });
  add("firstNameString", [](DataSourceObject& r) { return optionalText(r.firstNameString()); });
  add("lastNameString", [](DataSourceObject& r) { return optionalText(r.lastNameString()); });
  add("middleNameString", [](DataSourceObject& r) { return optionalText(r.middleNameString()); });
  add("titleString", [](DataSourceObject& r) { return optionalText(r.titleString()); });
  add("letterForSectionHeader", [](DataSourceObject& r) {
    // Revalidated against the current sort choice and phonetic preference at every call.
    const auto choice = static_cast<long long>(DataSource::prefColumnViewSortChoice());
    const bool phonetic = DataSource::prefSortUsesPhoneticNames();
    const auto letter = r.cachedValueForKey(QStringLiteral("letterForSection"));
    const auto cachedChoice = r.cachedValueForKey(QStringLiteral("columnSort"));
    const auto cachedPhonetic = r.cachedValueForKey(QStringLiteral("columnSortUsesPhoneticNames"));
    if (letter && cachedChoice && cachedChoice->toInt64() == choice && cachedPhonetic &&
        cachedPhonetic->toBool() == phonetic)
      return basis::KeyValue(*letter);
    r.setCachedValue(basis::Value(choice), QStringLiteral("columnSort"));
    r.setCachedValue(basis::Value(phonetic), QStringLiteral("columnSortUsesPhoneticNames"));
    const QString token = ContactColumnSortCollation::sectionHeaderToken(
        r, ContactColumnSortCollation::sortChoiceFromRawValue(static_cast<std::uint64_t>(choice)),
        phonetic);
    r.setCachedValue(basis::Value(token), QStringLiteral("letterForSection"));
    return text(token);
  });
  return g;
}

const QHash<QString, Getter>& getters() {
  static const QHash<QString, Getter> table = makeGetters();
  return table;
}

} // namespace

basis::KeyValue DataSourceObject::valueForKey(const QString& key) const {
  auto found = getters().constFind(key);
  if (found == getters().cend()) undefinedKey(key);
  // The getters fill the row's value cache; reading stays logically const.
  return (*found)(const_cast<DataSourceObject&>(*this));
}

} // namespace zentact
