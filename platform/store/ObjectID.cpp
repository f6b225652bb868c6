#include "store/ObjectID.h"

#include "basis/data/Random.h"
#include "basis/data/Uuid.h"

#include <algorithm>
#include <atomic>
#include <charconv>

namespace store {

namespace {

const QString kScheme = QStringLiteral("x-coredata://");

// Temporary IDs are made by the hundred thousand in an import: a random per-process half
// and a counter make them unique without a trip to the system's generator for each.
basis::Uuid nextTemporaryIdentifier() {
  static const std::uint64_t process = basis::randomUInt64();
  static std::atomic<std::uint64_t> counter{0};
  basis::Uuid::Bytes bytes{};
  const std::uint64_t n = ++counter;
  for (int i = 0; i < 8; ++i) {
    bytes[i] = std::uint8_t(process >> (56 - 8 * i));
    bytes[8 + i] = std::uint8_t(n >> (56 - 8 * i));
  }
  bytes[6] = std::uint8_t((bytes[6] & 0x0f) | 0x40); // version 4
  bytes[8] = std::uint8_t((bytes[8] & 0x3f) | 0x80); // variant 1
  return basis::Uuid(bytes);
}

} // namespace

ObjectID ObjectID::temporary(const EntityDescription* entity, const QString& storeIdentifier) {
  ObjectID id;
  id.entity_ = entity;
  id.store_ = storeIdentifier;
  id.temporary_ = nextTemporaryIdentifier();
  id.isTemporary_ = true;
  return id;
}

ObjectID ObjectID::permanent(const EntityDescription* entity, const QString& storeIdentifier,
                             long long primaryKey) {
  ObjectID id;
  id.entity_ = entity;
  id.store_ = storeIdentifier;
  id.pk_ = primaryKey;
  return id;
}

std::optional<ObjectID> ObjectID::fromURI(const QString& uri, const Model& model) {
  if (!uri.startsWith(kScheme)) {
    return std::nullopt;
  }
  const QStringList parts = uri.mid(kScheme.size()).split(QLatin1Char('/'));
  if (parts.size() != 3 || parts[2].size() < 2) {
    return std::nullopt;
  }
  const EntityDescription* entity = model.entity(parts[1]);
  if (!entity) {
    return std::nullopt;
  }
  const QString key = parts[2].mid(1);
  if (parts[2].front() == QLatin1Char('p')) {
    bool ok = false;
    const long long pk = key.toLongLong(&ok);
    if (!ok || pk <= 0 || key.front() == QLatin1Char('+') || parts[0].isEmpty()) {
      return std::nullopt;
    }
    return permanent(entity, parts[0], pk);
  }
  if (parts[2].front() != QLatin1Char('t')) {
    return std::nullopt;
  }
  if (const std::optional<basis::Uuid> uuid = basis::Uuid::fromString(key)) {
    ObjectID id;
    id.entity_ = entity;
    id.store_ = parts[0];
    id.temporary_ = *uuid;
    id.isTemporary_ = true;
    return id;
  }
  return std::nullopt;
}

QString ObjectID::uriRepresentation() const {
  if (!entity_) {
    return QString();
  }
  // Written straight into a buffer of the exact size: saves list every changed
  // object's URI.
  char digits[24];
  const char* digitsEnd = digits;
  QString uuid;
  if (isTemporaryID()) {
    uuid = temporary_.toString();
  } else {
    digitsEnd = std::to_chars(digits, digits + sizeof digits, pk_).ptr;
  }
  const QString& entity = entity_->name();
  QString out(
      kScheme.size() + store_.size() + entity.size() + 3 + uuid.size() + (digitsEnd - digits),
      Qt::Uninitialized);
  QChar* at = out.data();
  auto put = [&at](QStringView text) { at = std::copy(text.begin(), text.end(), at); };
  put(kScheme);
  put(store_);
  *at++ = u'/';
  put(entity);
  *at++ = u'/';
  if (isTemporaryID()) {
    *at++ = u't';
    put(uuid);
  } else {
    *at++ = u'p';
    at = std::copy(static_cast<const char*>(digits), digitsEnd, at);
  }
  return out;
}

size_t ObjectID::hash(size_t seed) const {
  if (isTemporaryID()) {
    return qHash(temporary_, seed);
  }
  return qHashMulti(seed, pk_, entity_ ? entity_->rootEntity() : nullptr);
}

basis::KeyValue ObjectIDConstant::valueForKey(const QString& key) const {
  if (key == QLatin1String("objectID") || key == QLatin1String("self")) {
    return basis::KeyValue(basis::Value(id_.uriRepresentation()));
  }
  undefinedKey(key);
}

basis::KeyValue predicateConstant(const ObjectID& id) {
  return basis::KeyValue(basis::KeyValueObject(std::make_shared<ObjectIDConstant>(id)));
}

basis::KeyValue::List predicateConstants(const QList<ObjectID>& ids) {
  basis::KeyValue::List out;
  out.reserve(ids.size());
  for (const ObjectID& id : ids) {
    out.append(predicateConstant(id));
  }
  return out;
}

} // namespace store
