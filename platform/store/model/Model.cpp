#include "store/model/Model.h"

#include "basis/data/Digest.h"
#include "basis/values/Json.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace store {

namespace {

[[noreturn]] void fail(const QString& message) {
  throw ModelException(message);
}

bool isIdentifier(const QString& name) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return re.match(name).hasMatch();
}

QString requiredName(const basis::Value& v, const QString& what) {
  const QString* s = v[QStringLiteral("name")].stringIf();
  if (!s || !isIdentifier(*s)) {
    fail(QStringLiteral("%1 needs a \"name\" that is an identifier").arg(what));
  }
  return *s;
}

bool flag(const basis::Value& v, const char* key, bool fallback) {
  const basis::Value& f = v[key];
  if (f.isNull()) {
    return fallback;
  }
  if (!f.isBool()) {
    fail(QStringLiteral("\"%1\" must be true or false").arg(QString::fromUtf8(key)));
  }
  return *f.toBool();
}

AttributeType parseType(const QString& text, const QString& where) {
  static const QHash<QString, AttributeType> types{
      {QStringLiteral("string"), AttributeType::String},
      {QStringLiteral("integer16"), AttributeType::Integer16},
      {QStringLiteral("integer32"), AttributeType::Integer32},
      {QStringLiteral("integer64"), AttributeType::Integer64},
      {QStringLiteral("double"), AttributeType::Double},
      {QStringLiteral("bool"), AttributeType::Bool},
      {QStringLiteral("date"), AttributeType::Date},
      {QStringLiteral("binary"), AttributeType::Binary},
      {QStringLiteral("uuid"), AttributeType::Uuid}};
  auto it = types.find(text);
  if (it == types.end()) {
    fail(QStringLiteral("%1: unknown attribute type \"%2\"").arg(where, text));
  }
  return *it;
}

DeleteRule parseRule(const basis::Value& v, const QString& where) {
  if (v.isNull()) {
    return DeleteRule::Nullify;
  }
  static const QHash<QString, DeleteRule> rules{{QStringLiteral("nullify"), DeleteRule::Nullify},
                                                {QStringLiteral("cascade"), DeleteRule::Cascade},
                                                {QStringLiteral("deny"), DeleteRule::Deny},
                                                {QStringLiteral("none"), DeleteRule::None}};
  auto it = rules.find(v.toString().value_or(QString()));
  if (it == rules.end()) {
    fail(QStringLiteral("%1: unknown delete rule").arg(where));
  }
  return *it;
}

// A default must already have the attribute's kind, so a wrong descriptor fails at load
// rather than at the first insert.
bool defaultFits(AttributeType type, const basis::Value& v) {
  switch (type) {
    case AttributeType::String:
    case AttributeType::Uuid:
      return v.isString();
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
      return v.isInteger();
    case AttributeType::Double:
      return v.isNumber();
    case AttributeType::Bool:
      return v.isBool();
    case AttributeType::Date:
      return v.isNumber(); // seconds since 2001 in the descriptor
    case AttributeType::Binary:
      return false;
  }
  return false;
}

const char* typeName(AttributeType t) {
  switch (t) {
    case AttributeType::String:
      return "string";
    case AttributeType::Integer16:
      return "integer16";
    case AttributeType::Integer32:
      return "integer32";
    case AttributeType::Integer64:
      return "integer64";
    case AttributeType::Double:
      return "double";
    case AttributeType::Bool:
      return "bool";
    case AttributeType::Date:
      return "date";
    case AttributeType::Binary:
      return "binary";
    case AttributeType::Uuid:
      return "uuid";
  }
  return "";
}

} // namespace

const EntityDescription* EntityDescription::rootEntity() const {
  const EntityDescription* e = this;
  while (e->super_) {
    e = e->super_;
  }
  return e;
}

QList<const EntityDescription*> EntityDescription::selfAndDescendants() const {
  QList<const EntityDescription*> out{this};
  for (const EntityDescription* sub : subs_) {
    out += sub->selfAndDescendants();
  }
  return out;
}

bool EntityDescription::isKindOf(const EntityDescription* other) const {
  for (const EntityDescription* e = this; e; e = e->super_) {
    if (e == other) {
      return true;
    }
  }
  return false;
}

const AttributeDescription* EntityDescription::attribute(const QString& name) const {
  auto it = attributeIndex_.find(name);
  return it == attributeIndex_.end() ? nullptr : &attributes_[*it];
}

