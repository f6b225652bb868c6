#include "store/sql/PredicateTranslator.h"

#include "basis/text/Regex.h"
#include "store/ManagedObject.h"
#include "store/sql/Schema.h"
#include "store/sql/Sqlite.h"

namespace store::sql {

using predicate::CompoundType;
using predicate::Expression;
using predicate::ExpressionType;
using predicate::Operator;

namespace {

// What the left side of a comparison names in the row.
struct Target {
  enum Kind { Attribute, Key, ForeignKey, Self } kind = Attribute;
  QString column; // Attribute, Key (Z_PK), ForeignKey
  const AttributeDescription* attribute = nullptr;
  const EntityDescription* entity = nullptr;    // the table the column is in (Key: the row's)
  const RelationshipDescription* hop = nullptr; // set when reached through a to-one
};

std::optional<Target> targetOf(const Expression& e, const EntityDescription* entity,
                               const Schema& schema) {
  if (e.type() == ExpressionType::EvaluatedObject) {
    return Target{Target::Self, QStringLiteral("Z_PK"), nullptr, entity, nullptr};
  }
  if (e.type() != ExpressionType::KeyPath ||
      (e.operand() && e.operand()->type() != ExpressionType::EvaluatedObject)) {
    return std::nullopt;
  }
  const QStringList parts = e.keyPath().split(QLatin1Char('.'));
  auto onEntity = [&](const EntityDescription* in, const QString& key) -> std::optional<Target> {
    if (const AttributeDescription* a = in->attribute(key)) {
      return Target{Target::Attribute, schema.column(in, *a), a, in, nullptr};
    }
    if (key == QLatin1String("objectID")) {
      return Target{Target::Key, QStringLiteral("Z_PK"), nullptr, in, nullptr};
    }
    return std::nullopt;
  };
  if (parts.size() == 1) {
    if (const RelationshipDescription* r = entity->relationship(parts[0]); r && !r->toMany) {
      return Target{Target::ForeignKey, schema.column(entity, *r), nullptr, r->destination,
                    nullptr};
    }
    return onEntity(entity, parts[0]);
  }
  if (parts.size() == 2) {
    const RelationshipDescription* r = entity->relationship(parts[0]);
    if (!r || r->toMany) {
      return std::nullopt;
    }
    if (parts[1] == QLatin1String("objectID") && !r->destination->attribute(parts[1])) {
      return Target{Target::ForeignKey, schema.column(entity, *r), nullptr, r->destination,
                    nullptr};
    }
    std::optional<Target> t = onEntity(r->destination, parts[1]);
    if (t) {
      t->hop = r;
    }
    return t;
  }
  return std::nullopt;
}

// The constants of the right side: one value, or the elements of a list or aggregate.
std::optional<QList<basis::KeyValue>> constants(const Expression& e) {
  if (e.type() == ExpressionType::ConstantValue) {
    const basis::KeyValue& v = e.constantValue();
    if (const basis::KeyValue::List* list = v.listIf()) {
      return *list;
    }
    if (const basis::Value* value = v.valueIf(); value && value->isArray()) {
      QList<basis::KeyValue> out;
      for (const basis::Value& element : *value->arrayIf()) {
        out.append(basis::KeyValue(element));
      }
      return out;
    }
    return QList<basis::KeyValue>{v};
  }
  if (e.type() == ExpressionType::Aggregate) {
    QList<basis::KeyValue> out;
    for (const predicate::ExpressionPtr& element : e.elements()) {
      if (element->type() != ExpressionType::ConstantValue || element->constantValue().isList()) {
        return std::nullopt;
      }
      out.append(element->constantValue());
    }
    return out;
  }
  return std::nullopt;
}

bool isNumberKind(AttributeType t) {
  return t == AttributeType::Integer16 || t == AttributeType::Integer32 ||
         t == AttributeType::Integer64 || t == AttributeType::Double || t == AttributeType::Bool;
}

// A constant of the attribute's kind, as it binds; none when the kinds differ (the
// evaluator then decides alone).
std::optional<basis::Value> bindable(AttributeType t, const basis::KeyValue& kv) {
  const basis::Value* v = kv.valueIf();
  if (!v || v->isNull()) {
    return std::nullopt;
  }
  if (isNumberKind(t)) {
    if (v->isBool() || v->isReal() || (v->isInteger() && v->toInt64())) {
      return *v;
    }
    return std::nullopt;
  }
  if (t == AttributeType::Date) {
    return v->isDate() ? std::optional(*v) : std::nullopt;
  }
  if (t == AttributeType::Binary) {
    return v->isData() ? std::optional(*v) : std::nullopt;
  }
  return v->isString() ? std::optional(*v) : std::nullopt;
}

// The key in a URI of this store naming a row of the table; none for anything else.
struct Key {
  long long pk;
  int entityNumber;
};
std::optional<Key> keyOf(const basis::KeyValue& kv, const EntityDescription* entity,
                         const QString& storeIdentifier, const Schema& schema) {
  const ObjectID* id = nullptr;
  const basis::KeyValueObject object = kv.objectIf();
  if (auto* managed = dynamic_cast<const ManagedObject*>(object.get())) {
    id = &managed->objectID();
  } else if (auto* constant = dynamic_cast<const ObjectIDConstant*>(object.get())) {
    id = &constant->objectID();
  }
  if (id) {
    if (id->isNull() || id->isTemporaryID() || id->storeIdentifier() != storeIdentifier ||
        id->entity()->rootEntity() != entity->rootEntity()) {
      return std::nullopt;
    }
    return Key{id->primaryKey(), schema.number(id->entity())};
  }
  QString uri;
  if (const basis::Value* v = kv.valueIf(); v && v->isString()) {
    uri = *v->stringIf();
  } else {
    return std::nullopt;
  }
  const QString prefix = QStringLiteral("x-coredata://") + storeIdentifier + QLatin1Char('/');
  if (storeIdentifier.isEmpty() || !uri.startsWith(prefix)) {
    return std::nullopt;
  }
  const QStringList parts = uri.mid(prefix.size()).split(QLatin1Char('/'));
  if (parts.size() != 2 || !parts[1].startsWith(QLatin1Char('p'))) {
    return std::nullopt;
  }
  bool ok = false;
  const long long pk = parts[1].mid(1).toLongLong(&ok);
  if (!ok || pk <= 0) {
    return std::nullopt;
  }
  for (const EntityDescription* e : entity->rootEntity()->selfAndDescendants()) {
    if (e->name() == parts[0]) {
      return Key{pk, schema.number(e)};
    }
  }
  return std::nullopt;
}

// "column IN (...)" over keys; long lists go as one JSON array, so no list is too long
// for SQLite's limits on parameters and expression depth.
QString keyList(const QString& column, const QList<long long>& keys, Translation& t) {
  if (keys.size() <= 64) {
    QStringList marks;
    for (long long k : keys) {
      marks.append(QStringLiteral("?"));
      t.bindings.append(basis::Value(k));
    }
    return column + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
  }
  QStringList numbers;
  numbers.reserve(keys.size());
  for (long long k : keys) {
    numbers.append(QString::number(k));
  }
  t.bindings.append(
      basis::Value(QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']')));
  return column + QStringLiteral(" IN (SELECT value FROM json_each(?))");
}

std::optional<Translation> comparison(const predicate::ComparisonPredicate& p,
                                      const EntityDescription* entity,
                                      const QString& storeIdentifier, const Schema& schema);

// The to-many relationship a key path on SELF names (one step), or nullptr.
const RelationshipDescription* toManyOf(const Expression& e, const EntityDescription* entity) {
  if (e.type() != ExpressionType::KeyPath ||
      (e.operand() && e.operand()->type() != ExpressionType::EvaluatedObject) ||
      e.keyPath().contains(QLatin1Char('.'))) {
    return nullptr;
  }
  const RelationshipDescription* r = entity->relationship(e.keyPath());
  return r && r->toMany ? r : nullptr;
}

// The rows linked to the outer row through a to-many relationship: a FROM ... WHERE
// head that a condition on the destination's columns (unqualified) can follow.
QString linkedRows(const RelationshipDescription& r, const EntityDescription* entity,
                   const Schema& schema, const QString& what) {
  const QString outer = entity->tableName() + QStringLiteral(".Z_PK");
  if (r.isForeignKeyToMany()) {
    return QStringLiteral("SELECT %1 FROM %2 AS zsub WHERE zsub.%3 = %4")
        .arg(what, r.destination->tableName(), schema.column(r.inverse->entity, *r.inverse), outer);
  }
  return QStringLiteral(
             "SELECT %1 FROM %2 AS zjoin JOIN %3 AS zsub ON zsub.Z_PK = zjoin.%4 WHERE zjoin.%5 = "
             "%6")
      .arg(what, schema.joinTable(r.entity, r), r.destination->tableName(),
           schema.otherJoinColumn(r.entity, r), schema.joinColumn(r.entity, r), outer);
}

// Comparisons over to-many relationships, as subqueries of the linked rows:
// "ANY rel.attribute <op> constant" and "rel.@count <op> number".
std::optional<Translation> toManyComparison(const predicate::ComparisonPredicate& p,
                                            const EntityDescription* entity,
                                            const QString& storeIdentifier, const Schema& schema) {
  const Expression& left = *p.leftExpression();
  const Operator op = p.predicateOperatorType();
  if (p.comparisonPredicateModifier() == predicate::Modifier::Any &&
      left.type() == ExpressionType::KeyPath &&
      (!left.operand() || left.operand()->type() == ExpressionType::EvaluatedObject)) {
    const QString path = left.keyPath();
    const RelationshipDescription* r =
        toManyOf(*Expression::keyPath(path.section(QLatin1Char('.'), 0, 0)), entity);
    if (!r || path.count(QLatin1Char('.')) != 1) {
      return std::nullopt;
    }
    const auto inner = predicate::ComparisonPredicate::make(
        Expression::keyPath(path.section(QLatin1Char('.'), 1)), p.rightExpression(), op,
        predicate::Modifier::Direct, p.options());
    std::optional<Translation> t = comparison(*inner, r->destination, storeIdentifier, schema);
    if (!t) {
      return std::nullopt;
    }
    t->where = QStringLiteral("EXISTS (%1 AND (%2))")
                   .arg(linkedRows(*r, entity, schema, QStringLiteral("1")), t->where);
    t->throughRelationships = true;
    return t;
  }
  if (p.comparisonPredicateModifier() != predicate::Modifier::Direct ||
      left.type() != ExpressionType::Function || left.function() != QLatin1String("@count") ||
      !left.operand() || p.rightExpression()->type() != ExpressionType::ConstantValue) {
    return std::nullopt;
  }
  const RelationshipDescription* r = toManyOf(*left.operand(), entity);
  const basis::Value* number = p.rightExpression()->constantValue().valueIf();
  if (!r || !number || !number->isInteger() || int(op) > int(Operator::NotEqualTo)) {
    return std::nullopt;
  }
  static const char* symbols[] = {"<", "<=", ">", ">=", "=", "<>"};
  Translation t;
  t.where = QStringLiteral("(%1) %2 ?")
                .arg(linkedRows(*r, entity, schema, QStringLiteral("COUNT(*)")),
                     QLatin1String(symbols[int(op)]));
  t.bindings.append(*number);
  t.throughRelationships = true;
  return t;
}

std::optional<Translation> comparison(const predicate::ComparisonPredicate& p,
                                      const EntityDescription* entity,
                                      const QString& storeIdentifier, const Schema& schema) {
  if (p.comparisonPredicateModifier() != predicate::Modifier::Direct ||
      p.leftExpression()->type() == ExpressionType::Function) {
    return toManyComparison(p, entity, storeIdentifier, schema);
  }
  std::optional<Target> target = targetOf(*p.leftExpression(), entity, schema);
  std::optional<QList<basis::KeyValue>> right = constants(*p.rightExpression());
  if (!target || !right) {
    return std::nullopt;
  }
  const Operator op = p.predicateOperatorType();
  const bool list = op == Operator::In || op == Operator::Between;
  if (!list && right->size() != 1) {
    return std::nullopt;
  }
  if (op == Operator::In && p.rightExpression()->type() == ExpressionType::ConstantValue) {
    // IN a text looks for the value inside the text: left to memory.
    const basis::Value* v = p.rightExpression()->constantValue().valueIf();
    if (v && v->isString()) {
      return std::nullopt;
    }
  }
  const basis::KeyValue& c = right->isEmpty() ? basis::KeyValue() : right->front();
  const QString& col = target->column;
  Translation t;

  // Comparisons with nil.
  if (!list && c.isNull()) {
    switch (op) {
      case Operator::EqualTo:
        t.where = col + QStringLiteral(" IS NULL");
        break;
      case Operator::NotEqualTo:
        t.where = col + QStringLiteral(" IS NOT NULL");
        break;
      default:
        t.where = QStringLiteral("0");
        break; // nothing orders or matches against nil
    }
  } else if (target->kind == Target::Key || target->kind == Target::ForeignKey ||
             target->kind == Target::Self) {
    // Identity: stored keys against IDs, their URIs, or store objects of any context,
    // compared by ID as the evaluator compares them after the context has made them its
    // own. Temporary IDs name no row.
    if (op != Operator::EqualTo && op != Operator::NotEqualTo && op != Operator::In) {
      return std::nullopt;
    }
    QMap<int, QList<long long>> byEntity;
    QList<long long> all;
    for (const basis::KeyValue& element : *right) {
      if (std::optional<Key> key = keyOf(element, target->entity, storeIdentifier, schema)) {
        byEntity[key->entityNumber].append(key->pk);
        all.append(key->pk);
      } else if (element.isNull()) {
        // nil in a list matches a row without a destination: left to memory.
        return std::nullopt;
      }
    }
    QString match;
    if (all.isEmpty()) {
      match = QStringLiteral("0");
    } else if (target->kind == Target::ForeignKey) {
      // A key names one row of the destination's table whatever its sub-entity.
      match = keyList(col, all, t);
    } else {
      QStringList groups;
      for (auto it = byEntity.cbegin(); it != byEntity.cend(); ++it) {
        groups.append(QStringLiteral("(Z_ENT = %1 AND %2)")
                          .arg(it.key())
                          .arg(keyList(QStringLiteral("Z_PK"), it.value(), t)));
      }
      match = groups.size() == 1
                  ? groups.front()
                  : QLatin1Char('(') + groups.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    t.where = op == Operator::NotEqualTo ? QStringLiteral("(%1 IS NULL OR NOT %2)").arg(col, match)
                                         : match;
  } else {
    const AttributeType type = target->attribute->type;
    const bool text = type == AttributeType::String || type == AttributeType::Uuid;
    const unsigned options = p.options() & 7;
    // A UUID is stored as its canonical ASCII text, which normalizing and removing
    // diacritics leave as it is: compared whole, it can use the column's index.
    const bool plain = options == 4 || (type == AttributeType::Uuid && !(options & 1));
    const QString folded = plain ? col : QStringLiteral("zfold(%1, %2)").arg(col).arg(options);
    auto bindText = [&](const basis::Value& v) {
      t.bindings.append(basis::Value(preparedText(*v.stringIf(), options)));
    };
    std::optional<basis::Value> v = list ? std::nullopt : bindable(type, c);
    switch (op) {
      case Operator::EqualTo:
      case Operator::NotEqualTo: {
        if (!v) {
          return std::nullopt;
        }
        const QString lhs = text ? folded : col;
        text ? bindText(*v) : t.bindings.append(*v);
        t.where = op == Operator::EqualTo ? lhs + QStringLiteral(" = ?")
                                          : QStringLiteral("(%1 IS NULL OR %2 <> ?)").arg(col, lhs);
        break;
      }
      case Operator::LessThan:
      case Operator::LessThanOrEqualTo:
      case Operator::GreaterThan:
      case Operator::GreaterThanOrEqualTo: {
        // Texts order by UTF-16 units in memory; SQLite orders UTF-8 bytes.
        if (!v || text || type == AttributeType::Binary) {
          return std::nullopt;
        }
        static const char* symbols[] = {" < ?", " <= ?", " > ?", " >= ?"};
        t.where = col + QLatin1String(symbols[int(op)]);
        t.bindings.append(*v);
        break;
      }
      case Operator::BeginsWith:
      case Operator::Contains:
        if (!v || !text) {
          return std::nullopt;
        }
        bindText(*v);
        t.where = QStringLiteral("instr(%1, ?) ").arg(folded) +
                  (op == Operator::BeginsWith ? QStringLiteral("= 1") : QStringLiteral("> 0"));
        break;
      case Operator::Matches: {
        if (!v || !text) {
          return std::nullopt;
        }
        // A pattern that does not compile makes the evaluator throw: leave it to it.
        const QString pattern =
            options & 4 || !(options & 2) ? *v->stringIf() : preparedText(*v->stringIf(), 2);
        const bool caseless = !(options & 4) && (options & 1);
        if (!basis::Regex::tryCompile(
                pattern, caseless ? basis::Regex::Options(basis::Regex::CaseInsensitive)
                                  : basis::Regex::Options(0))) {
          return std::nullopt;
        }
        t.where = QStringLiteral("zregexp(?, %1, %2)").arg(col).arg(options);
        t.bindings.append(*v);
        break;
      }
      case Operator::In: {
        QStringList marks;
        for (const basis::KeyValue& element : *right) {
          std::optional<basis::Value> e = bindable(type, element);
          if (!e) {
            return std::nullopt;
          }
          text ? bindText(*e) : t.bindings.append(*e);
          marks.append(QStringLiteral("?"));
        }
        t.where = marks.isEmpty() ? QStringLiteral("0")
                                  : (text ? folded : col) + QStringLiteral(" IN (") +
                                        marks.join(QLatin1Char(',')) + QLatin1Char(')');
        break;
      }
      case Operator::Between: {
        if (right->size() != 2 || text || type == AttributeType::Binary) {
          return std::nullopt;
        }
        std::optional<basis::Value> low = bindable(type, (*right)[0]),
                                    high = bindable(type, (*right)[1]);
        if (!low || !high) {
          return std::nullopt;
        }
        t.where = col + QStringLiteral(" BETWEEN ? AND ?");
        t.bindings.append(*low);
        t.bindings.append(*high);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  if (target->hop) {
    // Through a to-one: a row without a destination reads nil, which the subquery cannot
    // see; only comparisons that nil fails translate.
    const bool nilPasses =
        (op == Operator::EqualTo && c.isNull()) || (op == Operator::NotEqualTo && !c.isNull());
    if (nilPasses) {
      return std::nullopt;
    }
    t.where = QStringLiteral("%1 IN (SELECT Z_PK FROM %2 WHERE %3)")
                  .arg(schema.column(entity, *target->hop), target->entity->tableName(), t.where);
    t.throughRelationships = true;
  }
  return t;
}

QString joined(const QList<Translation>& parts, const QString& glue) {
  QStringList texts;
  for (const Translation& t : parts) {
    texts.append(QLatin1Char('(') + t.where + QLatin1Char(')'));
  }
  return texts.join(glue);
}

} // namespace

std::optional<Translation> translatePredicate(const predicate::Predicate& p,
                                              const EntityDescription* entity,
                                              const QString& storeIdentifier,
                                              const Schema& schema) {
  switch (p.kind()) {
    case predicate::PredicateKind::True:
      return Translation{QStringLiteral("1"), {}, true};
    case predicate::PredicateKind::False:
      return Translation{QStringLiteral("0"), {}, true};
    case predicate::PredicateKind::Block:
      return std::nullopt;
    case predicate::PredicateKind::Comparison:
      return comparison(static_cast<const predicate::ComparisonPredicate&>(p), entity,
                        storeIdentifier, schema);
    case predicate::PredicateKind::Compound:
      break;
  }
  const auto& compound = static_cast<const predicate::CompoundPredicate&>(p);
  QList<Translation> parts;
  bool all = true;
  for (const predicate::PredicatePtr& sub : compound.subpredicates()) {
    std::optional<Translation> t = translatePredicate(*sub, entity, storeIdentifier, schema);
    all = all && t.has_value();
    if (t) {
      parts.append(*t);
    }
  }
  Translation out;
  for (const Translation& t : parts) {
    out.exact = out.exact && t.exact;
    out.throughRelationships = out.throughRelationships || t.throughRelationships;
    out.bindings += t.bindings;
  }
  out.exact = out.exact && all;
  switch (compound.compoundPredicateType()) {
    case CompoundType::Not:
      // NOT of a part that is only a superset would drop rows; NULL counts as false.
      if (!all || parts.size() != 1 || !parts[0].exact) {
        return std::nullopt;
      }
      out.where = QStringLiteral("NOT COALESCE((%1), 0)").arg(parts[0].where);
      return out;
    case CompoundType::And: {
      if (compound.subpredicates().isEmpty()) {
        return Translation{QStringLiteral("1"), {}, true};
      }
      if (parts.isEmpty()) {
        return std::nullopt;
      }
      out.where = joined(parts, QStringLiteral(" AND "));
      return out;
    }
    case CompoundType::Or: {
      if (compound.subpredicates().isEmpty()) {
        return Translation{QStringLiteral("0"), {}, true};
      }
      if (!all) {
        return std::nullopt;
      }
      out.where = joined(parts, QStringLiteral(" OR "));
      return out;
    }
  }
  return std::nullopt;
}

std::optional<QString> translateSort(const QList<predicate::SortDescriptor>& descriptors,
                                     const EntityDescription* entity, const Schema& schema) {
  QStringList order;
  for (const predicate::SortDescriptor& d : descriptors) {
    const AttributeDescription* a = entity->attribute(d.keyPath());
    if (!a || d.comparison() != predicate::SortDescriptor::Comparison::Compare ||
        a->type == AttributeType::Binary) {
      return std::nullopt;
    }
    const bool text = a->type == AttributeType::String || a->type == AttributeType::Uuid;
    order.append(schema.column(entity, *a) +
                 (text ? QStringLiteral(" COLLATE ZCOMPARE") : QString()) +
                 (d.ascending() ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
  }
  order.append(QStringLiteral("Z_PK"));
  return order.join(QStringLiteral(", "));
}

} // namespace store::sql
