#include "VCardReader.h"

#include "ContactNameFormatter.h"
#include "ContactsVCardExportScope.h"
#include "VantoCore/Utilities/ApplicationInformation.h"
#include "VantoCore/Utilities/ColorValues.h"
#include "Vcardine/VCardParameter.h"
#include "Vcardine/values/VCardDateTimeValue.h"
#include "Vcardine/values/VCardMultiValue.h"
#include "Vcardine/values/VCardStructuredValues.h"
#include "Vcardine/values/VCardTextValue.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/FieldDataMO.h"
#include "ZentactModel/Entities/FieldKeyPaths.h"
#include "ZentactModel/Entities/RecordServices.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "Fundex/AttributedStrings/ArchivedText.h"
#include "ZentactModel/Shared/Utilities/DefaultsAndFiles.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"
#include "ZentactModel/Store/ContextExtras.h"

#include <QFileInfo>
#include <QUrl>

namespace zentact {

using vcard::VCardProperty;

namespace {

constexpr std::uint64_t kOrganizationField = 14;

std::shared_ptr<VCardProperty> textProperty(const QString& name, const QString& text) {
  return VCardProperty::propertyWithTextValue(name, text);
}

std::shared_ptr<vcard::VCardValue> uriValue(const QString& text) {
  return vcard::VCardURIValue::valueWithText(text);
}

std::shared_ptr<vcard::VCardMultiValue> textList(const QStringList& texts) {
  auto list = vcard::VCardMultiValue::valueWithType(QStringLiteral("text"));
  list->addTextValues(texts);
  return list;
}

bool isURLText(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  return url.isValid() && !url.scheme().isEmpty() && (url.scheme() != u"urn");
}

// Characters XML 1.0 text may not hold (the other client stores notes and names in XML).
QString validXMLString(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += c;
      out += text[++i];
      continue;
    }
    const char16_t u = c.unicode();
    if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
        (u >= 0xE000 && u <= 0xFFFD))
      out += c;
  }
  return out;
}

using NumberTable = QHash<std::uint64_t, QString>;

NumberTable makeTable(std::initializer_list<std::pair<std::uint64_t, const char*>> rows) {
  NumberTable t;
  for (const auto& [number, text] : rows) t.insert(number, QString::fromLatin1(text));
  return t;
}

std::optional<QString> lookUp(const NumberTable& table, std::uint64_t key) {
  if (auto it = table.constFind(key); it != table.cend()) return *it;
  return std::nullopt;
}

const char* const kRelatedNames[] = {"contact",   "acquaintance", "friend",   "met",   "co-worker",
                                     "colleague", "co-resident",  "neighbor", "child", "parent",
                                     "sibling",   "spouse",       "kin",      "muse",  "crush",
                                     "date",      "sweetheart",   "me",       "agent", "emergency"};

} // namespace

std::optional<QString> VCardReader::typeFromPhoneLabelType(std::uint64_t subtype) {
  static const NumberTable table = makeTable({{1, "text"},
                                              {2, "fax"},
                                              {3, "cell"},
                                              {4, "video"},
                                              {5, "pager"},
                                              {6, "textphone"},
                                              {7, "iPhone"},
                                              {8, "main"},
                                              {9, "car"}});
  return lookUp(table, subtype);
}

std::optional<QString> VCardReader::abLabelFromPhoneLabelType(std::uint64_t subtype) {
  // The assistant phone is written with the system label that the reading side also knows.
  static const NumberTable table =
      makeTable({{10, "_$!<AssistantPhone>!$_"}, {11, "callback"}, {12, "line2"}});
  return lookUp(table, subtype);
}

std::optional<QString> VCardReader::typeFromRelatedLabelType(std::uint64_t subtype) {
  static const NumberTable table = [] {
    NumberTable t;
    for (std::uint64_t i = 0; i < 20; ++i) t.insert(i + 1, QString::fromLatin1(kRelatedNames[i]));
    const char* const inLaw[] = {
        "father-in-law", "mother-in-law", "son-in-law",    "daughter-in-law", "brother-in-law",
        "sister-in-law", "nephew",        "niece",         "cousin",          "grandfather",
        "grandmother",   "grandson",      "granddaugther", "grandchild",      "grandparent",
        "aunt",          "uncle",         "family"};
    for (std::uint64_t i = 0; i < 18; ++i) t.insert(31 + i, QString::fromLatin1(inLaw[i]));
    return t;
  }();
  return lookUp(table, subtype);
}

