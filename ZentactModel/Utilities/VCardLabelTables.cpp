#include "VCardLabelTables.h"

#include <utility>
#include <vector>

namespace zentact::VCardLabelTables {
namespace {

using Table = std::vector<std::pair<QString, int>>;

// Ordered, so that the case-insensitive fallback is deterministic: "facebook" (social 1)
// comes before "Facebook" (messaging 10), "Tiktok" before "TikTok".
void addRun(Table& table, std::initializer_list<const char*> keys, int first) {
  for (const char* key : keys) table.emplace_back(QString::fromLatin1(key), first++);
}

void addSame(Table& table, std::initializer_list<const char*> keys, int number) {
  for (const char* key : keys) table.emplace_back(QString::fromLatin1(key), number);
}

Table makeTypeTable() {
  Table t;
  addRun(t, {"text", "fax", "cell", "video", "pager"}, 1);
  addSame(t, {"textphone"}, 6);
  addRun(t, {"iPhone", "main", "car"}, 7);
  addSame(t,
          {"voice", "internet", "X400", "X509", "pgp", "dom", "intl", "postal", "parcel",
           "personal", "business", "mobile"},
          kIgnoredType);
  addRun(t, {"contact",   "acquaintance", "friend",   "met",   "co-worker",
             "colleague", "co-resident",  "neighbor", "child", "parent",
             "sibling",   "spouse",       "kin",      "muse",  "crush",
             "date",      "sweetheart",   "me",       "agent", "emergency"},
         1);
  addRun(t,
         {"mother", "father", "brother", "sister", "partner", "son", "daughter", "assistant",
          "manager"},
         21);
  addRun(t,
         {"father-in-law", "mother-in-law", "son-in-law", "daughter-in-law", "brother-in-law",
          "sister-in-law", "nephew", "niece", "cousin"},
         31);
  // "granddaugther" is the spelling other clients write and read back.
  addRun(t,
         {"grandfather", "grandmother", "grandson", "granddaugther", "grandchild", "grandparent",
          "aunt", "uncle", "family"},
         40);
  addRun(t, {"facebook",  "google+",      "twitter",    "linkedin",    "flickr",  "myspace",
             "sinaweibo", "tencentweibo", "gamecenter", "YouTube",     "Xing",    "Yelp",
             "Instagram", "Mastodon",     "Bluesky",    "Tiktok",      "Threads", "Reddit",
             "Dribbble",  "Github",       "Pinterest",  "LinkedInFeed"},
         1);
  addRun(t,
         {"AIM", "Jabber", "MSN", "Yahoo", "ICQ", "GoogleTalk", "Skype", "QQ", "GaduGadu",
          "Facebook", "WhatsApp", "TikTok"},
         1);
  return t;
}

Table makeABLabelTable() {
  Table t;
  addSame(t, {"_$!<HomePage>!$_", "HomePage", "text", "contact"}, 1);
  addSame(t, {"_$!<Anniversary>!$_", "Anniversary", "_$!<EX-Anniversary>!$_", "acquaintance"}, 2);
  addSame(
      t,
      {"_$!<Mobile>!$_", "Mobile", "_$!<EX-MobilePhone>!$_", "_$!<Friend>!$_", "Friend", "death"},
      3);
  addSame(t, {"video", "met"}, 4);
  addSame(t, {"_$!<Pager>!$_", "Pager", "_$!<EX-Pager>!$_", "coworker"}, 5);
  addSame(t, {"tty", "_$!<EX-TtyTddPhone>!$_", "colleague"}, 6);
  addSame(t, {"coresident"}, 7);
  addSame(t, {"_$!<Main>!$_", "Main", "_$!<EX-PrimaryPhone>!$_", "neighbor"}, 8);
  addSame(t, {"_$!<Child>!$_", "Child", "car", "_$!<EX-CarPhone>!$_"}, 9);
  addSame(t,
          {"_$!<Parent>!$_", "Parent", "_$!<AssistantPhone>!$_", "assistant",
           "_$!<EX-AssistantPhone>!$_"},
          10);
  addSame(t, {"callback", "_$!<EX-Callback>!$_", "sibling"}, 11);
  addSame(t, {"_$!<Spouse>!$_", "Spouse", "_$!<EX-SpouseName>!$_", "line2"}, 12);
  addRun(t, {"kin", "muse", "crush", "date", "sweetheart", "me", "agent", "emergency"}, 13);
  addSame(t, {"_$!<Mother>!$_", "Mother"}, 21);
  addSame(t, {"_$!<Father>!$_", "Father"}, 22);
  addSame(t, {"_$!<Brother>!$_", "Brother"}, 23);
  addSame(t, {"_$!<Sister>!$_", "Sister"}, 24);
  addSame(t, {"_$!<Partner>!$_", "Partner"}, 25);
  addSame(t, {"_$!<Son>!$_"}, 26);
  addSame(t, {"_$!<Daughter>!$_"}, 27);
  addSame(t, {"_$!<Assistant>!$_", "Assistant", "_$!<EX-AssistantName>!$_"}, 28);
  addSame(t, {"_$!<Manager>!$_", "Manager", "_$!<EX-Manager>!$_"}, 29);
  addRun(t,
         {"significant-other", "father-in-law", "mother-in-law", "son-in-law", "daughter-in-law",
          "brother-in-law", "sister-in-law", "nephew", "niece", "cousin"},
         30);
  addRun(t,
         {"grandfather", "grandmother", "grandson", "granddaughter", "grandchild", "grandparent",
          "aunt", "uncle", "family"},
         40);
  addSame(t,
          {"_$!<Work>!$_", "Work", "_$!<EX-Business>!$_", "_$!<EX-BusinessPhone>!$_",
           "_$!<EX-EmailAddress1>!$_", "_$!<EX-ImAddress1>!$_"},
          0x1000);
  addSame(t,
          {"_$!<Home>!$_", "Home", "_$!<EX-Home>!$_", "_$!<EX-HomePhone>!$_",
           "_$!<EX-EmailAddress2>!$_", "_$!<EX-ImAddress2>!$_"},
          0x2000);
  addSame(t,
          {"_$!<Other>!$_", "Other", "_$!<EX-Other>!$_", "_$!<EX-OtherTelephone>!$_",
           "_$!<EX-RadioPhone>!$_", "_$!<EX-Isdn>!$_", "_$!<EX-Telex>!$_",
           "_$!<EX-EmailAddress3>!$_", "_$!<EX-ImAddress3>!$_"},
          0x4000);
  addSame(t, {"_$!<EX-BusinessHomePage>!$_"}, 0x1001);
  addSame(t, {"_$!<WorkFAX>!$_", "WorkFAX", "_$!<EX-BusinessFax>!$_"}, 0x1002);
  addSame(t, {"_$!<HomeFAX>!$_", "HomeFAX", "_$!<EX-HomeFax>!$_"}, 0x2002);
  addSame(t, {"_$!<OtherFAX>!$_", "OtherFAX", "_$!<EX-OtherFax>!$_"}, 0x4002);
  addSame(t, {"_$!<EX-CompanyMainPhone>!$_"}, 0x1008);
  addSame(t, {"_$!<EX-BusinessPhone2>!$_"}, 0x100C);
  addSame(t, {"_$!<EX-HomePhone2>!$_"}, 0x200C);
  return t;
}

Table makeServiceTable() {
  Table t;
  addRun(t,
         {"AIM", "Jabber", "MSN", "Yahoo", "ICQ", "GoogleTalk", "Skype", "QQ", "GaduGadu",
          "Facebook", "WhatsApp", "TikTok"},
         1);
  addSame(t, {"Telegram"}, 100);
  addSame(t, {"Signal"}, 101);
  addSame(t, {"MicrosoftTeams", "Microsoft Teams", "Teams"}, 102);
  return t;
}

std::optional<int> lookUp(const Table& table, const QString& key) {
  for (const auto& [k, number] : table)
    if (k == key) return number;
  for (const auto& [k, number] : table)
    if (k.compare(key, Qt::CaseInsensitive) == 0) return number;
  return std::nullopt;
}

} // namespace

std::optional<int> labelTypeFromType(const QString& type) {
  static const Table table = makeTypeTable();
  return lookUp(table, type);
}

std::optional<int> labelTypeFromABLabel(const QString& label) {
  static const Table table = makeABLabelTable();
  return lookUp(table, label);
}

std::optional<int> imServiceLabelTypeFromType(const QString& serviceType) {
  static const Table table = makeServiceTable();
  return lookUp(table, serviceType);
}

} // namespace zentact::VCardLabelTables
