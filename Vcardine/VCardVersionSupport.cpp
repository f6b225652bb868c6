#include "Vcardine/VCardVersionSupport.h"

#include "Vcardine/VCardUtils.h"

#include <QMap>
#include <QStringList>

namespace zentact::vcard {

namespace {

using Table = QMap<QString, int>;

constexpr int k21 = 4, k30 = 8, k40 = 16;

void add(Table& t, int mask, const char* names) {
  for (const QString& n : QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts))
    t.insert(n, mask);
}

struct Tables {
  Table properties, parameters, types, encodings, values;
  Tables() {
    add(properties, k21 | k30 | k40,
        "ADR BDAY EMAIL FN GEO KEY LOGO N NOTE ORG PHOTO REV ROLE SOUND TEL TITLE TZ UID URL "
        "VERSION");
    add(properties, k21 | k30, "AGENT LABEL MAILER");
    add(properties, k30 | k40, "CALADRURI CALURI CATEGORIES IMPP NICKNAME PRODID SOURCE");
    add(properties, k30, "CLASS NAME PROFILE SORT-STRING");
    add(properties, k40,
        "ANNIVERSARY BIRTHPLACE CLIENTPIDMAP DEATHDATE DEATHPLACE EXPERTISE FBURL GENDER HOBBY "
        "INTEREST KIND "
        "LANG MEMBER ORG-DIRECTORY RELATED XML");
    add(parameters, k21 | k30 | k40, "LANGUAGE TYPE VALUE");
    add(parameters, k21 | k30, "ENCODING");
    add(parameters, k21, "CHARSET");
    add(parameters, k30, "CONTEXT");
    add(parameters, k40, "ALTID CALSCALE GEO INDEX LABEL LEVEL MEDIATYPE PID PREF SORT-AS TZ");
    add(types, k21 | k30 | k40, "home work voice fax cell video pager");
    add(types, k21 | k30,
        "pref msg bbs modem car isdn pcs internet X400 X509 pgp dom intl postal parcel");
    add(types, k30, "personal business mobile");
    add(types, k40,
        "text textphone contact acquaintance friend met co-worker colleague co-resident neighbor "
        "child parent "
        "sibling spouse kin muse crush date sweetheart me agent emergency father-in-law "
        "mother-in-law "
        "son-in-law daughter-in-law brother-in-law sister-in-law nephew niece cousin grandparent "
        "grandfather "
        "grandmother grandson granddaugther grandchild family");
    add(encodings, k21, "quoted-printable base64 8bit");
    add(encodings, k30, "b");
    add(values, k21 | k30, "GIF CGM BMP MET PMB DIB PICT TIFF PDF PS JPEG MPEG MPEG2 AVI QTIME");
    add(values, k30 | k40, "text uri date date-time");
    add(values, k21, "INLINE URL CONTENT-ID CID");
    add(values, k30, "BINARY");
    add(values, k40,
        "time date-and-or-time timestamp boolean integer float utc-offset language-tag");
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

bool supported(const Table& table, const QString& name, int version) {
  auto mask = objectForCaseInsensitiveKey(table, name);
  if (!mask) return true;
  return (*mask >> (unsigned(version) % 32)) & 1;
}

} // namespace

void initialize() {
  tables();
}

bool propertyIsSupportedForVersion(const QString& name, int version) {
  return supported(tables().properties, name, version);
}
bool parameterIsSupportedForVersion(const QString& name, int version) {
  return supported(tables().parameters, name, version);
}
bool typeIsSupportedForVersion(const QString& name, int version) {
  return supported(tables().types, name, version);
}
bool encodingIsSupportedForVersion(const QString& name, int version) {
  return supported(tables().encodings, name, version);
}
bool valueIsSupportedForVersion(const QString& name, int version) {
  return supported(tables().values, name, version);
}

} // namespace zentact::vcard