std::optional<QString> VCardReader::abLabelFromRelatedLabelType(std::uint64_t subtype) {
  static const NumberTable table = [] {
    NumberTable t;
    for (std::uint64_t i = 0; i < 20; ++i) t.insert(i + 1, QString::fromLatin1(kRelatedNames[i]));
    const std::pair<std::uint64_t, const char*> overrides[] = {
        {3, "_$!<Friend>!$_"},    {5, "coworker"},           {7, "coresident"},
        {9, "_$!<Child>!$_"},     {10, "_$!<Parent>!$_"},    {12, "_$!<Spouse>!$_"},
        {21, "_$!<Mother>!$_"},   {22, "_$!<Father>!$_"},    {23, "_$!<Brother>!$_"},
        {24, "_$!<Sister>!$_"},   {25, "_$!<Partner>!$_"},   {26, "_$!<Son>!$_"},
        {27, "_$!<Daughter>!$_"}, {28, "_$!<Assistant>!$_"}, {29, "_$!<Manager>!$_"},
        {30, "significant-other"}};
    for (const auto& [number, text] : overrides) t.insert(number, QString::fromLatin1(text));
    const char* const rest[] = {"father-in-law",  "mother-in-law", "son-in-law",  "daughter-in-law",
                                "brother-in-law", "sister-in-law", "nephew",      "niece",
                                "cousin",         "grandfather",   "grandmother", "grandson",
                                "granddaughter",  "grandchild",    "grandparent", "aunt",
                                "uncle",          "family"};
    for (std::uint64_t i = 0; i < 18; ++i) t.insert(31 + i, QString::fromLatin1(rest[i]));
    return t;
  }();
  return lookUp(table, subtype);
}

std::optional<QString> VCardReader::typeFromSocialLabelType(std::uint64_t serviceType) {
  static const NumberTable table = [] {
    NumberTable t;
    const char* const names[] = {
        "facebook",  "google+",      "twitter",    "linkedin",    "flickr",  "myspace",
        "sinaweibo", "tencentweibo", "gamecenter", "YouTube",     "Xing",    "Yelp",
        "Instagram", "Mastodon",     "Bluesky",    "Tiktok",      "Threads", "Reddit",
        "Dribbble",  "Github",       "Pinterest",  "LinkedInFeed"};
    for (std::uint64_t i = 0; i < 22; ++i) t.insert(i + 1, QString::fromLatin1(names[i]));
    return t;
  }();
  return lookUp(table, serviceType);
}

std::optional<QString> VCardReader::knownTypeFromExtension(const QString& extension) {
  const QString upper = extension.toUpper();
  if (upper == u"JPG" || upper == u"JPEG") return QStringLiteral("JPEG");
  for (const char* known : {"GIF", "BMP", "PDF", "PNG", "TIFF", "X509", "PGP"})
    if (upper == QLatin1String(known)) return upper;
  return std::nullopt;
}

namespace {
const char* const kIMServices[] = {"AIM",      "Jabber",     "MSN",      "Yahoo",
                                   "ICQ",      "GoogleTalk", "Skype",    "QQ",
                                   "GaduGadu", "Facebook",   "WhatsApp", "TikTok"};
std::optional<QString> imServiceName(std::uint64_t subtype) {
  if (subtype >= 1 && subtype <= 12) return QString::fromLatin1(kIMServices[subtype - 1]);
  if (subtype == 100) return QStringLiteral("Telegram");
  if (subtype == 101) return QStringLiteral("Signal");
  if (subtype == 102) return QStringLiteral("MicrosoftTeams");
  return std::nullopt;
}
} // namespace

