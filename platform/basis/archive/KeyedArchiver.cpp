#include "basis/archive/KeyedArchiver.h"

#include "basis/values/PropertyList.h"

namespace basis {

namespace {

// Keys starting with "$" are the archive's own ("$class"); a field named so gets one
// more "$", as the readers of the format expect.
QString fieldKey(const QString& key) {
  return key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key;
}

} // namespace

KeyedArchiver::KeyedArchiver(const ArchiveRegistry& registry) : registry_(registry) {
  objects_.append(Value("$null"));
}

QByteArray KeyedArchiver::archivedData(const Value& root) {
  KeyedArchiver archiver;
  archiver.encodeValue(QStringLiteral("root"), root);
  return archiver.encodedData();
}

Value KeyedArchiver::uid(std::uint32_t index) {
  return Value(Value::Dictionary{
      {QLatin1String(kPropertyListUidKey), Value(static_cast<unsigned long long>(index))}});
}

std::uint32_t KeyedArchiver::reserve() {
  objects_.append(Value(Value::Dictionary()));
  return static_cast<std::uint32_t>(objects_.size() - 1);
}

void KeyedArchiver::setField(const QString& key, Value value) {
  if (encoding_.isEmpty())
    top_.insert(fieldKey(key), std::move(value));
  else
    objects_[encoding_.last()].insert(fieldKey(key), std::move(value));
}

void KeyedArchiver::encodeBool(const QString& key, bool value) {
  setField(key, Value(value));
}
void KeyedArchiver::encodeInt64(const QString& key, std::int64_t value) {
  setField(key, Value(static_cast<long long>(value)));
}
void KeyedArchiver::encodeDouble(const QString& key, double value) {
  setField(key, Value(value));
}

void KeyedArchiver::encodeString(const QString& key, const std::optional<QString>& value) {
  setField(key, value ? referenceFor(Value(*value)) : uid(0));
}
void KeyedArchiver::encodeDate(const QString& key, const std::optional<Date>& value) {
  setField(key, value ? referenceFor(Value(*value)) : uid(0));
}
void KeyedArchiver::encodeData(const QString& key, const std::optional<QByteArray>& value) {
  setField(key, value ? referenceFor(Value(*value)) : uid(0));
}
void KeyedArchiver::encodeValue(const QString& key, const Value& value) {
  setField(key, referenceFor(value));
}

Value KeyedArchiver::classReference(const QStringList& classChain) {
  const QString cacheKey = classChain.join(QLatin1Char(','));
  if (const auto found = classUids_.constFind(cacheKey); found != classUids_.cend())
    return uid(*found);
  Value::Array classes;
  for (const QString& name : classChain) classes.append(Value(name));
  objects_.append(Value(Value::Dictionary{{QStringLiteral("$classname"), Value(classChain.first())},
                                          {QStringLiteral("$classes"), Value(classes)}}));
  const auto index = static_cast<std::uint32_t>(objects_.size() - 1);
  classUids_.insert(cacheKey, index);
  return uid(index);
}

Value KeyedArchiver::collectionReference(const QString& className, const Value::Array& references,
                                         const Value::Array* keyReferences,
                                         std::optional<std::uint32_t> reserved) {
  Value::Dictionary object{
      {QStringLiteral("NS.objects"), Value(references)},
      {QStringLiteral("$class"), classReference({className, QStringLiteral("NSObject")})}};
  if (keyReferences) object.insert(QStringLiteral("NS.keys"), Value(*keyReferences));
  const std::uint32_t index = reserved ? *reserved : reserve();
  objects_[index] = Value(std::move(object));
  return uid(index);
}

Value KeyedArchiver::nullObjectReference() {
  if (!nullObject_) {
    Value::Dictionary object{
        {QStringLiteral("$class"),
         classReference({QStringLiteral("NSNull"), QStringLiteral("NSObject")})}};
    objects_.append(Value(std::move(object)));
    nullObject_ = static_cast<std::uint32_t>(objects_.size() - 1);
  }
  return uid(*nullObject_);
}

Value KeyedArchiver::referenceFor(const Value& value) {
  switch (value.type()) {
    case Value::Type::Null:
      return uid(0);
    case Value::Type::Date: {
      Value::Dictionary object{
          {QStringLiteral("NS.time"), Value(value.toDate()->secondsSinceReferenceDate())},
          {QStringLiteral("$class"),
           classReference({QStringLiteral("NSDate"), QStringLiteral("NSObject")})}};
      objects_.append(Value(std::move(object)));
      return uid(static_cast<std::uint32_t>(objects_.size() - 1));
    }
    case Value::Type::Array: {
      const std::uint32_t index = reserve();
      Value::Array references;
      for (const Value& element : *value.arrayIf()) {
        // Inside a collection a null is the null object, not a missing element.
        references.append(element.isNull() ? nullObjectReference() : referenceFor(element));
      }
      return collectionReference(QStringLiteral("NSArray"), references, nullptr, index);
    }
    case Value::Type::Dictionary: {
      const std::uint32_t index = reserve();
      Value::Array keys, references;
      for (auto it = value.dictionaryIf()->cbegin(); it != value.dictionaryIf()->cend(); ++it) {
        keys.append(referenceFor(Value(it.key())));
        references.append(it.value().isNull() ? nullObjectReference() : referenceFor(it.value()));
      }
      return collectionReference(QStringLiteral("NSDictionary"), references, &keys, index);
    }
    default: {
      // Strings, numbers and data are stored as themselves, once per distinct value.
      if (const auto found = primitiveUids_.constFind(value);
          found != primitiveUids_.cend() && objects_[*found].type() == value.type())
        return uid(*found);
      objects_.append(value);
      const auto index = static_cast<std::uint32_t>(objects_.size() - 1);
      primitiveUids_.insert(value, index);
      return uid(index);
    }
  }
}

Value KeyedArchiver::objectReference(const void* address, std::type_index type) {
  const auto entry = registry_.entryForType(type);
  if (!entry)
    throw ArchiveException(QLatin1String("no archive class is registered for the C++ type ") +
                           QLatin1String(type.name()));
  if (const auto found = objectUids_.find(address);
      found != objectUids_.end() && found->second.second == type)
    return uid(found->second.first);
  const std::uint32_t index = reserve();
  objectUids_.insert_or_assign(address, std::pair{index, type});
  encoding_.append(index);
  struct Pop {
    QList<std::uint32_t>& stack;
    ~Pop() { stack.removeLast(); }
  } pop{encoding_};
  entry->encode(address, *this);
  // Made before indexing objects_: making it may append, and move the list.
  Value classUid = classReference(entry->classChain);
  objects_[index].insert(QStringLiteral("$class"), std::move(classUid));
  return uid(index);
}

Value KeyedArchiver::archiveValue() const {
  return Value(Value::Dictionary{{QStringLiteral("$archiver"), Value("NSKeyedArchiver")},
                                 {QStringLiteral("$version"), Value(100000)},
                                 {QStringLiteral("$top"), Value(top_)},
                                 {QStringLiteral("$objects"), Value(objects_)}});
}

QByteArray KeyedArchiver::encodedData() const {
  try {
    return writePropertyList(archiveValue(), PropertyListFormat::Binary);
  } catch (const PropertyListException& e) {
    throw ArchiveException(QLatin1String("the archive cannot be written: ") + e.message());
  }
}

} // namespace basis
