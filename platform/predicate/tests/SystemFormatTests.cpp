// Every predicate format the system writes parses, evaluates to what its callers rely
// on over objects shaped like theirs, and survives predicateFormat() and reparsing.

#include "Fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace predicate::test {
namespace {

struct World {
  std::shared_ptr<Record> account = record({{"uid", v("A1")}, {"serviceEnabled", v(true)}, {"pendingAddition", v(false)},
                                            {"serviceName", v("CardDAV")}});
  std::shared_ptr<Record> pending = record({{"uid", v("A2")}, {"serviceEnabled", v(true)}, {"pendingAddition", v(true)}});
  std::shared_ptr<Record> mirror = record({{"uid", v("B1")}, {"ownedBy", obj(account)}, {"publishedTo", list({})}});
  std::shared_ptr<Record> localMirror = record({{"uid", v("B2")}, {"ownedBy", KeyValue()}, {"publishedTo", list({v(1)})}});
  std::shared_ptr<Record> book = record({{"uid", v("B1")}, {"objectInfo", obj(mirror)}});
  std::shared_ptr<Record> otherBook = record({{"uid", v("B9")}, {"objectInfo", obj(localMirror)}});
  std::shared_ptr<Record> organization = record({{"fieldType", v(14)}, {"fieldString", v(u"Ångström AG"_qs)},
                                                 {"fieldLabel", KeyValue()}, {"fieldLabelType", v(0)},
                                                 {"fieldDict", KeyValue()}});
  std::shared_ptr<Record> email = record({{"fieldType", v(4)}, {"fieldString", v("zoe@example.com")},
                                          {"fieldLabel", v("Work")}, {"fieldLabelType", v(2)}, {"fieldDict", KeyValue()}});
  std::shared_ptr<Record> address = record({{"fieldType", v(5)}, {"fieldString", KeyValue()}, {"fieldLabel", KeyValue()},
                                            {"fieldLabelType", v(1)},
                                            {"fieldDict", v(Value::Dictionary{{"city", "Paris"}, {"zip", "75001"}})}});
  std::shared_ptr<Record> attachment = record({{"attachmentType", v(0)}, {"title", v("Contract")}, {"fileName", v("c.pdf")}});
  std::shared_ptr<Record> contact = record({
      {"uid", v("C1")}, {"firstName", v(u"Zoë"_qs)}, {"middleName", KeyValue()}, {"lastName", v(u"Ångström"_qs)},
      {"title", v(u"Zoë Ångström"_qs)}, {"contactType", v(1)}, {"gender", v(2)}, {"status", v(4)},
      {"classification", v(0)}, {"localShowDatesInCal", v(true)}, {"localMark", v(false)},
      {"parentContainerDirect", obj(book)}, {"tags", list({v("Work")})}, {"localTags", KeyValue()},
      {"localLinkID", v("L1")}, {"localTitleSearchText", KeyValue()},
      {"fields", list({obj(organization), obj(email), obj(address)})}, {"attachmentExtras", list({obj(attachment)})},
      {"createTime", date(1000)}, {"objectInfo", KeyValue()}});
  std::shared_ptr<Record> syncable = record({
      {"uid", v("C1")}, {"parentContainer", obj(book)}, {"objectData", obj(contact)}, {"ownerLastModTime", date(100)},
      {"lastModTime", date(200)}, {"pendingSync", v(false)}, {"dateTimeAnyInternalModification", date(500)},
      {"remoteObject", KeyValue()}, {"syncsTo", list({v("x")})}});
  std::shared_ptr<Record> remote = record({{"remoteID", v("abc-DEF")}, {"remoteAlternativeID", v("ALT")},
                                           {"theRemoteService", obj(account)}, {"localObjectDirect", obj(contact)}});
  std::shared_ptr<Record> notification = record({{"uid", v("N1")}, {"ownerID", v("o1")}, {"type", v(3)},
                                                 {"ownedBy", obj(account)}});
  std::shared_ptr<Record> smartGroup = record({{"title", v("Friends")}, {"isMarkedDeleted", v(false)}});
  // A list row: search texts and tag lists by name.
  KeyValue row = v(Value::Dictionary{
      {"search", Value::Dictionary{{"anyString", u"zoë ångström acme"_qs}}},
      {"tagArray", Value::Array{"Work"}},
      {"tagArrayUnsorted", Value::Array{"Work", "Home"}},
      {"localTagArrayUnsorted", Value::Array{}},
      {"attributes", Value::Dictionary{{"firstName", "Zoë"}}},
      {"futureBirthdayDate", basis::Date(86400 * 3)},
      {"allDatesArray", Value::Array{basis::Date(10), basis::Date(86400 * 40)}},
      {"addressDictArray", Value::Array{Value::Dictionary{{"city", "Paris"}}, Value::Dictionary{{"city", "Lyon"}}}},
      {"received", basis::Date(5000)}, {"created", basis::Date(100)}});
};

struct Row {
  const char* what;
  QString format;
  QList<FormatArgument> arguments;
  KeyValue object;
  Variables variables;
  bool expected;
  // Object constants have no text form; such rows are not written back.
  bool roundTrip = true;
};

std::vector<Row> rows(const World& w) {
  const Value::Array enabledUIDs{"B1", "B3"};
  const auto bookExpression = Expression::keyPath(QStringLiteral("allDatesArray"));
  return {
      // Fetch helpers: containers, accounts, smart groups, notices.
      {"a book of an enabled account", "%K == nil || (%K.%K == TRUE && %K.%K == FALSE)",
       {"ownedBy", "ownedBy", "serviceEnabled", "ownedBy", "pendingAddition"}, obj(w.mirror), {}, true},
      {"a book of this computer", "%K == nil || (%K.%K == TRUE && %K.%K == FALSE)",
       {"ownedBy", "ownedBy", "serviceEnabled", "ownedBy", "pendingAddition"}, obj(w.localMirror), {}, true},
      {"an account pending addition is not enabled", "%K.%K == TRUE && %K.%K == FALSE",
       {"ownedBy", "serviceEnabled", "ownedBy", "pendingAddition"},
       obj(record({{"ownedBy", obj(w.pending)}})), {}, false},
      {"books of this computer", "%K == nil", {"ownedBy"}, obj(w.localMirror), {}, true},
      {"uid variable", "%K == $UID", {"uid"}, obj(w.mirror), {{"UID", v("B1")}}, true},
      {"uid variable, other uid", "%K == $UID", {"uid"}, obj(w.mirror), {{"UID", v("b1")}}, false},
      {"accounts by service name", "%K == $NAME", {"serviceName"}, obj(w.account), {{"NAME", v("CardDAV")}}, true},
      {"smart group title ignoring case", "%K ==[c] $NAME AND %K == NO", {"title", "isMarkedDeleted"},
       obj(w.smartGroup), {{"NAME", v("FRIENDS")}}, true},
      {"literal uid variable", "uid == $UID", {}, obj(w.notification), {{"UID", v("N1")}}, true},
      {"notices of an account", "%K == $OWNER AND %K == $TYPE AND %K == $SERVICE", {"ownerID", "type", "ownedBy"},
       obj(w.notification), {{"OWNER", v("o1")}, {"TYPE", v(3)}, {"SERVICE", obj(w.account)}}, true},
      {"notices of another account", "%K == $OWNER AND %K == $TYPE AND %K == $SERVICE", {"ownerID", "type", "ownedBy"},
       obj(w.notification), {{"OWNER", v("o1")}, {"TYPE", v(3)}, {"SERVICE", obj(w.pending)}}, false},
      {"uid ignoring case and diacritics", "%K ==[cd] $UID", {"uid"}, obj(w.notification), {{"UID", v(u"ń1"_qs)}}, true},
      {"changed since a date", "(%K == $CONTAINER) AND ((%K >= $DATE) OR %K == YES)",
       {"parentContainer", "dateTimeAnyInternalModification", "pendingSync"}, obj(w.syncable),
       {{"CONTAINER", obj(w.book)}, {"DATE", date(400)}}, true},
      {"not changed since a later date", "(%K == $CONTAINER) AND ((%K >= $DATE) OR %K == YES)",
       {"parentContainer", "dateTimeAnyInternalModification", "pendingSync"}, obj(w.syncable),
       {{"CONTAINER", obj(w.book)}, {"DATE", date(600)}}, false},
      {"live mirrors of a book", "(%K == $CONTAINER) AND (%K != nil)", {"parentContainer", "objectData"},
       obj(w.syncable), {{"CONTAINER", obj(w.book)}}, true},
      {"mirrors of another book", "(%K == $CONTAINER)", {"parentContainer"}, obj(w.syncable),
       {{"CONTAINER", obj(w.otherBook)}}, false},
      {"modified: owner time differs", "((%K == nil) OR (%K != %K) OR (%K == YES))",
       {"ownerLastModTime", "lastModTime", "ownerLastModTime", "pendingSync"}, obj(w.syncable), {}, true},
      {"modified, live", "(%K != nil) AND ((%K == nil) OR (%K != %K) OR (%K == YES))",
       {"objectData", "ownerLastModTime", "lastModTime", "ownerLastModTime", "pendingSync"}, obj(w.syncable), {}, true},
      {"modified in a book", "(%K == $CONTAINER) AND ((%K == nil) OR (%K != %K) OR (%K == YES))",
       {"parentContainer", "ownerLastModTime", "lastModTime", "ownerLastModTime", "pendingSync"}, obj(w.syncable),
       {{"CONTAINER", obj(w.book)}}, true},
      {"modified or changed after", "(%K == nil) OR (%K != %K) OR (%K > $DATE) OR (%K == YES)",
       {"ownerLastModTime", "lastModTime", "ownerLastModTime", "dateTimeAnyInternalModification", "pendingSync"},
       obj(w.syncable), {{"DATE", date(0)}}, true},
      {"modified in a book or changed after",
       "(%K == $CONTAINER) AND ((%K == nil) OR (%K != %K) OR (%K > $DATE) OR (%K == YES))",
       {"parentContainer", "ownerLastModTime", "lastModTime", "ownerLastModTime", "dateTimeAnyInternalModification",
        "pendingSync"},
       obj(w.syncable), {{"CONTAINER", obj(w.otherBook)}, {"DATE", date(0)}}, false},
      {"mirror by uid in a book", "%K == $CONTAINER AND %K ==[cd] $UID", {"parentContainer", "uid"}, obj(w.syncable),
       {{"CONTAINER", obj(w.book)}, {"UID", v("c1")}}, true},
      {"mirror by exact uid in a book", "%K == $CONTAINER AND %K == $UID", {"parentContainer", "uid"}, obj(w.syncable),
       {{"CONTAINER", obj(w.book)}, {"UID", v("c1")}}, false},
      {"cards of a book", "%K == $CONTAINER", {"parentContainerDirect"}, obj(w.contact), {{"CONTAINER", obj(w.book)}}, true},
      {"groups of an account", "%K == $SERVICE", {"ownerID"}, obj(w.notification), {{"SERVICE", v("o1")}}, true},
      {"cards of a link set", "%K == %@", {"localLinkID", "L1"}, obj(w.contact), {}, true},
      {"linked cards", "%K != nil", {"localLinkID"}, obj(w.contact), {}, true},
      {"group cards of a book", "(%K == %d) AND (%K == $container)", {"contactType", 2, "parentContainerDirect"},
       obj(w.contact), {{"container", obj(w.book)}}, false},
      {"organisation cards of books", "(%K == %d) AND (%K IN $containers)", {"contactType", 1, "parentContainerDirect"},
       obj(w.contact), {{"containers", list({obj(w.otherBook), obj(w.book)})}}, true},
      {"tagged cards of a book", "(%K != nil) AND (%K == $container)", {"tags", "parentContainerDirect"}, obj(w.contact),
       {{"container", obj(w.book)}}, true},
      {"tagged cards of books", "(%K != nil) AND (%K IN $containers)", {"tags", "parentContainerDirect"},
       obj(w.contact), {{"containers", list({obj(w.otherBook)})}}, false},
      {"cards with tags", "(%K != nil) OR (%K != nil)", {"tags", "localTags"}, obj(w.contact), {}, true},
      {"name pair ignoring case and accents", "(%K ==[cd] %@) && (%K ==[cd] %@)",
       {"firstName", "zoe", "lastName", "ANGSTROM"}, obj(w.contact), {}, true},
      {"organisation card by its organisation field",
       "(%K == %d) AND (SUBQUERY(%K, $field, ($field.%K == %d) && ($field.%K.length > 0 && $field.%K ==[cd] %@)).@count != 0)",
       {"contactType", 1, "fields", "fieldType", 14, "fieldString", "fieldString", "angstrom ag"}, obj(w.contact), {}, true},
      {"enabled books", "%K IN $enabledContainers", {"parentContainerDirect"}, obj(w.contact),
       {{"enabledContainers", list({obj(w.book)})}}, true},
      {"remote objects by one id", "%K == $IDS", {"remoteID"}, obj(w.remote), {{"IDS", v("abc-DEF")}}, true},
      {"remote objects by ids", "%K IN $IDS", {"remoteID"}, obj(w.remote),
       {{"IDS", v(Value::Array{"abc-def", "abc-DEF"})}}, true},
      {"remote objects by an alternative id", "%K == $ALTIDS", {"remoteAlternativeID"}, obj(w.remote),
       {{"ALTIDS", v("ALT")}}, true},
      {"remote objects by alternative ids", "%K IN $ALTIDS", {"remoteAlternativeID"}, obj(w.remote),
       {{"ALTIDS", v(Value::Array{"alt"})}}, false},
      {"remote objects of an account", "%K == $SERVICE", {"theRemoteService"}, obj(w.remote),
       {{"SERVICE", obj(w.account)}}, true},
      {"remote id prefix ignoring case", "%K BEGINSWITH[c] $PREFIX", {"remoteID"}, obj(w.remote), {{"PREFIX", v("ABC")}}, true},
      {"live smart groups", "isMarkedDeleted == NO", {}, obj(w.smartGroup), {}, true},
      // Smart-group date rows and saved filters.
      {"a to-many date within a range", "SUBQUERY(%@, $date, ($date >= %@) && ($date < %@)).@count != 0",
       {bookExpression, Value(basis::Date(0)), Value(basis::Date(86400))}, w.row, {}, true},
      {"a to-many date window", "SUBQUERY(%K, $date, $date >= %@ AND $date < %@).@count != 0",
       {"allDatesArray", Value(basis::Date(86400)), Value(basis::Date(86400 * 2))}, w.row, {}, false},
      {"a field of type and label whose text begins with",
       "SUBQUERY(fields, $row, $row.fieldType == %d AND $row.fieldLabelType == %d AND $row.fieldString.length > 0 AND "
       "$row.fieldString BEGINSWITH[cd] %@).@count != 0",
       {4, 2, "ZOE@"}, obj(w.contact), {}, true},
      {"a field with a custom label", "SUBQUERY(fields, $row, $row.fieldType == %d AND $row.fieldLabel == %@).@count != 0",
       {4, "Work"}, obj(w.contact), {}, true},
      {"a field whose text is empty or differs",
       "SUBQUERY(fields, $row, $row.fieldType == %d AND ($row.fieldString.length == 0 OR $row.fieldString != %@)).@count != 0",
       {4, "zoe@example.com"}, obj(w.contact), {}, false},
      {"no field of a type", "SUBQUERY(fields, $row, $row.fieldType == %d).@count == 0", {9}, obj(w.contact), {}, true},
      {"an address component", "SUBQUERY(fields, $row, $row.fieldType == %d AND $row.fieldDict CONTAINS[cd] %@).@count != 0",
       {5, "paris"}, obj(w.contact), {}, true},
      {"an attachment title", "SUBQUERY(attachmentExtras, $row, $row.attachmentType == %d AND $row.%K.length > 0 AND "
                              "$row.%K CONTAINS[cd] %@).@count != 0",
       {0, "title", "title", "tract"}, obj(w.contact), {}, true},
      {"no photo", "SUBQUERY(attachmentExtras, $row, $row.attachmentType == %d).@count == 0", {1}, obj(w.contact), {}, true},
      {"a date field exists", "SUBQUERY(%K, $x, $x.%K == %d).@count != 0", {"fields", "fieldType", 3}, obj(w.contact), {}, false},
      {"a card by e-mail", "SUBQUERY(%K, $x, ($x.%K == %d) && ($x.%K.length > 0 && $x.%K ==[cd] %@)).@count != 0",
       {"fields", "fieldType", 4, "fieldString", "fieldString", "ZOE@EXAMPLE.COM"}, obj(w.contact), {}, true},
      {"fields with text", "SUBQUERY(%K, $field, ($field.%K == %d) && $field.%K.length > 0).@count != 0",
       {"fields", "fieldType", 14, "fieldString"}, obj(w.contact), {}, true},
      {"special words", "contactType == %d AND gender == %d AND status == %d AND classification == %d", {1, 2, 4, 0},
       obj(w.contact), {}, true},
      {"flags by key", "%K == %d", {"localMark", 0}, obj(w.contact), {}, true},
      {"linked", "localLinkID != nil", {}, obj(w.contact), {}, true},
      {"only tag", "%K.@count == 1 AND ANY %K == %@", {"tagArray", "tagArray", "Work"}, w.row, {}, true},
      {"search text", "search.anyString CONTAINS[cd] %@", {u"ÅNGSTRÖM"_qs}, w.row, {}, true},
      {"birthday window on rows", "futureBirthdayDate >= %@ AND futureBirthdayDate < %@",
       {Value(basis::Date(0)), Value(basis::Date(86400 * 7))}, w.row, {}, true},
      {"any address city", "ANY %K ==[c] %@", {"addressDictArray.@unionOfObjects.city", "lyon"}, w.row, {}, true},
      {"an address component is set", "%K != nil", {"addressDictArray.@min.city"}, w.row, {}, true},
      {"row attributes", "%K == %@", {"attributes.firstName", u"Zoë"_qs}, w.row, {}, true},
      {"constant rules", "TRUEPREDICATE", {}, KeyValue(), {}, true},
      {"constant rules", "FALSEPREDICATE", {}, KeyValue(), {}, false},
      // Data source, tag list, searches and other stores.
      {"search template", "%K contains[cd] $normalizedSearchString", {"firstName"}, obj(w.contact),
       {{"normalizedSearchString", v("zo")}}, true},
      {"search template, normalised, negated", "NOT (%K contains[n] $normalizedSearchString)", {"firstName"},
       obj(w.contact), {{"normalizedSearchString", v("zo")}}, true},
      {"tag filter", "ANY %K IN %@ OR ANY %K IN %@",
       {"tagArrayUnsorted", Value(Value::Array{"Home"}), "localTagArrayUnsorted", Value(Value::Array{"Home"})}, w.row, {}, true},
      {"exclusion by identity", "NOT (SELF IN %@)", {KeyValue::List{obj(w.remote)}}, obj(w.contact), {}, true, false},
      {"one object", "SELF == %@", {w.contact}, obj(w.contact), {}, true, false},
      {"objects by identity", "SELF IN %@", {KeyValue::List{obj(w.contact)}}, obj(w.contact), {}, true, false},
      {"not an integer", "%K != %d", {"contactType", 2}, obj(w.contact), {}, true},
      {"set and not empty", "%K != nil AND %K != ''", {"lastName", "lastName"}, obj(w.contact), {}, true},
      {"older than a date", "%K < %@", {"lastModTime", Value(basis::Date(300))}, obj(w.syncable), {}, true},
      {"one of three", "%K == %@ OR %K == %@ OR %K == %@", {"uid", "X", "uid", "C1", "uid", "Y"}, obj(w.contact), {}, true},
      {"unsigned number, empty label", "%K == %lu AND (%K == nil OR %K == '')",
       {"fieldType", 14u, "fieldLabel", "fieldLabel"}, obj(w.organization), {}, true},
      {"nil or value", "%K == nil OR %K == %@", {"localLinkID", "localLinkID", ""}, obj(w.contact), {}, false},
      {"case-insensitive equality", "%K ==[c] %@", {"fieldString", u"ÅNGSTRÖM AG"_qs}, obj(w.organization), {}, true},
      {"long integer", "%K >= %ld", {"received", 4000L}, obj(record({{"received", v(4000.5)}})), {}, true},
      {"begins with ignoring case", "%K BEGINSWITH[c] %@", {"title", "zo"}, obj(w.contact), {}, true},
      {"begins with ignoring case and accents", "%K BEGINSWITH[cd] %@", {"title", "zoe a"}, obj(w.contact), {}, true},
      {"in a set, set", "%K IN %@ AND %K != nil", {"uid", Value(enabledUIDs), "uid", }, obj(w.mirror), {}, true},
      {"in a list of strings", "%K IN %@", {"uid", Value(enabledUIDs)}, obj(w.notification), {}, false},
      {"to-one key path", "%K.%K == %d", {"parentObject", "contactType", 1},
       obj(record({{"parentObject", obj(w.contact)}})), {}, true},
      {"two to-one steps", "%K.%K.%K == %@", {"parentContainerDirect", "objectInfo", "uid", "B1"}, obj(w.contact), {}, true},
      {"two to-one steps into a set", "%K.%K.%K IN %@", {"parentContainerDirect", "objectInfo", "uid", Value(enabledUIDs)},
       obj(w.contact), {}, true},
      {"either set", "(%K != nil) || (%K != nil)", {"middleName", "localTags"}, obj(w.contact), {}, false},
      {"types up to one, shown in calendar", "(%K <= %d) && (%K == YES)", {"contactType", 1, "localShowDatesInCal"},
       obj(w.contact), {}, true},
      {"two integers", "(%K == %d) && (%K == %d)", {"gender", 2, "status", 4}, obj(w.contact), {}, true},
      {"one integer in parentheses", "(%K == %d)", {"gender", 1}, obj(w.contact), {}, false},
      {"gone and old", "(%K == nil) AND (%K < %@)", {"remoteObject", "lastModTime", Value(basis::Date(250))},
       obj(w.syncable), {}, true},
      {"received or created in a window", "(%K >= %@ AND %K < %@) OR (%K >= %@ AND %K < %@)",
       {"received", Value(basis::Date(0)), "received", Value(basis::Date(10)), "created", Value(basis::Date(50)),
        "created", Value(basis::Date(150))},
       w.row, {}, true},
      {"whole seconds", "(%K >= %ld || %K >= %ld)",
       {"received", 6000L, "created", 99L}, obj(record({{"received", date(5000)}, {"created", v(100)}})), {}, true},
      {"three contains", "(%K contains[cd] %@) OR (%K contains[cd] %@) OR (%K contains[cd] %@)",
       {"firstName", "x", "lastName", "strom", "title", "y"}, obj(w.contact), {}, true},
      {"field text ignoring case", "fieldString ==[c] %@", {"ZOE@EXAMPLE.COM"}, obj(w.email), {}, true},
      {"company index", "fieldType == %d AND parentObject.parentContainerDirect IN %@ AND parentObject.contactType IN %@ AND "
                        "fieldString.length > 0",
       {14, KeyValue::List{obj(w.book)}, Value(Value::Array{1})},
       obj(record({{"fieldType", v(14)}, {"fieldString", v("ACME")}, {"parentObject", obj(w.contact)}})), {}, true, false},
      {"migration", "localTitleSearchText == NIL AND title != NIL", {}, obj(w.contact), {}, true},
      {"live data", "objectData != nil", {}, obj(w.syncable), {}, true},
      {"a book's cards by uid", "parentContainerDirect == %@ AND (objectInfo.uid IN %@ OR objectInfo.xProps != nil)",
       {w.book, Value(Value::Array{"C1"})}, obj(w.contact), {}, false, false},
      {"in a list of books", "parentContainerDirect IN %@", {KeyValue::List{obj(w.book)}}, obj(w.contact), {}, true, false},
      {"published", "publishedTo.@count > 0", {}, obj(w.localMirror), {}, true},
      {"remote ids with a local object", "remoteID IN %@ AND localObjectDirect != nil", {Value(Value::Array{"abc-DEF"})},
       obj(w.remote), {}, true},
      {"no remote object, synced somewhere", "remoteObject == NIL AND syncsTo.@count > 0", {}, obj(w.syncable), {}, true},
      {"uid", "uid == %@", {"C1"}, obj(w.contact), {}, true},
      {"uid ignoring case", "uid ==[c] %@", {"c1"}, obj(w.contact), {}, true},
      {"uuid", "uuid == %@", {"u"}, obj(record({{"uuid", v("u")}})), {}, true},
  };
}

TEST(SystemFormats, ParseEvaluateAndWriteBack) {
  const World world;
  for (const Row& row : rows(world)) {
    SCOPED_TRACE(std::string(row.what) + ": " + row.format.toStdString());
    PredicatePtr predicate;
    ASSERT_NO_THROW(predicate = Predicate::withFormat(row.format, row.arguments));
    const PredicatePtr bound = row.variables.isEmpty() ? predicate : predicate->withSubstitutionVariables(row.variables);
    EXPECT_EQ(bound->evaluate(row.object), row.expected);
    // Variables given at evaluation act as substituted ones.
    EXPECT_EQ(predicate->evaluate(row.object, row.variables), row.expected);
    if (!row.roundTrip) continue;
    const QString text = predicate->predicateFormat();
    SCOPED_TRACE("written as " + text.toStdString());
    PredicatePtr reread;
    ASSERT_NO_THROW(reread = Predicate::withFormat(text));
    EXPECT_TRUE(*reread == *predicate);
    EXPECT_EQ(reread->predicateFormat(), text);
  }
}

} // namespace
} // namespace predicate::test
