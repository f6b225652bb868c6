// Reading cards: the cleaner first, then logical lines, then the content-line grammar.
#include "Vcardine/VCard.h"

#include "Vcardine/VCardDateFormatter.h"
#include "Vcardine/VCardScanner.h"
#include "Vcardine/VCardText.h"
#include "Vcardine/VCardUtils.h"
#include "Vcardine/cleaner/VCardCleaner.h"
#include "Vcardine/values/VCardTextValue.h"

namespace zentact::vcard {

using namespace text;

std::optional<VCard::CardList> VCard::vCardsFromString(const QString& text,
                                                       QStringList* cleaningSummaries) {
  if (text.isNull()) return std::nullopt;
  VCardCleaner cleaner;
  // A byte-order mark decoded into the text is no character of the first line.
  const QString cleaned =
      cleaner.cleanWithVCardString(text.startsWith(QChar(0xFEFF)) ? text.sliced(1) : text);
  if (cleaningSummaries && cleaner.lastDidClean())
    *cleaningSummaries = cleaner.lastCleaningSummaries();

  CardList cards;
  VCardScanner scanner(cleaned);
  {
    // A text of blanks only holds no card.
    VCardScanner probe(cleaned);
    probe.scanCharacters(isWhitespaceOrLineBreak);
    if (probe.isAtEnd()) return cards;
  }
  while (!scanner.isAtEnd()) {
    const qsizetype p = scanner.location();
    if (auto card = vCardFromScanner(scanner)) cards << card;
    if (scanner.location() <= p) {
      if (p >= cleaned.size()) break;
      scanner.setLocation(p + 1);
    }
  }
  return cards;
}

std::shared_ptr<VCard> VCard::firstvCardFromString(const QString& text,
                                                   QStringList* cleaningSummaries) {
  auto cards = vCardsFromString(text, cleaningSummaries);
  if (!cards || cards->isEmpty()) return nullptr;
  return cards->first();
}

std::shared_ptr<VCard> VCard::vCardFromScanner(VCardScanner& scanner) {
  const qsizetype start = scanner.location();
  VCardDateFormatter formatter;
  scanner.scanCharacters(isWhitespaceOrLineBreak);

  std::shared_ptr<VCard> card;
  int version = 0;
  QString logical;
  // The lines share the scanner's text: properties keep copies of what they hold.
  bool haveLine = scanner.scanFoldedLineSharingText(&logical);
  bool complete = false;
  while (haveLine && !complete) {
    const QString line = normalizedStringByDecodingNumericEntitiesFromString(logical);
    // A line with fewer than two X-ADDRESSBOOKSERVER- properties is its own only
    // candidate: no list is built for it.
    const QStringList merged = mayHoldMergedAddressBookServerProperties(line)
                                   ? candidatePropertyLinesFromLine(line)
                                   : QStringList();
    const QString* const begin = merged.isEmpty() ? &line : merged.constData();
    const QString* const end = merged.isEmpty() ? &line + 1 : merged.constData() + merged.size();
    for (const QString* it = begin; it != end; ++it) {
      const QString& candidate = *it;
      const QString trimmedCandidate = trimWhitespaceAndLineBreaks(candidate);
      // Texts equal ignoring case have equal lengths: the length spares most lines the
      // folding comparison.
      if (!card) {
        if (trimmedCandidate.size() == 11 &&
            trimmedCandidate.compare(u"BEGIN:VCARD", Qt::CaseInsensitive) == 0) {
          card = std::make_shared<VCard>();
          continue;
        }
        if (trimmedCandidate.isEmpty() || !candidate.contains(u':')) continue;
        card = std::make_shared<VCard>(); // a content line before BEGIN:VCARD begins the card
      }
      if (trimmedCandidate.size() == 9 &&
          trimmedCandidate.compare(u"END:VCARD", Qt::CaseInsensitive) == 0) {
        complete = true;
        break;
      }
      auto property = std::make_shared<VCardProperty>();
      if (property->parse(candidate, version, formatter)) {
        card->addProperty(property);
        if (version == 0) version = property->versionValue();
      }
    }
    if (!complete) haveLine = scanner.scanFoldedLineSharingText(&logical);
  }
  if (card && version == 0) card->addProperty(VCardProperty::propertyForVersion(3));
  // Only a 2.1 card can need the note repair: other cards skip copying their raw text.
  if (card && card->version() == 2) {
    QString raw;
    if (scanner.location() > start && scanner.location() <= scanner.string().size())
      raw = scanner.string().mid(start, scanner.location() - start);
    updateVCardUsingNoteReader(card, raw);
  }
  return card;
}

namespace {

// An independent reader of the NOTE of a 2.1 card: physical lines unfolded, the
// quoted-printable soft breaks of the NOTE joined, its value decoded. It serves only
// to recover a note that the repairs of the main reader lost.
QString readVersion21Note(const QString& raw) {
  QString text = raw;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  const QStringList physical = text.split(u'\n');
  for (qsizetype i = 0; i < physical.size(); ++i) {
    const QString& line = physical[i];
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0) continue;
    QString header = line.left(colon);
    QString name = header.section(u';', 0, 0);
    name = name.mid(name.lastIndexOf(u'.') + 1).trimmed();
    if (name.compare(u"NOTE", Qt::CaseInsensitive) != 0) continue;
    const bool qp = VCardUtils::headerDeclaresQuotedPrintable(header);
    QString value = line.mid(colon + 1);
    qsizetype j = i + 1;
    for (;;) {
      if (qp && value.endsWith(u'=') && j < physical.size()) {
        value.chop(1);
        value += physical[j++];
      } else if (j < physical.size() && !physical[j].isEmpty() && isSpaceOrTab(physical[j][0])) {
        value += physical[j++].mid(1);
      } else {
        break;
      }
    }
    QString charset;
    for (const QString& parameter : header.split(u';').mid(1))
      if (parameter.startsWith(u"CHARSET=", Qt::CaseInsensitive)) charset = parameter.mid(8);
    return VCardUtils::decodeTextValue(value, qp, charset);
  }
  return QString();
}

} // namespace

void VCard::updateVCardUsingNoteReader(const std::shared_ptr<VCard>& card,
                                       const QString& rawVCard) {
  if (!card || card->version() != 2 || rawVCard.isEmpty()) return;
  if (auto notes = card->propertiesWithName(QStringLiteral("NOTE")))
    for (const auto& note : *notes)
      if (!note->textValue().isEmpty()) return;
  const QString note = readVersion21Note(rawVCard);
  if (note.isEmpty()) return;
  if (auto notes = card->propertiesWithName(QStringLiteral("NOTE")); notes && !notes->isEmpty())
    notes->first()->setValue(VCardTextValue::valueWithText(note));
  else
    card->addProperty(VCardProperty::propertyWithTextValue(QStringLiteral("NOTE"), note));
}

} // namespace zentact::vcard
