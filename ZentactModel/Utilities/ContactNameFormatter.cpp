#include "ContactNameFormatter.h"

#include "ZentactModel/Entities/FieldDataMO.h"
#include "Fundex/AttributedStrings/ArchivedText.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"
#include "ZentactModel/Utilities/JapaneseText.h"
#include "store/ManagedObjectContext.h"

#include <QStringList>

namespace zentact {
namespace {

constexpr std::uint64_t kOrganizationFieldType = 14;
constexpr std::uint64_t kNicknameFieldType = 12;
constexpr std::uint64_t kEmailFieldType = 4;

std::optional<QString> joinedStringList(const basis::Value& value, const QString& separator) {
  auto text = value.toString();
  if (!text) return std::nullopt;
  return arrayFromStringList(*text).join(separator);
}

void appendWithSpace(QString& text, const std::optional<QString>& piece) {
  if (!piece || piece->isEmpty()) return;
  if (!text.isEmpty()) text += u' ';
  text += *piece;
}

std::optional<QString> localPartOfEmail(const std::optional<QString>& email) {
  if (!email) return std::nullopt;
  const qsizetype at = email->indexOf(u'@');
  if (at < 0) return std::nullopt;
  return email->left(at);
}

bool hasJapanese(const std::optional<QString>& text) {
  return text && stringContainsJapaneseText(*text);
}

// The code point at the index and its length in UTF-16 units.
char32_t codePointAt(const QString& text, qsizetype i, qsizetype* units) {
  const QChar c = text[i];
  if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    *units = 2;
    return QChar::surrogateToUcs4(c, text[i + 1]);
  }
  *units = 1;
  return c.unicode();
}

} // namespace

ContactNameFormatter::ContactNameFormatter(ContactMO& contact, bool merged) {
  auto read = [&] {
    if (merged) {
      if (auto source = contact.sourceContactForMergedValueForKey(ContactAttribute::title()))
        title = source->titleStr();
    } else {
      title = contact.titleStr();
    }
    type_ = contact.contactTypeInt();
    if (type_ == 1) {
      if (auto org =
              contact.preferredFieldOfType(kOrganizationFieldType, 4095, 0, std::nullopt, merged)) {
        const QStringList entries = arrayFromStringList(org->fieldString().value_or(QString()));
        for (qsizetype i = 0; i < 3 && !companyName; ++i)
          companyName = stringListEntryAtIndex(entries, i);
      }
      if (!companyName) companyName = title;
    }
    order_ = static_cast<NameOrderType>(
        contact.anyIntegerValueForKey(ContactAttribute::nameOrder(), merged));
    const QString space = QStringLiteral(" ");
    prefix = joinedStringList(contact.anyValueForKey(ContactAttribute::prefix(), merged), space);
    firstName =
        joinedStringList(contact.anyValueForKey(ContactAttribute::firstName(), merged), space);
    middleName =
        joinedStringList(contact.anyValueForKey(ContactAttribute::middleName(), merged), space);
    lastName =
        joinedStringList(contact.anyValueForKey(ContactAttribute::lastName(), merged), space);
    suffix = joinedStringList(contact.anyValueForKey(ContactAttribute::suffix(), merged),
                              QStringLiteral(", "));
    if (auto nick = contact.preferredFieldOfType(kNicknameFieldType, merged))
      nickName =
          stringListEntryAtIndex(arrayFromStringList(nick->fieldString().value_or(QString())), 0);
    if (auto mail = contact.preferredFieldOfType(kEmailFieldType, merged))
      email = mail->fieldString();
  };
  if (auto* context = contact.managedObjectContext())
    context->performAndWait(read);
  else
    read();
}

ContactNameFormatter::ContactNameFormatter(const basis::Value::Dictionary& attributes) {
  const basis::Value titleValue = attributes.value(ContactAttribute::title());
  if (auto text = titleValue.toString()) {
    title = *text;
  } else if (const QByteArray* data = titleValue.dataIf()) {
    auto text = unarchivedAttributedString(*data);
    if (!text)
      logError([] { return QStringLiteral("NSKeyedUnarchiver - title is no archived text"); });
    title = text ? text->string() : QString();
  } else {
    title = QString();
  }
  type_ = static_cast<std::uint64_t>(
      attributes.value(ContactAttribute::contactType()).toInt64().value_or(0));
  if (type_ == 1) companyName = title;
  order_ = static_cast<NameOrderType>(
      attributes.value(ContactAttribute::nameOrder()).toInt64().value_or(0));
  const QString space = QStringLiteral(" ");
  prefix = joinedStringList(attributes.value(ContactAttribute::prefix()), space);
  firstName = joinedStringList(attributes.value(ContactAttribute::firstName()), space);
  middleName = joinedStringList(attributes.value(ContactAttribute::middleName()), space);
  lastName = joinedStringList(attributes.value(ContactAttribute::lastName()), space);
  suffix = joinedStringList(attributes.value(ContactAttribute::suffix()), QStringLiteral(", "));
}

