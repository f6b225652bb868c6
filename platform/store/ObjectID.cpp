#include "store/ObjectID.h"

#include "basis/data/Random.h"
#include "basis/data/Uuid.h"

#include <atomic>
#include <charconv>

namespace store {

namespace {

const QString kScheme = QStringLiteral("x-coredata://");

// Temporary IDs are made by the hundred thousand in an import: a random per-process half
// and a counter make them unique without a trip to the system's generator for each.
QString nextTemporaryIdentifier() {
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
  return basis::Uuid(bytes).toString();
}

} // namespace

ObjectID ObjectID::temporary(const EntityDescription* entity, const QString& storeIdentifier) {
  ObjectID id;
  id.entity_ = entity;
  id.store_ = storeIdentifier;
  id.temporary_ = nextTemporaryIdentifier();
  return id;
}

ObjectID ObjectID::permanent(const EntityDescription* entity, const QString& storeIdentifier, long long primaryKey) {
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
  if (parts[2].front() == QLatin1Char('t') && basis::Uuid::fromString(key)) {
    ObjectID id;
    id.entity_ = entity;
    id.store_ = parts[0];
    id.temporary_ = key;
    return id;
  }
  return std::nullopt;
}

QString ObjectID::uriRepresentation() const {
  if (!entity_) {
    return QString();
  }
  // Built in one buffer: saves list every changed object's URI.
  QString out;
  out.reserve(kScheme.size() + store_.size() + entity_->name().size() + 4 + (isTemporaryID() ? temporary_.size() : 20));
  out += kScheme;
  out += store_;
  out += QLatin1Char('/');
  out += entity_->name();
  out += QLatin1Char('/');
  if (isTemporaryID()) {
    out += QLatin1Char('t');
    out += temporary_;
  } else {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, pk_).ptr;
    out += QLatin1Char('p');
    out += QLatin1StringView(digits, end - digits);
  }
  return out;
}

bool ObjectID::operator==(const ObjectID& other) const {
  if (isTemporaryID() || other.isTemporaryID()) {
    return temporary_ == other.temporary_;
  }
  if (!entity_ || !other.entity_) {
    return entity_ == other.entity_;
  }
  return pk_ == other.pk_ && entity_->rootEntity() == other.entity_->rootEntity() && store_ == other.store_;
}

size_t ObjectID::hash(size_t seed) const {
  if (isTemporaryID()) {
    return qHash(temporary_, seed);
  }
  return qHashMulti(seed, pk_, entity_ ? entity_->rootEntity() : nullptr);
}

} // namespace store
