// Writing a card: the frame, the property order, and the X-ABLabel / X-ABADR
// companions written with the grouped property they describe.
#include "Vcardine/VCard.h"

#include "Vcardine/VCardText.h"

#include <QSet>

namespace zentact::vcard {

namespace {

int propertyRank(const QString& name) {
  static const char16_t* const first[] = {u"VERSION", u"PRODID", u"FN",  u"N",  u"ORG",
                                          u"TITLE",   u"EMAIL",  u"TEL", u"ADR"};
  for (int i = 0; i < 9; ++i)
    if (name == QStringView(first[i])) return i - 9;
  return 0;
}

} // namespace

QStringList VCard::propertiesInSortOrder() const {
  QStringList names = m_propertyDict.keys();
  text::sortByRankThenOrdinal(names, propertyRank);
  return names;
}

void VCard::generate(QString& out, int version, VCardDateFormatter& formatter) const {
  out += u"BEGIN:VCARD\r\n";
  // Companions are written once per group, after its first property, so that a read
  // and write cycle never multiplies them.
  QSet<QString> labelledGroups, addressLabelledGroups;
  auto writeCompanions = [&](const QString& companionName, const QString& group,
                             QSet<QString>& done) {
    const QString key = group.toLower();
    if (done.contains(key)) return;
    done.insert(key);
    if (auto list = propertiesWithName(companionName, group))
      for (const auto& p : *list) p->generate(out, version, formatter);
  };
  for (const QString& name : propertiesInSortOrder()) {
    if (name.compare(u"X-ABLabel", Qt::CaseInsensitive) == 0 ||
        name.compare(u"X-ABADR", Qt::CaseInsensitive) == 0)
      continue;
    // A damaged line read as a property BEGIN or END ("END:VCAR\D") would split the
    // card for every reader of the export: the frame is written only around it.
    if (name.compare(u"BEGIN", Qt::CaseInsensitive) == 0 ||
        name.compare(u"END", Qt::CaseInsensitive) == 0)
      continue;
    const auto list = m_propertyDict.value(name);
    if (!list) continue;
    for (const auto& property : *list) {
      if (name == u"PHOTO" && property->textValue().isEmpty()) continue;
      property->generate(out, version, formatter);
      if (property->group().isEmpty()) continue;
      writeCompanions(QStringLiteral("X-ABLABEL"), property->group(), labelledGroups);
      if (name == u"ADR")
        writeCompanions(QStringLiteral("X-ABADR"), property->group(), addressLabelledGroups);
    }
  }
  out += u"END:VCARD\r\n";
}

} // namespace zentact::vcard