ContactNameFormatter::ContactNameFormatter(const QString& name) {
  const QStringList pieces = name.split(u' ');
  if (pieces.size() >= 3) {
    firstName = pieces[0];
    middleName = pieces[1];
    lastName = pieces.mid(2).join(u' ');
  } else if (pieces.size() == 2) {
    firstName = pieces[0];
    lastName = pieces[1];
  } else {
    title = name;
  }
}

void ContactNameFormatter::adoptOrder(NameOrderType defaultOrder) {
  if (order_ == NameOrderType::byDefault) order_ = defaultOrder;
  if (hasJapanese(lastName)) order_ = NameOrderType::lastFirst;
}

// Prefix, the names in the order (no last name for an unset order), suffix.
QString ContactNameFormatter::namePartsInOrder(NameOrderType order) const {
  QString text;
  appendWithSpace(text, prefix);
  if (order == NameOrderType::lastFirst) appendWithSpace(text, lastName);
  appendWithSpace(text, firstName);
  appendWithSpace(text, middleName);
  if (order == NameOrderType::firstLast) appendWithSpace(text, lastName);
  appendWithSpace(text, suffix);
  return text;
}

QString ContactNameFormatter::formattedName(bool asIndividualOnly, NameOrderType defaultOrder) {
  const std::uint64_t type = asIndividualOnly ? 0 : type_;
  if (type != 0 && type != 1) return title.value_or(QString());
  if (type == 1 && companyName) return *companyName;
  adoptOrder(defaultOrder);
  QString text = namePartsInOrder(order_);
  if (text.isEmpty()) appendWithSpace(text, title);
  if (text.isEmpty()) appendWithSpace(text, nickName);
  if (text.isEmpty() && !asIndividualOnly && email && !email->isEmpty())
    appendWithSpace(text, localPartOfEmail(email));
  return text;
}

std::optional<QString> ContactNameFormatter::personName(NameOrderType defaultOrder) const {
  NameOrderType order = order_ != NameOrderType::byDefault ? order_ : defaultOrder;
  if (hasJapanese(lastName)) order = NameOrderType::lastFirst;
  QString text = namePartsInOrder(order);
  text = text.trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

std::optional<QString> ContactNameFormatter::abbreviation(bool asIndividualOnly,
                                                          NameOrderType defaultOrder) {
  const std::uint64_t type = asIndividualOnly ? 0 : type_;
  if (type != 0 && type != 1) return firstLetterOfString(title).value_or(QString());
  if (type == 1 && companyName && !companyName->isEmpty()) return firstLetterOfString(companyName);
  adoptOrder(defaultOrder);
  QStringList letters;
  auto collect = [&](const std::optional<QString>& part) {
    if (auto letter = firstLetterOfString(part)) letters.append(*letter);
  };
  if (order_ == NameOrderType::lastFirst) collect(lastName);
  collect(firstName);
  collect(middleName);
  if (order_ == NameOrderType::firstLast) collect(lastName);
  if (letters.size() < 2) collect(nickName);
  if (letters.isEmpty() && !asIndividualOnly && email && !email->isEmpty())
    collect(localPartOfEmail(email));
  return firstTwoLettersOfString(letters.join(QString()));
}

std::optional<QString> ContactNameFormatter::firstLetterOfString(
    const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  qsizetype units = 0;
  for (qsizetype i = 0; i < text->size(); i += units) {
    const char32_t c = codePointAt(*text, i, &units);
    if (QChar::isLetterOrNumber(c)) return text->mid(i, units);
  }
  for (qsizetype i = 0; i < text->size(); i += units) {
    codePointAt(*text, i, &units);
    QString character = text->mid(i, units).toUpper();
    character.removeIf([](QChar c) { return c.isPunct(); });
    if (!character.isEmpty()) return character;
  }
  return std::nullopt;
}

QString ContactNameFormatter::firstTwoLettersOfString(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return QString();
  qsizetype units = 0, end = 0;
  for (int i = 0; i < 2 && end < text->size(); ++i) {
    codePointAt(*text, end, &units);
    end += units;
  }
  return text->left(end).toUpper();
}

std::optional<QString> DefaultContactNameProvider::formattedName(ContactMO& card, bool merged,
                                                                 bool asIndividualOnly,
                                                                 NameOrderType defaultOrder) {
  return ContactNameFormatter(card, merged).formattedName(asIndividualOnly, defaultOrder);
}

std::optional<QString> DefaultContactNameProvider::formattedName(const QString& name,
                                                                 bool asIndividualOnly,
                                                                 NameOrderType defaultOrder) {
  return ContactNameFormatter(name).formattedName(asIndividualOnly, defaultOrder);
}

} // namespace zentact