void VCardReader::addPropertyForField(FieldDataMO& field, std::uint64_t prefOverride) {
  const std::uint64_t labelType = field.fieldLabelTypeInt();
  const std::uint64_t subtype = labelType & 0x0FFF;
  const bool v4 = m_version >= 4;
  const QString text = field.fieldString().value_or(QString());
  const basis::Value::Dictionary dict =
      field.fieldDictAsDictionary().value_or(basis::Value::Dictionary());
  auto dictText = [&dict](const char* key) {
    return dict.value(QString::fromLatin1(key)).toString();
  };

  QStringList types;
  if (labelType & 0x1000) types << QStringLiteral("work");
  if (labelType & 0x2000) types << QStringLiteral("home");
  if (labelType & 0x4000) types << QStringLiteral("other");

  std::optional<QString> name;
  std::shared_ptr<vcard::VCardValue> value;
  std::optional<QString> label = field.fieldLabel();
  std::optional<QString> abadr;
  QList<std::shared_ptr<vcard::VCardParameter>> extra;
  auto textValue = [&] { return vcard::VCardTextValue::valueWithText(text); };
  auto urlOrText = [&] { return isURLText(text) ? uriValue(text) : textValue(); };

  switch (field.fieldTypeInt()) {
    case 0: {
      auto address = std::make_shared<vcard::VCardAddressValue>();
      auto parts = [&](const char* key) {
        auto t = dictText(key);
        return t ? arrayFromStringList(*t) : QStringList();
      };
      address->setPoBox(parts("pobox"));
      address->setExtended(parts("extended"));
      address->setStreet(parts("street"));
      address->setLocality(parts("city"));
      address->setRegion(parts("state"));
      address->setPostalCode(parts("zip"));
      address->setCountry(parts("country"));
      name = QStringLiteral("ADR");
      value = address;
      abadr = dictText("display");
      break;
    }
    case 1:
      if (m_version >= 3) name = QStringLiteral("CALADRURI"), value = uriValue(text);
      break;
    case 2:
      if (m_version >= 3) name = QStringLiteral("CALURI"), value = uriValue(text);
      break;
    case 3: {
      const basis::DateComponents components = FieldKeyPaths::dateComponentsFromDictionary(dict);
      vcard::VCardDateComponents comps;
      auto narrow = [](const std::optional<long long>& v) {
        return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
      };
      comps.year = narrow(components.year);
      comps.month = narrow(components.month);
      comps.day = narrow(components.day);
      if (!v4 && !comps.year) {
        extra << vcard::VCardParameter::parameterWithName(QStringLiteral("X-APPLE-OMIT-YEAR"),
                                                          QStringLiteral("1604"));
        comps.year = 1604;
      }
      auto date = vcard::VCardDateTimeValue::valueWithType(QStringLiteral("date"));
      date->setComps(comps);
      value = date;
      if (subtype == 1) {
        name = QStringLiteral("BDAY");
      } else if (subtype == 2) {
        name = v4 ? QStringLiteral("ANNIVERSARY") : QStringLiteral("X-ABDate");
        if (!v4) label = QStringLiteral("_$!<Anniversary>!$_");
      } else if (subtype == 3) {
        name = v4 ? QStringLiteral("DEATHDATE") : QStringLiteral("X-ABDate");
        if (!v4) label = QStringLiteral("death");
      } else {
        name = QStringLiteral("X-ABDate");
      }
      break;
    }
    case 4:
      name = QStringLiteral("EMAIL"), value = textValue();
      if (!v4) types << QStringLiteral("internet");
      break;
    case 5:
      if (m_version >= 3) name = QStringLiteral("FBURL"), value = uriValue(text);
      break;
    case 6:
      name = QStringLiteral("GEO");
      if (v4) {
        value = uriValue(text);
      } else {
        QString latitude, longitude;
        field.getGeoFieldLatitude(latitude, longitude);
        auto geo = std::make_shared<vcard::VCardGeoValue>();
        geo->setLatitude(latitude.toDouble());
        geo->setLongitude(longitude.toDouble());
        value = geo;
      }
      break;
    case 7:
      if (m_version >= 3) {
        name = QStringLiteral("IMPP"), value = uriValue(text);
        std::optional<QString> service = imServiceName(subtype);
        if (!service)
          if (auto custom = dictText("customTypes"))
            service = stringListEntryAtIndex(arrayFromStringList(*custom), 0);
        if (service)
          extra << vcard::VCardParameter::parameterWithName(QStringLiteral("X-SERVICE-TYPE"),
                                                            *service);
        auto user = dictText("user");
        if (dictText("url") == text && user && !user->isEmpty())
          extra << vcard::VCardParameter::parameterWithName(QStringLiteral("X-USER"), *user);
      }
      break;
    case 8:
      if (isURLText(text)) {
        if (v4) name = QStringLiteral("KEY"), value = uriValue(text);
      } else {
        name = QStringLiteral("KEY"), value = textValue();
      }
      break;
    case 9:
      name = v4 ? QStringLiteral("LANG") : QStringLiteral("X-LANG"), value = textValue();
      break;
    case 10:
      name = v4 ? QStringLiteral("MEMBER") : QStringLiteral("X-ADDRESSBOOKSERVER-MEMBER");
      value = uriValue(text);
      break;
    case 11:
      name = subtype == 1   ? QStringLiteral("X-MAIDENNAME")
             : subtype == 2 ? QStringLiteral("X-PHONETIC-FIRST-NAME")
             : subtype == 3 ? QStringLiteral("X-PHONETIC-MIDDLE-NAME")
             : subtype == 4 ? QStringLiteral("X-PHONETIC-LAST-NAME")
                            : QStringLiteral("FN");
      value = textValue();
      break;
    case 12:
      name = QStringLiteral("NICKNAME"), value = textList(arrayFromStringList(text));
      break;
    case 13:
      name = QStringLiteral("NOTE"), value = textValue();
      break;
    case 14: {
      auto org = std::make_shared<vcard::VCardOrgValue>();
      org->setParts(arrayFromStringList(text));
      name = QStringLiteral("ORG"), value = org;
      break;
    }
    case 15: {
      name = v4 ? QStringLiteral("RELATED") : QStringLiteral("X-ABRELATEDNAMES");
      const bool pointsAtCard = isURLText(text) || text.startsWith(QStringLiteral("urn:uuid:"));
      if (pointsAtCard && v4) {
        value = uriValue(text);
      } else if (pointsAtCard) {
        std::optional<QString> related =
            exportScope ? exportScope->relatedNameFor(field)
                        : std::optional<QString>(field.contactNameFromRelatedFieldWithDefaultOrder(
                              NameOrderType::firstLast, true, m_usingContext));
        value = vcard::VCardTextValue::valueWithText(related.value_or(QString()));
      } else {
        value = textValue();
      }
      auto type = v4 ? typeFromRelatedLabelType(subtype) : std::nullopt;
      if (type) {
        types << *type;
      } else if (auto abLabel = abLabelFromRelatedLabelType(subtype)) {
        label = abLabel;
      } else if (!v4 && !label) {
        label = QString();
      }
      break;
    }
    case 16:
      name = QStringLiteral("ROLE"), value = textValue();
      break;
    case 17:
      name = QStringLiteral("SOURCE"), value = uriValue(text);
      break;
    case 18:
      name = QStringLiteral("TEL"), value = textValue();
      if (auto type = typeFromPhoneLabelType(subtype)) {
        types << *type;
        if (subtype == 7) types << QStringLiteral("cell");
      } else if (auto abLabel = abLabelFromPhoneLabelType(subtype)) {
        label = abLabel;
      }
      break;
    case 19:
      name = QStringLiteral("TITLE"), value = textValue();
      break;
    case 20:
      name = QStringLiteral("TZ"), value = textValue();
      break;
    case 21:
      name = QStringLiteral("URL"), value = uriValue(text);
      if (subtype == 1) label = QStringLiteral("_$!<HomePage>!$_");
      break;
    case 22:
      name = QStringLiteral("XML"), value = textValue();
      break;
    case 23:
      name = v4 ? QStringLiteral("BIRTHPLACE") : QStringLiteral("X-BIRTHPLACE"),
      value = urlOrText();
      break;
    case 24:
      name = v4 ? QStringLiteral("DEATHPLACE") : QStringLiteral("X-DEATHPLACE"),
      value = urlOrText();
      break;
    case 25:
      name = v4 ? QStringLiteral("EXPERTISE") : QStringLiteral("X-EXPERTISE"), value = textValue();
      break;
    case 26:
      name = v4 ? QStringLiteral("HOBBY") : QStringLiteral("X-HOBBY"), value = textValue();
      break;
    case 27:
      name = v4 ? QStringLiteral("INTEREST") : QStringLiteral("X-INTERESTS"), value = textValue();
      break;
    case 28:
      if (v4) name = QStringLiteral("ORG-DIRECTORY"), value = uriValue(text);
      break;
    case 29: {
      name = QStringLiteral("X-SOCIALPROFILE"), value = uriValue(text);
      // The network the link names wins over the stored one.
      std::uint64_t service = subtype;
      if (subtype != 0)
        if (auto profile = SocialProfileHelper::socialProfileFieldDataFromURL(text, 0);
            profile && profile->type != 0)
          service = profile->type;
      const auto type = typeFromSocialLabelType(service);
      if (type) types << *type;
      QStringList customTypes;
      if (auto custom = dictText("customTypes"))
        for (const QString& item : arrayFromStringList(*custom))
          if (!item.isEmpty()) {
            customTypes << item;
            if (!types.contains(item)) types << item;
            if (service == 0 && label == item) label.reset();
          }
      if (!type && customTypes.isEmpty() && label) {
        types << *label;
        label.reset();
      }
      if (auto user = dictText("user"))
        extra << vcard::VCardParameter::parameterWithName(QStringLiteral("X-USER"), *user);
      else if (auto userid = dictText("userid"))
        extra << vcard::VCardParameter::parameterWithName(QStringLiteral("X-USERID"), *userid);
      if (auto display = dictText("name"))
        extra << vcard::VCardParameter::parameterWithName(QStringLiteral("X-DISPLAYNAME"),
                                                          *display);
      break;
    }
    case 100: {
      auto custom = std::make_shared<vcard::VCardCustomValue>();
      custom->setLabel(label.value_or(QString()));
      custom->setValue(text);
      name = QStringLiteral("X-CUSTOM"), value = custom;
      label.reset();
      break;
    }
    case 300:
      if (auto propName = dictText("propName")) name = *propName, value = textValue();
      break;
    default:
      break;
  }
  if (!name) return;

  auto property = VCardProperty::propertyWithName(*name, value);
  m_vcard->addProperty(property);
  if (prefOverride != 0) {
    if (v4)
      extra.prepend(vcard::VCardParameter::parameterWithName(QStringLiteral("PREF"),
                                                             QString::number(prefOverride)));
    else if (prefOverride == 1)
      types << QStringLiteral("pref");
  }
  if (!types.isEmpty()) {
    auto type = vcard::VCardParameter::parameterWithName(QStringLiteral("TYPE"), types.first());
    type->addValues(types.mid(1));
    property->addParameter(type);
  }
  for (const auto& parameter : extra) property->addParameter(parameter);
  for (auto it = dict.cbegin(); it != dict.cend(); ++it)
    if (it.key().startsWith(QStringLiteral("X-")) || it.key() == u"LEVEL" || it.key() == u"INDEX")
      property->addParameter(vcard::VCardParameter::parameterWithName(
          it.key(), it.value().toString().value_or(QString())));
  property->addValueParameterIfNecessaryForVersion(m_version);

  if (label || abadr) {
    const QString group = QStringLiteral("item%1").arg(m_groupCounter++);
    property->setGroup(group);
    if (label && !label->trimmed().isEmpty()) {
      auto x = textProperty(QStringLiteral("X-ABLabel"), *label);
      x->setGroup(group);
      m_vcard->addProperty(x);
    }
    if (abadr && !abadr->trimmed().isEmpty()) {
      auto x = textProperty(QStringLiteral("X-ABADR"), *abadr);
      x->setGroup(group);
      m_vcard->addProperty(x);
    }
  }
}

