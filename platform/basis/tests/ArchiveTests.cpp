#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"
#include "basis/values/PropertyList.h"

#include <gtest/gtest.h>

using basis::ArchiveException;
using basis::KeyedArchiver;
using basis::KeyedUnarchiver;
using basis::Value;

namespace {

// A small class hierarchy archived through its base class.
struct Shape : basis::Archivable {
  QString name;
};
struct Circle : Shape {
  double radius = 0;
  static inline int decoded = 0; // how often the decoder ran
};
struct Group : Shape {
  QList<std::shared_ptr<Shape>> members;
  std::shared_ptr<Shape> focus;
  QMap<QString, std::shared_ptr<Shape>> byName;
  QString dollarField;
};
struct Unregistered {};

void registerShapes() {
  static const bool once = [] {
    auto& registry = basis::ArchiveRegistry::shared();
    registry.registerClass<Circle>(
        QStringLiteral("TestCircle"), {QStringLiteral("TestShape")},
        [](const Circle& c, KeyedArchiver& a) {
          a.encodeString(QStringLiteral("name"), c.name);
          a.encodeDouble(QStringLiteral("radius"), c.radius);
        },
        [](KeyedUnarchiver& u) {
          ++Circle::decoded;
          auto c = std::make_shared<Circle>();
          c->name = u.decodeString(QStringLiteral("name")).value_or(QString());
          c->radius = u.decodeDouble(QStringLiteral("radius"));
          return c;
        });
    registry.registerClass<Group>(
        QStringLiteral("TestGroup"), {QStringLiteral("TestShape")},
        [](const Group& g, KeyedArchiver& a) {
          a.encodeString(QStringLiteral("name"), g.name);
          a.encodeObjects(QStringLiteral("members"), g.members);
          a.encodeObject(QStringLiteral("focus"), g.focus);
          a.encodeObjectDictionary(QStringLiteral("byName"), g.byName);
          a.encodeString(QStringLiteral("$class"), g.dollarField);
        },
        [](KeyedUnarchiver& u) {
          auto g = std::make_shared<Group>();
          g->name = u.decodeString(QStringLiteral("name")).value_or(QString());
          g->members = u.decodeObjects<Shape>(QStringLiteral("members"));
          g->focus = u.decodeObject<Shape>(QStringLiteral("focus"));
          g->byName = u.decodeObjectDictionary<Shape>(QStringLiteral("byName"));
          g->dollarField = u.decodeString(QStringLiteral("$class")).value_or(QString());
          return g;
        });
    registry.addClassNameAlias(QStringLiteral("OldCircle"), QStringLiteral("TestCircle"));
    return true;
  }();
  (void)once;
}

// The object a reference in `objects` points at.
const Value& at(const Value& objects, const Value& reference) {
  return objects[static_cast<qsizetype>(basis::propertyListUid(reference).value())];
}

Value uid(unsigned long long n) {
  return Value(Value::Dictionary{{"CF$UID", Value(n)}});
}

Value classInfo(const char* name) {
  return Value(
      Value::Dictionary{{"$classname", name}, {"$classes", Value(Value::Array{name, "NSObject"})}});
}

// An archive written by hand in the platform's shape.
QByteArray handArchive(const Value::Array& objects, const Value& rootReference = uid(1)) {
  return basis::writePropertyList(
      Value(Value::Dictionary{{"$archiver", "NSKeyedArchiver"},
                              {"$version", 100000},
                              {"$top", Value(Value::Dictionary{{"root", rootReference}})},
                              {"$objects", Value(objects)}}),
      basis::PropertyListFormat::Binary);
}

const QStringList kShapes{QStringLiteral("TestCircle"), QStringLiteral("TestGroup")};

} // namespace

TEST(Archive, WritesThePlatformsKeyedArchiveShape) {
  KeyedArchiver archiver;
  archiver.encodeValue(QStringLiteral("root"),
                       Value(Value::Array{"a", "a", Value(), basis::Date(10)}));
  const Value archive = archiver.archiveValue();
  EXPECT_EQ(archive["$archiver"], Value("NSKeyedArchiver"));
  EXPECT_EQ(archive["$version"], Value(100000));
  EXPECT_EQ(archive["$top"]["root"], uid(1));
  const Value& objects = archive["$objects"];
  EXPECT_EQ(objects[0], Value("$null"));
  EXPECT_EQ(at(objects, objects[1]["$class"]), classInfo("NSArray")) << "the root is object 1";
  const Value& elements = objects[1]["NS.objects"];
  ASSERT_EQ(elements.size(), 4);
  EXPECT_EQ(elements[0], elements[1]) << "equal strings stored once";
  EXPECT_EQ(at(objects, elements[0]), Value("a"));
  EXPECT_EQ(at(objects, at(objects, elements[2])["$class"]), classInfo("NSNull"));
  EXPECT_EQ(at(objects, elements[3])["NS.time"], Value(10.0));
  EXPECT_TRUE(archiver.encodedData().startsWith("bplist00"));
}

