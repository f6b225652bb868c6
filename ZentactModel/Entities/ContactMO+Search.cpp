// The search texts kept with each card, and the preferred e-mail and phone among fields.

#include "CardServices.h"
#include "ContactMO.h"
#include "FieldDataMO.h"

#include "VantoCore/Utilities/MiscCategories+Strings.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"

#include <QTextBoundaryFinder>

namespace zentact {

namespace {

// Longer notes enter the search text only up to here (UTF-16 units).
constexpr qsizetype kNotesLimit = 262144;

// Notes of at most the limit whole; longer ones cut before the first word that begins at
// the limit or later (whole when no word begins there).
QString shortenedNotes(const QString& notes) {
  if (notes.size() <= kNotesLimit) return notes;
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, notes);
  words.setPosition(kNotesLimit);
  qsizetype at = words.position();
  while (at >= 0 && !(words.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
    at = words.toNextBoundary();
  return at < 0 ? notes : notes.left(at);
}

bool containsNonEmpty(const QString& title, const std::optional<QString>& part) {
  return part && !part->isEmpty() && title.contains(*part, Qt::CaseSensitive);
}

QString digitsOnly(const QString& text) {
  QString out;
  for (const QChar c : text)
    if (c.isDigit()) out.append(c);
  return out;
}

void addFieldTexts(FieldDataMO& field, const std::optional<QString>& country,
                   const ContactMO::RelatedNameProvider& relatedName,
                   const store::ManagedObjectContextPtr& context, QStringList& texts) {
  const auto addIf = [&](const std::optional<QString>& text) {
    if (text) texts.append(*text);
  };
  const auto string = field.fieldString();
  switch (field.fieldTypeInt()) {
    case 0:
      if (const auto dict = field.fieldDictAsDictionary())
        for (const char* key : {"street", "city", "state", "zip", "country"})
          if (const QString* value = dict->value(QString::fromLatin1(key)).stringIf())
            texts.append(stringListSeparatedByString(*value, QStringLiteral(" ")));
      break;
    case 4:
    case 13:
    case 16:
    case 19:
    case 21:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 100:
      addIf(string);
      break;
    case 7:
      addIf(field.userNameFromIMField());
      break;
    case 11:
      if (field.fieldLabelTypeInt() <= 1) addIf(string);
      break;
    case 12:
    case 14:
      if (string) texts.append(stringListSeparatedByString(*string, QStringLiteral(" ")));
      break;
    case 15:
      if (relatedName)
        addIf(relatedName(field));
      else if (context)
        texts.append(field.contactDisplayNameFromRelatedFieldWithDefaultOrder(
            NameOrderType::firstLast, false, context, 0));
      break;
    case 18: {
      if (const auto raw = field.rawPhoneFromPhoneFieldWithCountryCode(country, false)) {
        texts.append(*raw);
        if (raw->startsWith(u'+')) texts.append(raw->mid(1));
      }
      for (const std::uint64_t style : {2, 3}) {
        const auto display = field.displayStringForPhoneFieldWithCountryCode(country, style);
        if (!display || display->isEmpty()) continue;
        texts.append(*display);
        if (const QString digits = digitsOnly(*display); !digits.isEmpty()) texts.append(digits);
      }
      addIf(string);
      break;
    }
    case 29:
      if (const auto profile = field.socialProfileFieldDataFromURL())
        addIf(profile->screenName(false));
      break;
    default:
      break;
  }
}

// The folded text between spaces, then the straight-punctuation variant when it differs.
QString searchForm(const QStringList& texts) {
  const QString folded = normalizedString(texts.join(u' '));
  QString straight = folded;
  straight.replace(QChar(0x2019), u'\'');
  straight.replace(QChar(0x201C), u'"');
  straight.replace(QChar(0x201D), u'"');
  straight.replace(QChar(0x2014), u'-');
  QString result = u' ' + folded;
  if (straight != folded) result += u' ' + straight;
  return result + u' ';
}

// Walks fields in order keeping the best rank (preference, 100 for none); a preferred
// field (1) is returned at once.
FieldPtr preferredAmong(const QList<FieldPtr>& fields,
                        const std::function<bool(const FieldDataMO&)>& qualifies) {
  FieldPtr best;
  std::uint64_t bestRank = 0;
  for (const auto& field : fields) {
    if (!field || !qualifies(*field)) continue;
    const std::uint64_t pref = field->fieldPrefInt();
    if (pref == 1) return field;
    const std::uint64_t rank = pref == 0 ? 100 : pref;
    if (!best || rank < bestRank) {
      best = field;
      bestRank = rank;
    }
  }
  return best;
}

} // namespace

QString ContactMO::normalizedContactSearchText(bool includePrivate,
                                               const RelatedNameProvider& relatedName) {
  QStringList texts;
  const auto title = titleStr();
  if (title) texts.append(*title);
  if (const auto location = stringValue(*this, CommonDataAttribute::location()))
    texts.append(*location);
  texts.append(tagsUnarchived().value_or(QStringList{}));
  if (includePrivate) texts.append(localTagsUnarchived().value_or(QStringList{}));
  if (const auto notes = contentStr()) texts.append(shortenedNotes(*notes));
  if (includePrivate)
    if (const auto notes = localContentStr()) texts.append(shortenedNotes(*notes));

  const auto firstName = stringValue(*this, ContactAttribute::firstName());
  const auto lastName = stringValue(*this, ContactAttribute::lastName());
  const bool titleHoldsName = contactTypeInt() != 1 && title && !title->isEmpty() &&
                              containsNonEmpty(*title, firstName) &&
                              containsNonEmpty(*title, lastName);
  if (!titleHoldsName) {
    for (const auto& part : {stringValue(*this, ContactAttribute::prefix()), firstName, lastName,
                             firstName, stringValue(*this, ContactAttribute::suffix())})
      if (part) texts.append(*part);
  }

  const auto country = displayCountryCodeMerged(false);
  const auto context = contextOf(*this);
  for (const auto& field : fields()) addFieldTexts(*field, country, relatedName, context, texts);
  return searchForm(texts);
}

bool ContactMO::calcSearchText() {
  bool wrote = false;
  const QString search = normalizedContactSearchText(true);
  const auto stored = stringValue(*this, CommonChildAttribute::localSearchText());
  if (!stored || *stored != search) {
    setValue(CommonChildAttribute::localSearchText(), search);
    wrote = true;
  }
  const auto title = titleStr();
  const std::optional<QString> trimmed = title ? std::optional(title->trimmed()) : std::nullopt;
  if (stringValue(*this, CommonChildAttribute::localTitleSearchText()) != trimmed) {
    setValue(CommonChildAttribute::localTitleSearchText(),
             trimmed ? basis::Value(*trimmed) : basis::Value());
    wrote = true;
  }
  return wrote;
}

FieldPtr ContactMO::preferredEmailFromDomains(const std::optional<QStringList>& domains,
                                              const QList<FieldPtr>& fields) {
  return preferredAmong(fields, [&](const FieldDataMO& field) {
    if (field.fieldTypeInt() != 4) return false;
    const auto text = field.fieldString();
    const qsizetype at = text ? text->indexOf(u'@') : -1;
    if (at < 0) return false;
    if (!domains) return true;
    const QString domain = text->mid(at + 1);
    return std::any_of(domains->begin(), domains->end(), [&](const QString& d) {
      return d.compare(domain, Qt::CaseInsensitive) == 0;
    });
  });
}

FieldPtr ContactMO::preferredVoicePhoneFromFields(const QList<FieldPtr>& fields) {
  return preferredAmong(fields, [](const FieldDataMO& field) {
    return field.fieldTypeInt() == 18 && (field.fieldLabelTypeInt() & 0x0FFF) != 2;
  });
}

FieldPtr ContactMO::preferredMobilePhoneFromFields(const QList<FieldPtr>& fields) {
  return preferredAmong(fields, [](const FieldDataMO& field) {
    return field.fieldTypeInt() == 18 && ((field.fieldLabelTypeInt() & 0x0FFF) | 4) == 7;
  });
}

} // namespace zentact