const RelationshipDescription* EntityDescription::relationship(const QString& name) const {
  auto it = relationshipIndex_.find(name);
  return it == relationshipIndex_.end() ? nullptr : &relationships_[*it];
}

ModelPtr Model::fromJson(const QByteArray& descriptor) {
  basis::Value root;
  try {
    root = basis::readJson(descriptor);
  } catch (const basis::Exception& e) {
    fail(QStringLiteral("model descriptor is no JSON: %1").arg(e.message()));
  }
  if (!root.isDictionary()) {
    fail(QStringLiteral("model descriptor must be a JSON object"));
  }
  std::shared_ptr<Model> model(new Model);
  model->resolve(root);
  model->computeHash();
  return model;
}

ModelPtr Model::fromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    fail(QStringLiteral("cannot read model descriptor %1").arg(path));
  }
  return fromJson(file.readAll());
}

void Model::resolve(const basis::Value& d) {
  name_ = requiredName(d, QStringLiteral("the model"));
  version_ = d[QStringLiteral("version")].toString().value_or(QString());
  const basis::Value& list = d[QStringLiteral("entities")];
  if (!list.isArray() || list.size() == 0) {
    fail(QStringLiteral("the model needs a non-empty \"entities\" list"));
  }
  // Pass 1: names and parents.
  for (const basis::Value& ev : *list.arrayIf()) {
    if (!ev.isDictionary()) {
      fail(QStringLiteral("an entity must be a JSON object"));
    }
    auto entity = std::make_unique<EntityDescription>();
    entity->name_ = requiredName(ev, QStringLiteral("an entity"));
    if (byName_.contains(entity->name_)) {
      fail(QStringLiteral("entity %1 is declared twice").arg(entity->name_));
    }
    entity->className_ = ev[QStringLiteral("class")].toString().value_or(QString());
    entity->abstract_ = flag(ev, "abstract", false);
    entity->number_ = int(entities_.size()) + 1;
    byName_.insert(entity->name_, entity.get());
    entities_.push_back(std::move(entity));
  }
  for (std::size_t i = 0; i < entities_.size(); ++i) {
    const basis::Value& ev = (*list.arrayIf())[qsizetype(i)];
    const basis::Value& parent = ev[QStringLiteral("parent")];
    if (parent.isNull()) {
      continue;
    }
    EntityDescription* super = byName_.value(parent.toString().value_or(QString()));
    if (!super) {
      fail(QStringLiteral("entity %1: unknown parent").arg(entities_[i]->name_));
    }
    entities_[i]->super_ = super;
    super->subs_.append(entities_[i].get());
  }
  for (const auto& e : entities_) {
    QSet<const EntityDescription*> seen;
    for (const EntityDescription* p = e.get(); p; p = p->super_) {
      if (seen.contains(p)) {
        fail(QStringLiteral("entity %1 inherits from itself").arg(e->name_));
      }
      seen.insert(p);
    }
  }
  // Pass 2: properties, parents before children so inherited ones come first.
  QHash<const EntityDescription*, QSet<QString>> usedColumns; // per root
  QSet<const EntityDescription*> done;
  std::function<void(EntityDescription*)> build = [&](EntityDescription* e) {
    if (done.contains(e)) {
      return;
    }
    if (e->super_) {
      build(const_cast<EntityDescription*>(e->super_));
      e->attributes_ = e->super_->attributes_;
      e->relationships_ = e->super_->relationships_;
      e->attributeIndex_ = e->super_->attributeIndex_;
      e->relationshipIndex_ = e->super_->relationshipIndex_;
    }
    const EntityDescription* root = e->rootEntity();
    e->table_ = QLatin1Char('Z') + root->name_.toUpper();
    QSet<QString>& columns = usedColumns[root];
    auto columnFor = [&](const QString& name) {
      QString column = QLatin1Char('Z') + name.toUpper();
      if (columns.contains(column) || column == QLatin1String("Z_PK") ||
          column == QLatin1String("Z_ENT") || column == QLatin1String("Z_OPT")) {
        column += QString::number(e->number_);
      }
      columns.insert(column);
      return column;
    };
    const basis::Value& ev = (*d[QStringLiteral("entities")].arrayIf())[e->number_ - 1];
    const basis::Value& attrs = ev[QStringLiteral("attributes")];
    if (!attrs.isNull() && !attrs.isArray()) {
      fail(QStringLiteral("entity %1: \"attributes\" must be a list").arg(e->name_));
    }
    if (attrs.isArray()) {
      for (const basis::Value& av : *attrs.arrayIf()) {
        AttributeDescription a;
        a.name = requiredName(av, QStringLiteral("an attribute of %1").arg(e->name_));
        const QString where = e->name_ + QLatin1Char('.') + a.name;
        if (e->attributeIndex_.contains(a.name) || e->relationshipIndex_.contains(a.name)) {
          fail(QStringLiteral("%1 is declared twice").arg(where));
        }
        a.type = parseType(av[QStringLiteral("type")].toString().value_or(QString()), where);
        a.optional = flag(av, "optional", true);
        a.indexed = flag(av, "indexed", false);
        a.defaultValue = av[QStringLiteral("default")];
        if (!a.defaultValue.isNull() && !defaultFits(a.type, a.defaultValue)) {
          fail(QStringLiteral("%1: the default does not fit the type").arg(where));
        }
        if (a.type == AttributeType::Double && a.defaultValue.isInteger()) {
          a.defaultValue = basis::Value(*a.defaultValue.toDouble());
        }
        if (a.type == AttributeType::Date && !a.defaultValue.isNull()) {
          a.defaultValue = basis::Value(basis::Date(*a.defaultValue.toDouble()));
        }
        a.index = int(e->attributes_.size());
        a.column = columnFor(a.name);
        e->attributeIndex_.insert(a.name, a.index);
        e->attributes_.push_back(std::move(a));
      }
    }
    const basis::Value& rels = ev[QStringLiteral("relationships")];
    if (!rels.isNull() && !rels.isArray()) {
      fail(QStringLiteral("entity %1: \"relationships\" must be a list").arg(e->name_));
    }
    if (rels.isArray()) {
      for (const basis::Value& rv : *rels.arrayIf()) {
        RelationshipDescription r;
        r.name = requiredName(rv, QStringLiteral("a relationship of %1").arg(e->name_));
        const QString where = e->name_ + QLatin1Char('.') + r.name;
        if (e->attributeIndex_.contains(r.name) || e->relationshipIndex_.contains(r.name)) {
          fail(QStringLiteral("%1 is declared twice").arg(where));
        }
        r.destination =
            byName_.value(rv[QStringLiteral("destination")].toString().value_or(QString()));
        if (!r.destination) {
          fail(QStringLiteral("%1: unknown destination").arg(where));
        }
        r.toMany = flag(rv, "toMany", false);
        r.optional = flag(rv, "optional", true);
        r.deleteRule = parseRule(rv[QStringLiteral("deleteRule")], where);
        r.entity = e;
        r.index = int(e->relationships_.size());
        if (!r.toMany) {
          r.column = columnFor(r.name);
        }
        e->relationshipIndex_.insert(r.name, r.index);
        e->relationships_.push_back(std::move(r));
      }
    }
    done.insert(e);
  };
  for (const auto& e : entities_) {
    build(e.get());
  }
  // Pass 3: inverses, checked both ways, and join tables. Inherited copies of a
  // relationship point at the declaring entity's inverse.
  for (const auto& e : entities_) {
    const basis::Value& rels =
        (*d[QStringLiteral("entities")].arrayIf())[e->number_ - 1][QStringLiteral("relationships")];
    if (!rels.isArray()) {
      continue;
    }
    for (const basis::Value& rv : *rels.arrayIf()) {
      const QString inverseName = rv[QStringLiteral("inverse")].toString().value_or(QString());
      auto* r = const_cast<RelationshipDescription*>(
          e->relationship(*rv[QStringLiteral("name")].stringIf()));
      if (!inverseName.isEmpty()) {
        const RelationshipDescription* inv = r->destination->relationship(inverseName);
        if (!inv) {
          fail(QStringLiteral("%1.%2: unknown inverse %3").arg(e->name_, r->name, inverseName));
        }
        r->inverse = inv;
      }
    }
  }
  for (const auto& e : entities_) {
    for (auto& r : e->relationships_) {
      if (r.entity != e.get()) {
        r.inverse = r.entity->relationship(r.name)->inverse;
      }
      if (r.inverse &&
          (r.inverse->destination != r.entity && !r.entity->isKindOf(r.inverse->destination))) {
        fail(QStringLiteral("%1.%2: the inverse does not point back").arg(e->name_, r.name));
      }
      if (r.inverse) {
        // Point at the declaring entity's copy so every sub-entity shares one inverse.
        const EntityDescription* owner = r.inverse->entity;
        r.inverse = owner->relationship(r.inverse->name);
        if (r.inverse->inverse == nullptr) {
          fail(QStringLiteral("%1.%2: the inverse %3 does not name it back")
                   .arg(e->name_, r.name, r.inverse->name));
        }
      }
    }
  }
  for (const auto& e : entities_) {
    for (auto& r : e->relationships_) {
      if (!r.isManyToMany()) {
        continue;
      }
      // The declaring entity names the table; both sides of a pair agree on it.
      const RelationshipDescription* self = &r;
      for (const EntityDescription* p = e->superentity(); p; p = p->superentity()) {
        if (const RelationshipDescription* up = p->relationship(r.name)) {
          self = up;
        }
      }
      const RelationshipDescription* a = self;
      const RelationshipDescription* b = r.inverse ? r.inverse : nullptr;
      const bool owner = !b || (a->entity->name() + QLatin1Char('.') + a->name) <
                                   (b->entity->name() + QLatin1Char('.') + b->name);
      const RelationshipDescription* o = owner ? a : b;
      r.joinTable = QStringLiteral("Z_%1%2").arg(o->entity->number_).arg(o->name.toUpper());
      r.joinOwner = owner;
    }
  }
}