TEST(Archive, ValuesRoundTrip) {
  const Value rows[] = {
      Value("text"),
      Value(42),
      Value(-7.25),
      Value(true),
      Value(basis::Date(-3.0e9)), // before 1905: the 64-bit date survives
      Value(QByteArray("\x00\xff", 2)),
      Value(Value::Array{1, "two", Value(), Value(Value::Array{})}),
      Value(
          Value::Dictionary{{"k", Value(Value::Dictionary{{"n", Value()}, {"d", basis::Date(1)}})},
                            {"$x", "dollar key"}}),
  };
  for (const Value& value : rows) {
    const Value back = KeyedUnarchiver::unarchivedValue(KeyedArchiver::archivedData(value));
    EXPECT_EQ(back, value) << value.debugDescription().toStdString();
    EXPECT_EQ(back.type(), value.type());
  }
  EXPECT_TRUE(KeyedUnarchiver::unarchivedValue(KeyedArchiver::archivedData(Value())).isNull());

  // The forms other writers use: mutable classes, NSString/NSData objects, sets, XML.
  const QByteArray foreign = handArchive(
      {"$null",
       Value(Value::Dictionary{{"NS.keys", Value(Value::Array{uid(3)})},
                               {"NS.objects", Value(Value::Array{uid(4)})},
                               {"$class", uid(2)}}),
       classInfo("NSMutableDictionary"),
       Value(Value::Dictionary{{"NS.string", "key"}, {"$class", uid(5)}}),
       Value(Value::Dictionary{{"NS.objects", Value(Value::Array{uid(6)})}, {"$class", uid(7)}}),
       classInfo("NSMutableString"),
       Value(Value::Dictionary{{"NS.data", QByteArray("z")}, {"$class", uid(8)}}),
       classInfo("NSSet"), classInfo("NSMutableData")});
  EXPECT_EQ(KeyedUnarchiver::unarchivedValue(foreign),
            Value(Value::Dictionary{{"key", Value(Value::Array{QByteArray("z")})}}));
  const QByteArray xml =
      basis::writePropertyList(KeyedArchiver().archiveValue(), basis::PropertyListFormat::Xml);
  EXPECT_NO_THROW(KeyedUnarchiver(xml, {}));
}

TEST(Archive, ObjectGraphsWithSharedReferences) {
  registerShapes();
  auto shared = std::make_shared<Circle>();
  shared->name = QStringLiteral("dot");
  shared->radius = 1.5;
  auto inner = std::make_shared<Group>();
  inner->name = QStringLiteral("inner");
  inner->members = {shared};
  auto root = std::make_shared<Group>();
  root->name = QStringLiteral("root");
  root->members = {shared, inner, shared};
  root->focus = shared;
  root->byName = {{QStringLiteral("dot"), shared}};
  root->dollarField = QStringLiteral("not the class");

  const QByteArray data = KeyedArchiver::archivedData(root);
  Circle::decoded = 0;
  const auto back = KeyedUnarchiver::unarchivedObject<Group>(data, kShapes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, QStringLiteral("root"));
  EXPECT_EQ(back->dollarField, QStringLiteral("not the class"))
      << "a field named $class does not clash";
  ASSERT_EQ(back->members.size(), 3);
  const auto circle = std::dynamic_pointer_cast<Circle>(back->members[0]);
  ASSERT_TRUE(circle) << "decoded through the base class as the archived subclass";
  EXPECT_EQ(circle->radius, 1.5);
  EXPECT_EQ(back->members[2], back->members[0]) << "shared reference stays shared";
  EXPECT_EQ(back->focus, back->members[0]);
  EXPECT_EQ(back->byName.value(QStringLiteral("dot")), back->members[0]);
  EXPECT_EQ(std::dynamic_pointer_cast<Group>(back->members[1])->members[0], back->members[0]);
  EXPECT_EQ(Circle::decoded, 1) << "decoded once";
  EXPECT_EQ(KeyedUnarchiver::unarchivedObject<Shape>(data, kShapes)->name, QStringLiteral("root"));

  const Value archive = KeyedUnarchiver(data, kShapes).decodeValue(QStringLiteral("nothing"));
  EXPECT_TRUE(archive.isNull()) << "a missing key reads as none";
  EXPECT_THROW(KeyedArchiver::archivedData(std::make_shared<Unregistered>()), ArchiveException);
}

