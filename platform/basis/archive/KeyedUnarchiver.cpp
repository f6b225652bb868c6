#include "basis/archive/KeyedUnarchiver.h"

#include "basis/values/PropertyList.h"

#include <cmath>
#include <limits>

namespace basis {

namespace {

const Value kNull;

QString fieldKey(const QString& key) {
  return key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key;
}

bool isOneOf(const QString& name, std::initializer_list<const char*> names) {
  for (const char* candidate : names)
    if (name == QLatin1String(candidate)) return true;
  return false;
}

bool isArrayClass(const QString& name) {
  return isOneOf(name, {"NSArray", "NSMutableArray", "NSSet", "NSMutableSet", "NSOrderedSet",
                        "NSMutableOrderedSet"});
}
bool isDictionaryClass(const QString& name) {
  return isOneOf(name, {"NSDictionary", "NSMutableDictionary"});
}

} // namespace

KeyedUnarchiver::KeyedUnarchiver(const QByteArray& data, const QStringList& allowedClasses,
                                 const ArchiveRegistry& registry)
    : registry_(registry), allowed_(allowedClasses.cbegin(), allowedClasses.cend()) {
  Value archive;
  try {
    archive = readPropertyList(data);
  } catch (const PropertyListException& e) {
    fail(QLatin1String("not a property list (") + e.message() + QLatin1Char(')'));
  }
  if (archive[QStringLiteral("$archiver")] != Value("NSKeyedArchiver"))
    fail(QStringLiteral("no \"$archiver\" NSKeyedArchiver"));
  if (!archive[QStringLiteral("$version")].isInteger()) fail(QStringLiteral("no \"$version\""));
  const Value& top = archive[QStringLiteral("$top")];
  const Value& objects = archive[QStringLiteral("$objects")];
  if (!top.isDictionary() || !objects.isArray() || objects.size() == 0)
    fail(QStringLiteral("\"$top\" or \"$objects\" missing"));
  top_ = *top.dictionaryIf();
  objects_ = *objects.arrayIf();
}

Value KeyedUnarchiver::unarchivedValue(const QByteArray& data) {
  KeyedUnarchiver unarchiver(data, {});
  return unarchiver.decodeValue(QStringLiteral("root"));
}

void KeyedUnarchiver::fail(const QString& message) const {
  throw ArchiveException(QLatin1String("keyed archive: ") + message);
}

const Value& KeyedUnarchiver::field(const QString& key) const {
  const Value::Dictionary& fields = decoding_.isEmpty() ? top_ : *decoding_.last();
  const auto found = fields.constFind(fieldKey(key));
  return found == fields.cend() ? kNull : *found;
}

bool KeyedUnarchiver::containsValue(const QString& key) const {
  const Value::Dictionary& fields = decoding_.isEmpty() ? top_ : *decoding_.last();
  return fields.contains(fieldKey(key));
}

std::uint32_t KeyedUnarchiver::referenceIndex(const Value& reference) const {
  const auto index = propertyListUid(reference);
  if (!index || *index >= objects_.size())
    fail(QStringLiteral("a reference points outside the archive"));
  return *index;
}

const Value& KeyedUnarchiver::objectAt(std::uint32_t index) const {
  return objects_[index];
}

std::optional<QString> KeyedUnarchiver::classNameOf(const Value& object) const {
  if (!object.isDictionary()) return std::nullopt;
  const Value& classReference = object[QStringLiteral("$class")];
  if (classReference.isNull()) fail(QStringLiteral("an object has no \"$class\""));
  const Value& name = objectAt(referenceIndex(classReference))[QStringLiteral("$classname")];
  if (!name.isString()) fail(QStringLiteral("a class has no \"$classname\""));
  return *name.stringIf();
}

KeyedUnarchiver::Decoded KeyedUnarchiver::decodeObjectAt(std::uint32_t index) {
  if (index == 0) return {};
  if (const auto found = decoded_.constFind(index); found != decoded_.cend()) return *found;
  if (decodingIndexes_.contains(index)) fail(QStringLiteral("an object refers back to itself"));
  if (decodingIndexes_.size() >= kPropertyListMaxDepth)
    fail(QStringLiteral("objects nest too deeply"));
  const Value& object = objectAt(index);
  const auto className = classNameOf(object);
  if (!className)
    fail(QStringLiteral("a plain value stands where an object of a class is expected"));
  const auto entry = registry_.entryForClassName(*className);
  if (!entry) fail(QLatin1String("unknown class ") + *className);
  // Checked before the decoder runs: a class not allowed here never gets to run code.
  if (!allowed_.contains(entry->className))
    fail(QLatin1String("class ") + entry->className + QLatin1String(" is not allowed here"));

  decoding_.append(object.dictionaryIf());
  decodingIndexes_.append(index);
  struct Pop {
    KeyedUnarchiver& self;
    ~Pop() {
      self.decoding_.removeLast();
      self.decodingIndexes_.removeLast();
    }
  } pop{*this};
  Decoded decoded{entry->decode(*this), entry};
  decoded_.insert(index, decoded);
  return decoded;
}

QList<std::uint32_t> KeyedUnarchiver::collectionElements(const Value& reference, const QString& key,
                                                         bool wantKeys,
                                                         QList<std::uint32_t>* keys) {
  if (reference.isNull()) return {};
  return elementsAt(referenceIndex(reference), key, wantKeys, keys);
}

QList<std::uint32_t> KeyedUnarchiver::elementsAt(std::uint32_t index, const QString& key,
                                                 bool wantKeys, QList<std::uint32_t>* keys) {
  if (index == 0) return {};
  const Value& object = objectAt(index);
  const auto className = classNameOf(object);
  if (!className || (wantKeys ? !isDictionaryClass(*className) : !isArrayClass(*className)))
    fail(QLatin1String("the field \"") + key +
         QLatin1String(wantKeys ? "\" is no dictionary" : "\" is no array"));
  auto indexesOf = [&](const Value& references) {
    if (!references.isArray())
      fail(QLatin1String("the collection at \"") + key + QLatin1String("\" is damaged"));
    QList<std::uint32_t> indexes;
    for (const Value& element : *references.arrayIf()) indexes.append(referenceIndex(element));
    return indexes;
  };
  QList<std::uint32_t> values = indexesOf(object[QStringLiteral("NS.objects")]);
  if (wantKeys) {
    *keys = indexesOf(object[QStringLiteral("NS.keys")]);
    if (keys->size() != values.size())
      fail(QLatin1String("the dictionary at \"") + key + QLatin1String("\" is damaged"));
  }
  return values;
}

Value KeyedUnarchiver::valueAt(std::uint32_t index, int depth) {
  if (index == 0) return Value();
  if (const auto found = values_.constFind(index); found != values_.cend()) return *found;
  if (depth >= kPropertyListMaxDepth) fail(QStringLiteral("values nest too deeply"));
  if (valuesInProgress_.contains(index)) fail(QStringLiteral("a collection contains itself"));
  const Value& object = objectAt(index);
  const auto className = classNameOf(object);
  if (!className) {
    if (object.isArray()) fail(QStringLiteral("a plain array stands where an object is expected"));
    return object; // strings, numbers, data are stored as themselves
  }
  valuesInProgress_.insert(index);
  Value result;
  const QString& name = *className;
  if (name == QLatin1String("NSNull")) {
    result = Value();
  } else if (name == QLatin1String("NSDate")) {
    const auto seconds = object[QStringLiteral("NS.time")].toDouble();
    if (!seconds) fail(QStringLiteral("a date has no time"));
    result = Value(Date(*seconds));
  } else if (isOneOf(name, {"NSString", "NSMutableString"})) {
    result = object[QStringLiteral("NS.string")];
    if (!result.isString()) fail(QStringLiteral("a string object holds no text"));
  } else if (isOneOf(name, {"NSData", "NSMutableData"})) {
    result = object[QStringLiteral("NS.data")];
    if (!result.isData()) fail(QStringLiteral("a data object holds no bytes"));
  } else if (isArrayClass(name) || isDictionaryClass(name)) {
    const bool isDictionary = isDictionaryClass(name);
    QList<std::uint32_t> keys;
    const QList<std::uint32_t> elements = elementsAt(index, name, isDictionary, &keys);
    Value::Array array;
    Value::Dictionary dictionary;
    for (qsizetype i = 0; i < elements.size(); ++i) {
      Value element = valueAt(elements[i], depth + 1);
      if (!isDictionary) {
        array.append(std::move(element));
        continue;
      }
      const Value keyValue = valueAt(keys[i], depth + 1);
      if (!keyValue.isString()) fail(QStringLiteral("a dictionary key is no string"));
      dictionary.insert(*keyValue.stringIf(), std::move(element));
    }
    result = isDictionary ? Value(std::move(dictionary)) : Value(std::move(array));
  } else {
    fail(QLatin1String("an object of class ") + name +
         QLatin1String(" stands where a property-list value is expected"));
  }
  valuesInProgress_.remove(index);
  values_.insert(index, result);
  return result;
}

Value KeyedUnarchiver::decodeValue(const QString& key) {
  const Value& reference = field(key);
  if (reference.isNull()) return Value();
  return valueAt(referenceIndex(reference), 0);
}

bool KeyedUnarchiver::decodeBool(const QString& key) {
  const Value& value = field(key);
  if (value.isNull()) return false;
  if (const auto b = value.toBool()) return *b;
  // Other writers store flags as 0 and 1.
  if (const auto i = value.toInt64()) return *i != 0;
  fail(QLatin1String("the field \"") + key + QLatin1String("\" is no boolean"));
}

std::int64_t KeyedUnarchiver::decodeInt64(const QString& key) {
  const Value& value = field(key);
  if (value.isNull()) return 0;
  if (const auto i = value.toInt64()) return *i;
  fail(QLatin1String("the field \"") + key + QLatin1String("\" is no 64-bit integer"));
}

int KeyedUnarchiver::decodeInt(const QString& key) {
  const std::int64_t value = decodeInt64(key);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    fail(QLatin1String("the field \"") + key + QLatin1String("\" is out of range"));
  return static_cast<int>(value);
}

double KeyedUnarchiver::decodeDouble(const QString& key) {
  const Value& value = field(key);
  if (value.isNull()) return 0;
  if (const auto d = value.toDouble()) return *d;
  if (const auto i = value.toInt64()) return static_cast<double>(*i);
  if (const auto u = value.toUInt64()) return static_cast<double>(*u);
  fail(QLatin1String("the field \"") + key + QLatin1String("\" is no number"));
}

std::optional<QString> KeyedUnarchiver::decodeString(const QString& key) {
  const Value value = decodeValue(key);
  if (value.isNull()) return std::nullopt;
  if (!value.isString())
    fail(QLatin1String("the field \"") + key + QLatin1String("\" is no string"));
  return *value.stringIf();
}

std::optional<Date> KeyedUnarchiver::decodeDate(const QString& key) {
  const Value value = decodeValue(key);
  if (value.isNull()) return std::nullopt;
  if (!value.isDate()) fail(QLatin1String("the field \"") + key + QLatin1String("\" is no date"));
  return value.toDate();
}

std::optional<QByteArray> KeyedUnarchiver::decodeData(const QString& key) {
  const Value value = decodeValue(key);
  if (value.isNull()) return std::nullopt;
  if (!value.isData()) fail(QLatin1String("the field \"") + key + QLatin1String("\" is no data"));
  return *value.dataIf();
}

} // namespace basis
