#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"

#include "Fundex/AttributedStrings/ArchivedText.h"
#include "ZentactModel/Shared/Utilities/DateHelpers.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"
#include "basis/bundle/StringsFile.h"
#include "basis/defaults/UserDefaults.h"
#include "predicate/PredicateArchiving.h"

#include <QStringDecoder>

#include <openssl/evp.h>

#include <cmath>
#include <mutex>

namespace zentact {

using basis::Value;
using store::AttributeType;

namespace {

// Fixed for every installation: stored masked values must unmask everywhere.
constexpr unsigned char kMaskKey[3] = {0x5A, 0xC3, 0x2E};
const char* const kDefaultEncryptionPassword = "wR#4!7%km";

const store::AttributeDescription* attributeOf(const store::ManagedObject& object,
                                               const QString& key) {
  return object.entity().attribute(key);
}

// A number of the attribute's own type, so the store accepts it.
Value numberFor(const store::ManagedObject& object, const QString& key, double value) {
  const auto* attribute = attributeOf(object, key);
  const AttributeType type = attribute ? attribute->type : AttributeType::Double;
  switch (type) {
    case AttributeType::Bool:
      return Value(value != 0);
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
      return Value(static_cast<long long>(value));
    default:
      return Value(value);
  }
}

double numberOf(const Value& value) {
  if (const auto b = value.toBool()) return *b ? 1 : 0;
  if (const auto i = value.toInt64()) return double(*i);
  return value.toDouble().value_or(0);
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

QByteArray utf8UpToZero(const QString& text) {
  QByteArray bytes = text.toUtf8();
  const qsizetype zero = bytes.indexOf('\0');
  if (zero >= 0) bytes.truncate(zero);
  return bytes;
}

QByteArray encryptionPassword() {
  const auto setting = basis::UserDefaults::standard()->stringForKey(kModelEncryptionPasswordKey);
  return setting ? setting->toUtf8() : QByteArray(kDefaultEncryptionPassword);
}

// The password zero-filled or cut to an AES key length: 16, 24 or 32 bytes.
QByteArray aesKey(const QByteArray& password) {
  const qsizetype n = password.size();
  const qsizetype length = n < 16 ? 16 : (n < 24 ? 24 : 32);
  QByteArray key = password.left(length);
  key.append(QByteArray(length - key.size(), '\0'));
  return key;
}

const EVP_CIPHER* cipherFor(qsizetype keyLength) {
  return keyLength == 16   ? EVP_aes_128_cbc()
         : keyLength == 24 ? EVP_aes_192_cbc()
                           : EVP_aes_256_cbc();
}

std::optional<QByteArray> runCipher(const QByteArray& input, const QByteArray& password,
                                    bool encrypt) {
  const QByteArray key = aesKey(password);
  const unsigned char iv[16] = {};
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
  if (EVP_CipherInit_ex(ctx.get(), cipherFor(key.size()), nullptr, k, iv, encrypt ? 1 : 0) != 1)
    return std::nullopt;
  QByteArray out(input.size() + 16, Qt::Uninitialized);
  int written = 0, last = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), o, &written,
                       reinterpret_cast<const unsigned char*>(input.constData()),
                       int(input.size())) != 1)
    return std::nullopt;
  if (EVP_CipherFinal_ex(ctx.get(), o + written, &last) != 1) return std::nullopt;
  out.truncate(written + last);
  return out;
}

class Placeholder {};

} // namespace

bool boolValueForKey(const store::ManagedObject& object, const QString& key) {
  return numberOf(object.value(key)) != 0;
}

void setBoolValue(store::ManagedObject& object, bool value, const QString& key) {
  object.setValue(key, numberFor(object, key, value ? 1 : 0));
}

long long integerValueForKey(const store::ManagedObject& object, const QString& key) {
  return static_cast<long long>(numberOf(object.value(key)));
}