void VCardReader::addPropertyForAttachment(
    ContactAttachmentExtraMO& attachment, bool inlineAttachments,
    const std::optional<QMap<QString, QString>>& attachmentDict) {
  const std::uint64_t type = attachment.attachmentTypeInt();
  const QString name = type == 1   ? QStringLiteral("PHOTO")
                       : type == 2 ? QStringLiteral("LOGO")
                       : type == 3 ? QStringLiteral("SOUND")
                       : type == 4 ? QStringLiteral("KEY")
                                   : QStringLiteral("X-OSTREL-ATTACH");
  const std::optional<QString> external = attachment.externalURL();

  if (!external || inlineAttachments) {
    const std::optional<QString> path = attachment.pathForAttachmentByExpandingResourceURLs(false);
    std::optional<QString> base64;
    if (path) {
      if (attachmentDict)
        base64 = attachmentDict->value(*path);
      else if (auto data = dataWithBase64EncodingOfFile(*path))
        base64 = QString::fromLatin1(*data);
    }
    if (path && base64 && !base64->isEmpty()) {
      std::shared_ptr<VCardProperty> property;
      if (m_version < 4) {
        property = textProperty(name, *base64);
        property->addParameter(vcard::VCardParameter::parameterWithName(
            QStringLiteral("ENCODING"),
            m_version == 2 ? QStringLiteral("base64") : QStringLiteral("b")));
        if (type != 0) {
          const QString declared = exportScope ? QStringLiteral("PNG")
                                               : knownTypeFromExtension(QFileInfo(*path).suffix())
                                                     .value_or(QStringLiteral("JPEG"));
          property->addParameter(
              vcard::VCardParameter::parameterWithName(QStringLiteral("TYPE"), declared));
        }
      } else {
        const QString media =
            exportScope ? QStringLiteral("image/png")
                        : FileNameHelpers::mimeTypeForFileName(QFileInfo(*path).fileName())
                              .value_or(QStringLiteral("image/jpeg"));
        property = textProperty(name, QStringLiteral("data:%1;base64,%2").arg(media, *base64));
      }
      if (type == 0)
        property->addParameter(vcard::VCardParameter::parameterWithName(
            QStringLiteral("X-FILENAME"), attachment.fileName().value_or(QString())));
      m_vcard->addProperty(property);
      return;
    }
  }
  if (!external) return;
  auto property = VCardProperty::propertyWithName(name, uriValue(*external));
  if (m_version < 4)
    property->addParameter(
        vcard::VCardParameter::parameterWithName(QStringLiteral("VALUE"), QStringLiteral("URL")));
  if (auto note = attachment.value(QStringLiteral("note")).toString())
    property->addParameter(
        vcard::VCardParameter::parameterWithName(QStringLiteral("X-ABCROP-RECTANGLE"), *note));
  m_vcard->addProperty(property);
}

