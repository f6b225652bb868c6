#include "store/sql/Schema.h"

#include "store/StoreError.h"

#include <QSet>

namespace store::sql {

namespace {

const QString kNumber = QStringLiteral("number");
const QString kTable = QStringLiteral("table");
const QString kKind = QStringLiteral("kind");
const QString kType = QStringLiteral("type");
const QString kColumn = QStringLiteral("column");
const QString kOwner = QStringLiteral("owner");

QString typeName(AttributeType t) {
  static const char* names[] = {"string", "integer16", "integer32", "integer64", "double",
                                "bool",   "date",      "binary",    "uuid"};
  return QString::fromLatin1(names[int(t)]);
}

QString kindOf(const RelationshipDescription& r) {
  if (!r.toMany) {
    return QStringLiteral("toOne");
  }
  return r.isManyToMany() ? QStringLiteral("manyToMany") : QStringLiteral("toMany");
}

[[noreturn]] void cannotInfer(const QString& what) {
  throw StoreException(
      makeError(StoreErrorCondition::IncompatibleModel,
                QStringLiteral("The store cannot be migrated to the model: %1 cannot be inferred.")
                    .arg(what)));
}

// The entity up the hierarchy that declares the attribute.
const EntityDescription* declaringEntity(const EntityDescription* e, const QString& attribute) {
  while (e->superentity() && e->superentity()->attribute(attribute)) {
    e = e->superentity();
  }
  return e;
}

QString keyOf(const EntityDescription* declaring, const QString& property) {
  return declaring->name() + QLatin1Char('.') + property;
}

} // namespace

Schema Schema::fresh(const Model& model) {
  return infer(model, basis::Value());
}

Schema Schema::infer(const Model& model, const basis::Value& recorded) {
  Schema s;
  if (const basis::Value::Dictionary* d = recorded[QStringLiteral("entities")].dictionaryIf()) {
    s.entities_ = *d;
  }
  if (const basis::Value::Dictionary* d = recorded[QStringLiteral("properties")].dictionaryIf()) {
    s.properties_ = *d;
  }
  const QSet<QString> knownEntities(s.entities_.keyBegin(), s.entities_.keyEnd());

  // Names in use: every table's columns, and every table name.
  QHash<QString, QSet<QString>> columns;
  QSet<QString> tables;
  int lastNumber = 0;
  for (auto it = s.entities_.cbegin(); it != s.entities_.cend(); ++it) {
    lastNumber = std::max(lastNumber, int(it.value()[kNumber].toInt64().value_or(0)));
    tables.insert(it.value()[kTable].toString().value_or(QString()));
  }
  auto tableOfKey = [&](const QString& key) {
    return s.entities_.value(key.section(QLatin1Char('.'), 0, 0))[kTable].toString().value_or(
        QString());
  };
  for (auto it = s.properties_.cbegin(); it != s.properties_.cend(); ++it) {
    if (std::optional<QString> c = it.value()[kColumn].toString()) {
      columns[tableOfKey(it.key())].insert(*c);
    }
    if (std::optional<QString> t = it.value()[kTable].toString()) {
      tables.insert(*t);
    }
  }

  for (const auto& e : model.entities()) {
    const QString table = e->tableName();
    if (s.entities_.contains(e->name())) {
      if (s.entities_.value(e->name())[kTable].toString() != table) {
        cannotInfer(QStringLiteral("moving entity %1 to another table").arg(e->name()));
      }
      continue;
    }
    basis::Value::Dictionary entry;
    entry.insert(kNumber, basis::Value(++lastNumber));
    entry.insert(kTable, table);
    s.entities_.insert(e->name(), basis::Value(std::move(entry)));
    tables.insert(table);
  }
  auto numbersOf = [&](const EntityDescription* e) {
    QList<int> out;
    for (const EntityDescription* m : e->selfAndDescendants()) {
      out.append(int(s.entities_.value(m->name())[kNumber].toInt64().value_or(0)));
    }
    return out;
  };
  auto newColumn = [&](const QString& table, const QString& wanted, int number) {
    QSet<QString>& used = columns[table];
    QString column = wanted;
    for (int n = number; used.contains(column) || column == QLatin1String("Z_PK") ||
                         column == QLatin1String("Z_ENT") || column == QLatin1String("Z_OPT");
         ++n) {
      column = wanted + QString::number(n);
    }
    used.insert(column);
    return column;
  };

  for (const auto& e : model.entities()) {
    const QString table = e->tableName();
    for (const AttributeDescription& a : e->attributes()) {
      const EntityDescription* declaring = declaringEntity(e.get(), a.name);
      const QString key = keyOf(declaring, a.name);
      if (s.properties_.contains(key)) {
        const basis::Value known = s.properties_.value(key);
        if (known[kKind].toString() != QStringLiteral("attribute") ||
            known[kType].toString() != typeName(a.type)) {
          cannotInfer(QStringLiteral("the new type of %1").arg(key));
        }
        continue;
      }
      const bool hasRows = knownEntities.contains(declaring->name());
      if (hasRows && !a.optional && a.defaultValue.isNull()) {
        cannotInfer(QStringLiteral("a value for the new required attribute %1").arg(key));
      }
      basis::Value::Dictionary entry;
      entry.insert(kKind, QStringLiteral("attribute"));
      entry.insert(kType, typeName(a.type));
      const QString column =
          newColumn(table, a.column,
                    int(s.entities_.value(declaring->name())[kNumber].toInt64().value_or(0)));
      entry.insert(kColumn, column);
      s.properties_.insert(key, basis::Value(std::move(entry)));
      if (hasRows && !a.defaultValue.isNull()) {
        s.additions_.append({table, column, a.defaultValue, numbersOf(declaring)});
      }
    }
    for (const RelationshipDescription& r : e->relationships()) {
      const QString key = keyOf(r.entity, r.name);
      const QString kind = kindOf(r);
      if (s.properties_.contains(key)) {
        if (s.properties_.value(key)[kKind].toString() != kind) {
          cannotInfer(QStringLiteral("the new kind of %1").arg(key));
        }
        continue;
      }
      const bool hasRows = knownEntities.contains(r.entity->name());
      basis::Value::Dictionary entry;
      entry.insert(kKind, kind);
      if (!r.toMany) {
        if (hasRows && !r.optional) {
          cannotInfer(
              QStringLiteral("a destination for the new required relationship %1").arg(key));
        }
        entry.insert(
            kColumn,
            newColumn(table, r.column,
                      int(s.entities_.value(r.entity->name())[kNumber].toInt64().value_or(0))));
      } else if (r.isManyToMany()) {
        const QString inverseKey =
            r.inverse ? keyOf(r.inverse->entity, r.inverse->name) : QString();
        const basis::Value inverse = s.properties_.value(inverseKey);
        if (inverse[kTable].isString()) {
          // The other side is known: the pair shares its table.
          entry.insert(kTable, inverse[kTable]);
          entry.insert(kOwner, !inverse[kOwner].toBool().value_or(false));
        } else {
          QString name = r.joinTable;
          for (int n = 2; tables.contains(name); ++n) {
            name = r.joinTable + QLatin1Char('_') + QString::number(n);
          }
          tables.insert(name);
          entry.insert(kTable, name);
          entry.insert(kOwner, r.joinOwner);
        }
      }
      s.properties_.insert(key, basis::Value(std::move(entry)));
    }
  }
  s.index(model);
  return s;
}

void Schema::index(const Model& model) {
  for (const auto& e : model.entities()) {
    Entry entry;
    entry.number = int(entities_.value(e->name())[kNumber].toInt64().value_or(0));
    for (const AttributeDescription& a : e->attributes()) {
      entry.attributes.push_back(
          properties_.value(keyOf(declaringEntity(e.get(), a.name), a.name))[kColumn]
              .toString()
              .value_or(QString()));
    }
    for (const RelationshipDescription& r : e->relationships()) {
      const basis::Value p = properties_.value(keyOf(r.entity, r.name));
      entry.relationships.push_back(p[r.toMany ? kTable : kColumn].toString().value_or(QString()));
      entry.owner.push_back(p[kOwner].toBool().value_or(false));
    }
    byNumber_.insert(entry.number, e.get());
    entries_.insert(e.get(), std::move(entry));
  }
}

basis::Value Schema::toValue() const {
  basis::Value::Dictionary d;
  d.insert(QStringLiteral("entities"), basis::Value(entities_));
  d.insert(QStringLiteral("properties"), basis::Value(properties_));
  return basis::Value(std::move(d));
}

QString Schema::numberList(const QList<const EntityDescription*>& entities) const {
  QStringList numbers;
  numbers.reserve(entities.size());
  for (const EntityDescription* e : entities) {
    numbers.append(QString::number(number(e)));
  }
  return numbers.join(QLatin1Char(','));
}

} // namespace store::sql