void Model::computeHash() {
  QByteArray text;
  for (const auto& e : entities_) {
    text += "E " + e->name_.toUtf8() + ' ' +
            (e->super_ ? e->super_->name_.toUtf8() : QByteArray("-")) + '\n';
    for (const auto& a : e->attributes_) {
      text += "A " + a.name.toUtf8() + ' ' + typeName(a.type) + '\n';
    }
    for (const auto& r : e->relationships_) {
      text += "R " + r.name.toUtf8() + ' ' + r.destination->name_.toUtf8() +
              (r.toMany ? " *" : " 1") +
              (r.inverse ? ' ' + r.inverse->name.toUtf8() : QByteArray()) + '\n';
    }
  }
  hash_ = QString::fromLatin1(basis::sha256(text).toHex());
}

const EntityDescription* Model::entity(const QString& name) const {
  return byName_.value(name);
}

const EntityDescription* Model::entityByNumber(int number) const {
  return number >= 1 && number <= int(entities_.size()) ? entities_[number - 1].get() : nullptr;
}

QList<const EntityDescription*> Model::rootEntities() const {
  QList<const EntityDescription*> out;
  for (const auto& e : entities_) {
    if (!e->superentity()) {
      out.append(e.get());
    }
  }
  return out;
}

ModelVersions ModelVersions::loadDirectory(const QString& folder) {
  QFile file(QDir(folder).filePath(QStringLiteral("versions.json")));
  if (!file.open(QIODevice::ReadOnly)) {
    fail(QStringLiteral("cannot read %1").arg(file.fileName()));
  }
  basis::Value list;
  try {
    list = basis::readJson(file.readAll());
  } catch (const basis::Exception& e) {
    fail(QStringLiteral("%1: %2").arg(file.fileName(), e.message()));
  }
  ModelVersions out;
  out.name_ = list[QStringLiteral("name")].toString().value_or(QString());
  out.current_ = list[QStringLiteral("current")].toString().value_or(QString());
  for (const basis::Value& v :
       list[QStringLiteral("versions")].toArray().value_or(basis::Value::Array())) {
    const QString name = v.toString().value_or(QString());
    if (!isIdentifier(name)) {
      fail(QStringLiteral("%1: a version name must be an identifier").arg(file.fileName()));
    }
    out.names_.append(name);
    out.models_.insert(name,
                       Model::fromFile(QDir(folder).filePath(name + QStringLiteral(".json"))));
  }
  if (!out.models_.contains(out.current_)) {
    fail(QStringLiteral("%1: the current version is not listed").arg(file.fileName()));
  }
  return out;
}

ModelPtr ModelVersions::model(const QString& versionName) const {
  return models_.value(versionName);
}

ModelPtr ModelVersions::modelWithHash(const QString& versionHash) const {
  for (const QString& name : names_) {
    if (models_.value(name)->versionHash() == versionHash) {
      return models_.value(name);
    }
  }
  return nullptr;
}

} // namespace store