void setIntegerValue(store::ManagedObject& object, long long value, const QString& key) {
  const auto* attribute = attributeOf(object, key);
  if (attribute && attribute->type == AttributeType::Double)
    object.setValue(key, Value(double(value)));
  else
    object.setValue(key, attribute && attribute->type == AttributeType::Bool ? Value(value != 0)
                                                                             : Value(value));
}

double doubleValueForKey(const store::ManagedObject& object, const QString& key) {
  return numberOf(object.value(key));
}

void setDoubleValue(store::ManagedObject& object, double value, const QString& key) {
  object.setValue(key, numberFor(object, key, value));
}

double opacityValueForKey(const store::ManagedObject& object, const QString& key) {
  const double value = numberOf(object.value(key));
  if (value <= 0) return 1;
  return std::min(value, 1.0);
}

void setOpacityValue(store::ManagedObject& object, double value, const QString& key) {
  if (value <= 0 || value >= 1 || !std::isfinite(value))
    object.setValue(key, Value());
  else
    object.setValue(key, Value(value));
}

void setDateValue(store::ManagedObject& object, const std::optional<basis::Date>& date,
                  const QString& key) {
  if (!date) {
    object.setValue(key, Value());
    return;
  }
  object.setValue(key, Value(truncatedDate(*date)));
}

std::optional<QMap<QString, QString>> dictionaryValueForKey(const store::ManagedObject& object,
                                                            const QString& key) {
  const Value value = object.value(key);
  const QString* text = value.stringIf();
  if (!text) return std::nullopt;
  return basis::parseStringsFile(text->toUtf8());
}

void setDictionaryValue(store::ManagedObject& object,
                        const std::optional<QMap<QString, QString>>& dictionary,
                        const QString& key) {
  if (!dictionary || dictionary->isEmpty()) {
    object.setValue(key, Value());
    return;
  }
  object.setValue(key, Value(basis::stringsFileText(*dictionary)));
}

std::optional<QStringList> stringListValueForKey(const store::ManagedObject& object,
                                                 const QString& key) {
  const Value value = object.value(key);
  const QString* text = value.stringIf();
  if (!text) return std::nullopt;
  return arrayFromStringList(*text);
}

void setStringListValue(store::ManagedObject& object, const std::optional<QStringList>& list,
                        const QString& key) {
  const auto text = list ? stringListFromArray(*list) : std::nullopt;
  object.setValue(key, text ? Value(*text) : Value());
}

std::optional<QString> stringListValueForKey(const store::ManagedObject& object, const QString& key,
                                             const QString& separator) {
  const Value value = object.value(key);
  const QString* text = value.stringIf();
  if (!text) return std::nullopt;
  return stringListSeparatedByString(*text, separator);
}

const QStringList& modelArchiveAllowedClasses() {
  static const QStringList classes = [] {
    QStringList names = {QStringLiteral("NSDictionary"),
                         QStringLiteral("NSArray"),
                         QStringLiteral("NSSet"),
                         QStringLiteral("NSData"),
                         QStringLiteral("NSDate"),
                         QStringLiteral("NSString"),
                         QStringLiteral("NSAttributedString"),
                         QStringLiteral("NSMutableAttributedString"),
                         QStringLiteral("NSError"),
                         QStringLiteral("NSURL"),
                         QStringLiteral("NSNumber"),
                         QStringLiteral("NSCompoundPredicate"),
                         QStringLiteral("BogusNoniOSClass"),
                         QStringLiteral("NSPredicate"),
                         QStringLiteral("NSTextBlock"),
                         QStringLiteral("NSTextList"),
                         QStringLiteral("IgnoredCodedClass"),
                         QStringLiteral("DXCalendarDateWrapper"),
                         QStringLiteral("ContainerIdentityInfo"),
                         QStringLiteral("SmartGroupContainerInfo"),
                         QStringLiteral("NSCursor"),
                         QStringLiteral("NSFont"),
                         QStringLiteral("NSFontDescriptor")};
    // The predicate classes archive under their own names ("NSComparisonPredicate").
    for (const QString& name : predicate::archiveClassNames())
      if (!names.contains(name)) names.append(name);
    return names;
  }();
  return classes;
}

void registerModelArchiveClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = basis::ArchiveRegistry::shared();
    for (const char* name : {"BogusNoniOSClass", "IgnoredCodedClass"}) {
      registry.registerClass<Placeholder>(
          QString::fromLatin1(name), {}, [](const Placeholder&, basis::KeyedArchiver&) {},
          [](basis::KeyedUnarchiver&) { return std::make_shared<Placeholder>(); });
    }
    registry.addClassNameAlias(QStringLiteral("NSCursor"), QStringLiteral("IgnoredCodedClass"));
    predicate::registerArchiveClasses();
    registerAttributedTextArchiveClasses();
  });
}

Value unarchivedValueForKey(const store::ManagedObject& object, const QString& key) {
  const auto data = detail::storedData(object, key);
  if (!data || data->isEmpty()) return Value();
  registerModelArchiveClasses();
  try {
    return basis::KeyedUnarchiver::unarchivedValue(*data);
  } catch (const basis::ArchiveException&) {
    return Value();
  }
}

void setArchivedValue(store::ManagedObject& object, const Value& value, const QString& key) {
  std::optional<QByteArray> data;
  const bool empty = value.isNull() ||
                     ((value.isArray() || value.isDictionary()) && !value.size()) ||
                     (value.isString() && value.stringIf()->isEmpty()) ||
                     (value.isData() && value.dataIf()->isEmpty());
  if (!empty) {
    try {
      data = basis::KeyedArchiver::archivedData(value);
    } catch (const basis::ArchiveException&) {
      data.reset();
    }
  }
  detail::storeData(object, data, key);
}

QByteArray maskedData(const QByteArray& data) {
  QByteArray out = data;
  for (qsizetype i = 0; i < out.size(); ++i) out[i] = char(out[i] ^ kMaskKey[i % 3]);
  return out;
}

std::optional<QString> unmaskedStringValueForKey(const store::ManagedObject& object,
                                                 const QString& key) {
  const auto data = detail::storedData(object, key);
  if (!data) return std::nullopt;
  return strictUtf8(maskedData(*data));
}

void setMaskedStringValue(store::ManagedObject& object, const QString& text, const QString& key) {
  const QByteArray bytes = utf8UpToZero(text);
  detail::storeData(object, text.isEmpty() ? std::nullopt : std::optional(maskedData(bytes)), key);
}

std::optional<QByteArray> encryptedData(const QByteArray& plaintext, const QByteArray& password) {
  return runCipher(plaintext, password, true);
}

std::optional<QByteArray> decryptedData(const QByteArray& ciphertext, const QByteArray& password) {
  return runCipher(ciphertext, password, false);
}

std::optional<QString> decryptedStringValue(const store::ManagedObject& object,
                                            const QString& key) {
  const auto data = detail::storedData(object, key);
  if (!data) return std::nullopt;
  const auto plain = decryptedData(*data, encryptionPassword());
  if (!plain) return std::nullopt;
  return strictUtf8(*plain);
}

void setEncryptedStringValue(store::ManagedObject& object, const QString& text,
                             const QString& key) {
  if (text.isEmpty()) {
    detail::storeData(object, std::nullopt, key);
    return;
  }
  detail::storeData(object, encryptedData(text.toUtf8(), encryptionPassword()), key);
}

namespace detail {

std::optional<QByteArray> storedData(const store::ManagedObject& object, const QString& key) {
  const Value value = object.value(key);
  if (const QByteArray* data = value.dataIf()) return *data;
  return std::nullopt;
}

void storeData(store::ManagedObject& object, const std::optional<QByteArray>& data,
               const QString& key) {
  object.setValue(key, data ? Value(*data) : Value());
}

basis::Error corruptArchiveError(const QString& reason) {
  return basis::Error::withDescription(QStringLiteral("NSCocoaErrorDomain"), 4864, reason);
}

} // namespace detail

} // namespace zentact