TEST(Archive, ErrorsRoundTripAsPlatformErrors) {
  const auto error = std::make_shared<basis::Error>(
      QStringLiteral("CardDAV"), 401,
      Value(Value::Dictionary{{basis::kLocalizedDescriptionKey, "Denied"}}));
  const QByteArray data = KeyedArchiver::archivedData(error);
  const auto back =
      KeyedUnarchiver::unarchivedObject<basis::Error>(data, {QStringLiteral("NSError")});
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *error);
  EXPECT_EQ(back->localizedDescription(), QStringLiteral("Denied"));
  KeyedUnarchiver reader(data, {QStringLiteral("NSError")});
  EXPECT_THROW(reader.decodeObject<Shape>(QStringLiteral("root")), ArchiveException)
      << "an error is no shape";
}

TEST(Archive, RefusesDisallowedUnknownAndDamagedArchives) {
  registerShapes();
  auto circle = std::make_shared<Circle>();
  const QByteArray circleData = KeyedArchiver::archivedData(circle);
  Circle::decoded = 0;
  EXPECT_THROW(KeyedUnarchiver::unarchivedObject<Shape>(circleData, {QStringLiteral("TestGroup")}),
               ArchiveException);
  EXPECT_EQ(Circle::decoded, 0) << "a class not allowed never runs its decoder";
  const QStringList everything = basis::ArchiveRegistry::shared().registeredClassNames();
  EXPECT_TRUE(everything.contains(QStringLiteral("NSError")) &&
              everything.contains(QStringLiteral("TestCircle")));
  EXPECT_TRUE(KeyedUnarchiver::unarchivedObject<Shape>(circleData, everything))
      << "every registered class allowed";

  const Value circleFields = Value(Value::Dictionary{{"radius", 2.0}, {"$class", uid(2)}});
  EXPECT_EQ(KeyedUnarchiver::unarchivedObject<Circle>(
                handArchive({"$null", circleFields, classInfo("OldCircle")}), kShapes)
                ->radius,
            2.0)
      << "a renamed class decodes through its alias";

  struct Row {
    QByteArray data;
    const char* proves;
  };
  const Row rows[] = {
      {QByteArray("not an archive"), "not a property list"},
      {basis::writePropertyList(Value(Value::Dictionary{{"$archiver", "Other"}}),
                                basis::PropertyListFormat::Binary),
       "another archiver"},
      {handArchive({"$null", Value(Value::Dictionary{{"$class", uid(2)}}), classInfo("EvilClass")}),
       "unknown class"},
      {handArchive({"$null"}, uid(9)), "root reference out of range"},
      {handArchive({"$null", Value(Value::Dictionary{{"radius", 1.0}})}), "object without class"},
      {handArchive({"$null", Value(Value::Dictionary{{"radius", "wide"}, {"$class", uid(2)}}),
                    classInfo("TestCircle")}),
       "field of the wrong kind"},
      {handArchive({"$null", "just text"}), "a string where an object is expected"},
      {handArchive({"$null", Value(Value::Dictionary{{"members", uid(1)}, {"$class", uid(2)}}),
                    classInfo("TestGroup")}),
       "members refers to the group itself, which is no array"},
      {handArchive({"$null", Value(Value::Dictionary{{"focus", uid(1)}, {"$class", uid(2)}}),
                    classInfo("TestGroup")}),
       "object cycle"},
      {handArchive({"$null", Value(Value::Dictionary{{"members", uid(3)}, {"$class", uid(2)}}),
                    classInfo("TestGroup"),
                    Value(Value::Dictionary{{"NS.objects", Value(Value::Array{uid(1), uid(99)})},
                                            {"$class", uid(4)}}),
                    classInfo("NSArray")}),
       "element out of range"},
  };
  for (const Row& row : rows)
    EXPECT_THROW(KeyedUnarchiver::unarchivedObject<Shape>(row.data, kShapes), ArchiveException)
        << row.proves;

  const QByteArray selfArray = handArchive(
      {"$null",
       Value(Value::Dictionary{{"NS.objects", Value(Value::Array{uid(1)})}, {"$class", uid(2)}}),
       classInfo("NSArray")});
  EXPECT_THROW(KeyedUnarchiver::unarchivedValue(selfArray), ArchiveException)
      << "an array that contains itself";
  EXPECT_THROW(KeyedUnarchiver::unarchivedValue(circleData), ArchiveException)
      << "a Value cannot hold a registered object";
}