namespace {
// Whether the text carries formatting another client would lose with the plain NOTE: any
// attribute but zero numbers and the default text colours.
bool hasFormatting(const basis::AttributedString& text) {
  bool found = false;
  text.enumerateAttributes(text.fullRange(), [&](const auto& attributes, auto, bool& stop) {
    for (auto it = attributes.cbegin(); it != attributes.cend() && !found; ++it) {
      const basis::Value& v = it.value();
      if (v.isNumber())
        found = v.toDouble().value_or(0) != 0;
      else if (auto colour = v.toString(); colour && colour->startsWith(u'#'))
        found = rgbIntFromColor(QColor(*colour)) != 0 &&
                rgbIntFromColor(QColor(*colour)) != rgbIntFromColor(QColor(Qt::black));
      else
        found = true;
    }
    stop = found;
  });
  return found;
}
} // namespace

void VCardReader::addPropertyForAttributedString(const basis::AttributedString& text,
                                                 const QString& name, bool alwaysInclude) {
  if (text.length() == 0) return;
  if (!alwaysInclude && !hasFormatting(text)) return;
  const QByteArray archive = archivedAttributedString(text);
  m_vcard->addProperty(textProperty(name, QStringLiteral("data:application/x-nsarchive;base64,") +
                                              QString::fromLatin1(archive.toBase64())));
}

