#include "store/ObjectID.h"

#include "basis/data/Uuid.h"

namespace store {

namespace {
const QString kScheme = QStringLiteral("x-coredata://");
}

ObjectID ObjectID::temporary(const EntityDescription* entity, const QString& storeIdentifier) {
  ObjectID id;
  id.entity_ = entity;
  id.store_ = storeIdentifier;
  id.temporary_ = basis::Uuid::random().toString();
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
  const QString key = isTemporaryID() ? QLatin1Char('t') + temporary_ : QLatin1Char('p') + QString::number(pk_);
  return kScheme + store_ + QLatin1Char('/') + entity_->name() + QLatin1Char('/') + key;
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
