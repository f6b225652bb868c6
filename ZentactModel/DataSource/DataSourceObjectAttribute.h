#pragma once
// The key-value names of a row's readable properties, as list columns, sort descriptors
// and predicates address them; each name is the getter's own. Constant text, any thread.

#include <QString>
#include <QStringList>

namespace zentact {

struct DataSourceObjectAttribute {
  static QString retainedSort() { return QStringLiteral("retainedSort"); }
  static QString access() { return QStringLiteral("access"); }
  static QString prefix() { return QStringLiteral("prefix"); }
  static QString title() { return QStringLiteral("title"); }
  static QString firstName() { return QStringLiteral("firstName"); }
  static QString middleName() { return QStringLiteral("middleName"); }
  static QString lastName() { return QStringLiteral("lastName"); }
  static QString nickname() { return QStringLiteral("nickname"); }
  static QString suffix() { return QStringLiteral("suffix"); }
  static QString maidenName() { return QStringLiteral("maidenName"); }
  static QString phoneticFirstName() { return QStringLiteral("phoneticFirstName"); }
  static QString phoneticMiddleName() { return QStringLiteral("phoneticMiddleName"); }
  static QString phoneticLastName() { return QStringLiteral("phoneticLastName"); }
  static QString firstLastSort() { return QStringLiteral("firstLastSort"); }
  static QString firstLastNoPhoneticSort() { return QStringLiteral("firstLastNoPhoneticSort"); }
  static QString lastFirstSort() { return QStringLiteral("lastFirstSort"); }
  static QString lastFirstNoPhoneticSort() { return QStringLiteral("lastFirstNoPhoneticSort"); }
  static QString containerSort() { return QStringLiteral("containerSort"); }
  static QString content() { return QStringLiteral("content"); }
  static QString organization() { return QStringLiteral("organization"); }
  static QString departmentString() { return QStringLiteral("departmentString"); }
  static QString organizationString() { return QStringLiteral("organizationString"); }
  static QString department() { return QStringLiteral("department"); }
  static QString office() { return QStringLiteral("office"); }
  static QString jobTitle() { return QStringLiteral("jobTitle"); }
  static QString role() { return QStringLiteral("role"); }
  static QString primaryPhone() { return QStringLiteral("primaryPhone"); }
  static QString primaryMobile() { return QStringLiteral("primaryMobile"); }
  static QString primaryEmail() { return QStringLiteral("primaryEmail"); }
  static QString primaryAddress() { return QStringLiteral("primaryAddress"); }
  static QString primaryStreet() { return QStringLiteral("primaryStreet"); }
  static QString primaryCity() { return QStringLiteral("primaryCity"); }
  static QString primaryState() { return QStringLiteral("primaryState"); }
  static QString primaryPostalCode() { return QStringLiteral("primaryPostalCode"); }
  static QString primaryCountry() { return QStringLiteral("primaryCountry"); }
  static QString primaryURL() { return QStringLiteral("primaryURL"); }
  static QString primaryIM() { return QStringLiteral("primaryIM"); }
  static QString homePhone() { return QStringLiteral("homePhone"); }
  static QString homeEmail() { return QStringLiteral("homeEmail"); }
  static QString homeAddress() { return QStringLiteral("homeAddress"); }
  static QString homeStreet() { return QStringLiteral("homeStreet"); }
  static QString homeCity() { return QStringLiteral("homeCity"); }
  static QString homeState() { return QStringLiteral("homeState"); }
  static QString homePostalCode() { return QStringLiteral("homePostalCode"); }
  static QString homeCountry() { return QStringLiteral("homeCountry"); }
  static QString homeURL() { return QStringLiteral("homeURL"); }
  static QString homeIM() { return QStringLiteral("homeIM"); }
  static QString workPhone() { return QStringLiteral("workPhone"); }
  static QString workEmail() { return QStringLiteral("workEmail"); }
  static QString workAddress() { return QStringLiteral("workAddress"); }
  static QString workStreet() { return QStringLiteral("workStreet"); }
  static QString workCity() { return QStringLiteral("workCity"); }
  static QString workState() { return QStringLiteral("workState"); }
  static QString workPostalCode() { return QStringLiteral("workPostalCode"); }
  static QString workCountry() { return QStringLiteral("workCountry"); }
  static QString workURL() { return QStringLiteral("workURL"); }
  static QString workIM() { return QStringLiteral("workIM"); }
  static QString gender() { return QStringLiteral("gender"); }
  static QString relationshipStatus() { return QStringLiteral("relationshipStatus"); }
  static QString relatedSummary() { return QStringLiteral("relatedSummary"); }
  static QString birthDate() { return QStringLiteral("birthDate"); }
  static QString anniversaryDate() { return QStringLiteral("anniversaryDate"); }
  static QString deathDate() { return QStringLiteral("deathDate"); }
  static QString otherDate() { return QStringLiteral("otherDate"); }
  static QString language() { return QStringLiteral("language"); }
  static QString timeZone() { return QStringLiteral("timeZone"); }
  static QString birthplace() { return QStringLiteral("birthplace"); }
  static QString deathplace() { return QStringLiteral("deathplace"); }
  static QString hobbies() { return QStringLiteral("hobbies"); }
  static QString interests() { return QStringLiteral("interests"); }
  static QString expertise() { return QStringLiteral("expertise"); }
  static QString tags() { return QStringLiteral("tags"); }
  static QString tagArray() { return QStringLiteral("tagArray"); }
  static QString localTagArray() { return QStringLiteral("localTagArray"); }
  static QString tagArrayUnsorted() { return QStringLiteral("tagArrayUnsorted"); }
  static QString localTagArrayUnsorted() { return QStringLiteral("localTagArrayUnsorted"); }
  static QString allAddressesArray() { return QStringLiteral("allAddressesArray"); }
  static QString companySort() { return QStringLiteral("companySort"); }
  static QString lastViewedDate() { return QStringLiteral("lastViewedDate"); }
  static QString localTags() { return QStringLiteral("localTags"); }
  static QString localSortOrder() { return QStringLiteral("localSortOrder"); }
  static QString localContent() { return QStringLiteral("localContent"); }
  static QString facebook() { return QStringLiteral("facebook"); }
  static QString twitter() { return QStringLiteral("twitter"); }
  static QString mastodon() { return QStringLiteral("mastodon"); }
  static QString bluesky() { return QStringLiteral("bluesky"); }
  static QString dribbble() { return QStringLiteral("dribbble"); }
  static QString github() { return QStringLiteral("github"); }
  static QString threads() { return QStringLiteral("threads"); }
  static QString reddit() { return QStringLiteral("reddit"); }
  static QString pinterest() { return QStringLiteral("pinterest"); }
  static QString linkedInFeed() { return QStringLiteral("linkedInFeed"); }
  static QString tiktok() { return QStringLiteral("tiktok"); }
  static QString linkedIn() { return QStringLiteral("linkedIn"); }
  static QString instagram() { return QStringLiteral("instagram"); }
  static QString youtube() { return QStringLiteral("youtube"); }
  static QString custom1() { return QStringLiteral("custom1"); }
  static QString custom2() { return QStringLiteral("custom2"); }
  static QString custom3() { return QStringLiteral("custom3"); }
  static QString custom4() { return QStringLiteral("custom4"); }
  static QString custom5() { return QStringLiteral("custom5"); }
  static QString custom6() { return QStringLiteral("custom6"); }
  static QString custom7() { return QStringLiteral("custom7"); }
  static QString custom8() { return QStringLiteral("custom8"); }
  static QString custom9() { return QStringLiteral("custom9"); }
  static QString custom10() { return QStringLiteral("custom10"); }
  static QString calendarUserURL() { return QStringLiteral("calendarUserURL"); }
  static QString calendarURL() { return QStringLiteral("calendarURL"); }
  static QString freeBusyURL() { return QStringLiteral("freeBusyURL"); }
  static QString orgDirectoryURL() { return QStringLiteral("orgDirectoryURL"); }
  static QString sourceURL() { return QStringLiteral("sourceURL"); }
  static QString geoURL() { return QStringLiteral("geoURL"); }
  static QString addressBookTitle() { return QStringLiteral("addressBookTitle"); }
  static QString createTime() { return QStringLiteral("createTime"); }
  static QString lastModTime() { return QStringLiteral("lastModTime"); }
  static QString lastModBy() { return QStringLiteral("lastModBy"); }
  static QString modTimeSort() { return QStringLiteral("modTimeSort"); }
  static QString tagSort() { return QStringLiteral("tagSort"); }
  static QString hasPhotoSort() { return QStringLiteral("hasPhotoSort"); }
  static QString hasAttachmentSort() { return QStringLiteral("hasAttachmentSort"); }
  static QString linkedSort() { return QStringLiteral("linkedSort"); }
  static QString markSort() { return QStringLiteral("markSort"); }
  static QString showDatesSort() { return QStringLiteral("showDatesSort"); }
  static QString isCompanySort() { return QStringLiteral("isCompanySort"); }
  static QString classificationSort() { return QStringLiteral("classificationSort"); }
  static QString genderTypeSort() { return QStringLiteral("genderTypeSort"); }
  static QString formattedName() { return QStringLiteral("formattedName"); }
  static QString relationshipStatusSort() { return QStringLiteral("relationshipStatusSort"); }
  // Every name above, in declaration order.
  static const QStringList& allNames();
};

} // namespace zentact