std::shared_ptr<vcard::VCard> VCardReader::vCardFromContact(
    const std::shared_ptr<ContactMO>& contact, int version, bool merged, bool includeLocalFields,
    bool includeNotes, int attachmentMode, bool inlineAttachments,
    const std::optional<QMap<QString, QString>>& attachmentDict,
    const std::optional<QSet<QString>>& omitFieldUIDs,
    const store::ManagedObjectContextPtr& context) {
  if (!contact || retainedObjectHasBeenDeleted(*contact) || contact->uid().isEmpty()) {
    logInfo([] { return QStringLiteral("vCard could not be generated for deleted contact"); });
    exportScope.reset();
    return nullptr;
  }
  m_contact = contact;
  m_version = version == 0 ? 3 : version;
  m_usingContext = context;
  m_vcard = std::make_shared<vcard::VCard>();
  m_groupCounter = 1;
  auto& card = *m_vcard;

  card.addProperty(VCardProperty::propertyForVersion(m_version));
  if (m_version >= 3)
    card.addProperty(textProperty(
        QStringLiteral("PRODID"),
        QStringLiteral("-//Quarnel//%1 %2//%3").arg(appName(), appVersion(), languageCode())));

  const std::uint64_t type = contact->contactTypeInt();
  if (m_version >= 4) {
    static const char* const kinds[] = {"", "org", "group", "location", "device", "application"};
    if (type != 0)
      card.addProperty(textProperty(QStringLiteral("KIND"), type <= 5
                                                                ? QString::fromLatin1(kinds[type])
                                                                : QStringLiteral("OTHER")));
  } else if (type == 1) {
    card.addProperty(textProperty(QStringLiteral("X-ABShowAs"), QStringLiteral("COMPANY")));
  } else if (type == 2) {
    card.addProperty(
        textProperty(QStringLiteral("X-ADDRESSBOOKSERVER-KIND"), QStringLiteral("group")));
  }

  auto n = std::make_shared<vcard::VCardNValue>();
  auto parts = [&](const QString& key) {
    auto text = contact->anyValueForKey(key, merged).toString();
    return text ? arrayFromStringList(*text) : QStringList();
  };
  n->setFirst(parts(ContactAttribute::firstName()));
  n->setMiddle(parts(ContactAttribute::middleName()));
  n->setLast(parts(ContactAttribute::lastName()));
  n->setPrefix(parts(ContactAttribute::prefix()));
  n->setSuffix(parts(ContactAttribute::suffix()));

  std::optional<QString> title;
  if (merged) {
    if (auto source = contact->sourceContactForMergedValueForKey(ContactAttribute::title()))
      title = source->titleStr();
  } else {
    title = contact->titleStr();
  }
  QString fn =
      title ? *title
            : ContactNameFormatter(*contact, merged).formattedName(false, NameOrderType::firstLast);
  const bool hadName = !fn.trimmed().isEmpty();
  if (!hadName) fn = QStringLiteral("No Name");
  fn = validXMLString(fn);
  card.addProperty(textProperty(QStringLiteral("FN"), fn));
  if (type == 2 && m_version < 4 && n->isEmpty()) n->setLast({fn});
  card.addProperty(VCardProperty::propertyWithName(QStringLiteral("N"), n));

  if (contact->value(ContactAttribute::nameOrder()).toInt64() == 2)
    card.addProperty(textProperty(QStringLiteral("X-ABOrder"), QStringLiteral("LAST")));

  if (auto syncable = contact->realSyncableInfo()) {
    card.addProperty(textProperty(QStringLiteral("UID"), syncable->uid()));
    if (auto modified = syncable->dateTimeUserModification())
      card.addProperty(VCardProperty::propertyWithName(
          QStringLiteral("REV"), vcard::VCardDateTimeValue::valueWithDate(*modified)));
    if (auto by = syncable->lastModBy(); by && !by->trimmed().isEmpty())
      card.addProperty(textProperty(QStringLiteral("X-OSTREL-MODIFIED-BY"), by->trimmed()));
  }
  if (auto created = contact->value(CommonChildAttribute::createTime()).toDate())
    card.addProperty(VCardProperty::propertyWithName(
        QStringLiteral("X-CREATED"), vcard::VCardDateTimeValue::valueWithDate(*created)));

  const std::int64_t gender = contact->value(ContactAttribute::gender()).toInt64().value_or(0);
  if (m_version >= 4) {
    static const char* const sexes[] = {"", "M", "F", "O", "N"};
    if (gender >= 1 && gender <= 4) {
      auto value = std::make_shared<vcard::VCardGenderValue>();
      value->setSex(QString::fromLatin1(sexes[gender]));
      card.addProperty(VCardProperty::propertyWithName(QStringLiteral("GENDER"), value));
    }
  } else if (gender == 1 || gender == 2) {
    card.addProperty(textProperty(QStringLiteral("X-GENDER"),
                                  gender == 1 ? QStringLiteral("Male") : QStringLiteral("Female")));
  }
  static const char* const statuses[] = {
      "Single",  "InA",       "Engaged",  "Married",    "ItsComplicated",     "Open",
      "Widowed", "Separated", "Divorced", "CivilUnion", "DomesticPartnership"};
  const std::int64_t status = contact->value(ContactAttribute::status()).toInt64().value_or(0);
  if (status >= 1 && status <= 11)
    card.addProperty(textProperty(QStringLiteral("X-RELATIONSHIP-STATUS"),
                                  QString::fromLatin1(statuses[status - 1])));

  const QStringList tags =
      exportScope ? exportScope->tags
                  : contact->compositeTagListValueForKey(ContactAttribute::tags(), merged)
                        .value_or(QStringList());
  if (!tags.isEmpty() && !skipProcessingCategories)
    card.addProperty(VCardProperty::propertyWithName(QStringLiteral("CATEGORIES"), textList(tags)));

  if (includeNotes) {
    std::optional<basis::AttributedString> notes =
        exportScope
            ? exportScope->notes
            : contact->compositeAttributedStringValueForKey(ContactAttribute::content(), merged);
    if (notes && notes->length() > 0) {
      addPropertyForAttributedString(*notes, QStringLiteral("X-OSTREL-NOTES"), false);
      card.addProperty(textProperty(QStringLiteral("NOTE"), validXMLString(notes->string())));
    }
  }

  if (includeLocalFields) {
    if (auto local = contact->compositeTagListValueForKey(ContactAttribute::localTags(), merged);
        local && !local->isEmpty())
      card.addProperty(VCardProperty::propertyWithName(QStringLiteral("X-OSTREL-LOCAL-CATEGORIES"),
                                                       textList(*local)));
    if (auto link = contact->value(ContactAttribute::localLinkID()).toString();
        link && !link->trimmed().isEmpty())
      card.addProperty(textProperty(QStringLiteral("X-OSTREL-LOCAL-LINK-ID"), *link));
    if (auto localNotes =
            contact->compositeAttributedStringValueForKey(ContactAttribute::localContent(), merged);
        localNotes && localNotes->length() > 0)
      addPropertyForAttributedString(*localNotes, QStringLiteral("X-OSTREL-LOCAL-NOTES"), true);
    if (contact->anyValueForKey(ContactAttribute::localShowDatesInCal(), merged)
            .toBool()
            .value_or(false))
      card.addProperty(
          textProperty(QStringLiteral("X-OSTREL-LOCAL-SHOW-DATES"), QStringLiteral("TRUE")));
  }

  QList<std::shared_ptr<FieldDataMO>> fields =
      exportScope ? exportScope->fields
      : merged    ? ExtraDataMO::uniqueFields(contact->mergedFields(), nullptr, true)
                  : contact->fields();
  std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
    return a->fieldSortInt() < b->fieldSortInt();
  });
  QHash<QString, QSet<std::uint64_t>> prefsGiven;
  bool wroteOrganization = false;
  for (const auto& field : fields) {
    if (omitFieldUIDs && field->uid() && omitFieldUIDs->contains(*field->uid())) continue;
    std::uint64_t pref = field->fieldPrefInt();
    if (pref != 0) {
      auto& given = prefsGiven[QString::number(field->fieldTypeInt())];
      while (given.contains(pref) && pref < 100) ++pref;
      given.insert(pref);
    }
    if (field->fieldTypeInt() == kOrganizationField) wroteOrganization = true;
    addPropertyForField(*field, pref);
  }
  if (type == 1 && !wroteOrganization && hadName) {
    auto org = std::make_shared<vcard::VCardOrgValue>();
    org->setParts({fn});
    card.addProperty(VCardProperty::propertyWithName(QStringLiteral("ORG"), org));
  }

  if (attachmentMode != 0) {
    QList<std::shared_ptr<ContactAttachmentExtraMO>> attachments =
        exportScope ? exportScope->attachments
        : merged    ? ExtraDataMO::uniqueAttachments(contact->mergedAttachments(), nullptr, true)
                    : contact->attachmentExtras();
    for (const auto& attachment : attachments) {
      if (attachmentMode == 2) {
        if (attachment->attachmentTypeInt() == 1 && attachment->externalURL())
          addPropertyForAttachment(*attachment, false, std::nullopt);
      } else {
        addPropertyForAttachment(*attachment, inlineAttachments, attachmentDict);
      }
    }
  }

  auto result = m_vcard;
  cleanup();
  exportScope.reset();
  return result;
}

} // namespace zentact
