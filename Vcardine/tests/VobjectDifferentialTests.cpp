// Differential test against python3-vobject, an independent vCard parser: cards that
// Vcardine writes (3.0) must read back in vobject with the same names, groups,
// parameters and values, folded into physical lines of at most 75 octets; and cards
// that vobject writes must read back in Vcardine the same way.
#include "TestPrinting.h"

#include "Vcardine/VCard.h"
#include "Vcardine/VCardDateFormatter.h"
#include "Vcardine/VCardUtils.h"
#include "Vcardine/values/VCardMultiValue.h"
#include "Vcardine/values/VCardStructuredValues.h"
#include "Vcardine/values/VCardTextValue.h"

#include "basis/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace zentact::vcard;

namespace {

enum class Kind { Text, List, N, Adr, Org, Binary };

struct Prop {
  QString group, name;
  QList<std::pair<QString, QStringList>> params;
  Kind kind;
  QStringList value;
  // vobject 0.9 writes parameter values without the RFC 6868 caret encoding (and
  // reads them without decoding it), so values with a line break, a double quote or a
  // caret only go from Vcardine to vobject, compared in their encoded form.
  bool vobjectCannotWrite = false;
};
using Card = QList<Prop>;

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Text:
      return "text";
    case Kind::List:
      return "list";
    case Kind::N:
      return "n";
    case Kind::Adr:
      return "adr";
    case Kind::Org:
      return "org";
    case Kind::Binary:
      return "binary";
  }
  return "text";
}

QList<Card> corpus() {
  QByteArray photo;
  for (int i = 0; i < 300; ++i) photo += char(i * 7);
  const QString photo64 = QString::fromLatin1(photo.toBase64());
  QString combining;
  for (int i = 0; i < 45; ++i) combining += u"e\u0301"_qs;
  const QString longNote = u"Erste Zeile\nZweite Zeile; mit Komma, Backslash \\ und Emoji 😀 — "_qs +
                           QString(30, QChar(0x00FC)) +
                           u" und noch etwas Text, der die Zeile über 75 Oktette bringt."_qs;
  return {
      {
          {{}, u"VERSION"_qs, {}, Kind::Text, {u"3.0"_qs}},
          {{}, u"FN"_qs, {}, Kind::Text, {u"Anna Müller-Lüdenscheidt, PhD"_qs}},
          {{},
           u"N"_qs,
           {},
           Kind::N,
           {u"Müller-Lüdenscheidt"_qs, u"Anna"_qs, u"Maria"_qs, u"Dr."_qs, u"PhD"_qs}},
          {u"item1"_qs,
           u"EMAIL"_qs,
           {{u"TYPE"_qs, {u"INTERNET"_qs, u"WORK"_qs, u"pref"_qs}}},
           Kind::Text,
           {u"anna@example.com"_qs}},
          {u"item1"_qs, u"X-ABLABEL"_qs, {}, Kind::Text, {u"_$!<Other>!$_"_qs}},
          {{},
           u"TEL"_qs,
           {{u"TYPE"_qs, {u"CELL"_qs, u"VOICE"_qs}}},
           Kind::Text,
           {u"+49 170 1234567"_qs}},
          {{},
           u"ADR"_qs,
           {{u"TYPE"_qs, {u"HOME"_qs}}, {u"LABEL"_qs, {u"Hauptstraße 5, 10115 Berlin"_qs}}},
           Kind::Adr,
           {u""_qs, u"Hinterhaus"_qs, u"Hauptstraße 5, Aufgang B"_qs, u"Berlin"_qs, u""_qs,
            u"10115"_qs, u"Germany"_qs}},
          {{}, u"ORG"_qs, {}, Kind::Org, {u"Acme, Inc."_qs, u""_qs, u"R&D; Research"_qs}},
          {{}, u"NOTE"_qs, {}, Kind::Text, {longNote}},
          {{}, u"CATEGORIES"_qs, {}, Kind::List, {u"Family"_qs, u"Work, Berlin"_qs, u"VIP"_qs}},
          {{},
           u"X-SOCIALPROFILE"_qs,
           {{u"TYPE"_qs, {u"TWITTER"_qs}}, {u"X-USER"_qs, {u"anna"_qs}}},
           Kind::Text,
           {u"https://twitter.com/anna"_qs}},
          {{},
           u"PHOTO"_qs,
           {{u"ENCODING"_qs, {u"B"_qs}}, {u"TYPE"_qs, {u"JPEG"_qs}}},
           Kind::Binary,
           {photo64}},
      },
      {
          {{}, u"VERSION"_qs, {}, Kind::Text, {u"3.0"_qs}},
          {{}, u"FN"_qs, {}, Kind::Text, {u"Team Berlin"_qs}},
          {{}, u"N"_qs, {}, Kind::N, {u"Team Berlin"_qs, u""_qs, u""_qs, u""_qs, u""_qs}},
          {{}, u"X-ADDRESSBOOKSERVER-KIND"_qs, {}, Kind::Text, {u"group"_qs}},
          {{}, u"X-ADDRESSBOOKSERVER-MEMBER"_qs, {}, Kind::Text, {u"urn:uuid:6f0c1a2e-0001"_qs}},
          {{}, u"X-ADDRESSBOOKSERVER-MEMBER"_qs, {}, Kind::Text, {u"urn:uuid:6f0c1a2e-0002"_qs}},
          {u"item2"_qs, u"TEL"_qs, {}, Kind::Text, {u"+1 555 0100"_qs}},
          {u"item2"_qs, u"X-ABLABEL"_qs, {}, Kind::Text, {u"Pager"_qs}},
          {{}, u"X-QUOTED"_qs, {{u"X-PARAM"_qs, {u"a;b:c"_qs, u"x,y"_qs}}}, Kind::Text, {u"v"_qs}},
      },
      {
          {{}, u"VERSION"_qs, {}, Kind::Text, {u"3.0"_qs}},
          {{}, u"FN"_qs, {}, Kind::Text, {combining}},
          {{}, u"NOTE"_qs, {}, Kind::Text, {u""_qs}},
          {{}, u"TITLE"_qs, {}, Kind::Text, {QString(80, QChar(0x4E2D))}},
          {{}, u"X-LINES"_qs, {{u"X-L"_qs, {u"one\ntwo"_qs}}}, Kind::Text, {u"v"_qs}, true},
          {{}, u"X-SAY"_qs, {{u"X-Q"_qs, {u"say \"hi\" ^"_qs}}}, Kind::Text, {u"w"_qs}, true},
      },
  };
}

std::shared_ptr<VCardValue> makeValue(const Prop& p) {
  auto components = [&](int n) {
    std::array<QStringList, 7> s;
    for (int i = 0; i < n; ++i)
      if (!p.value.value(i).isEmpty()) s[size_t(i)] = QStringList{p.value[i]};
    return s;
  };
  switch (p.kind) {
    case Kind::List: {
      auto v = VCardMultiValue::valueWithType(u"text"_qs);
      v->addTextValues(p.value);
      return v;
    }
    case Kind::N: {
      auto v = std::make_shared<VCardNValue>();
      auto s = components(5);
      v->setLast(s[0]), v->setFirst(s[1]), v->setMiddle(s[2]), v->setPrefix(s[3]),
          v->setSuffix(s[4]);
      return v;
    }
    case Kind::Adr: {
      auto v = std::make_shared<VCardAddressValue>();
      auto s = components(7);
      v->setPoBox(s[0]), v->setExtended(s[1]), v->setStreet(s[2]), v->setLocality(s[3]);
      v->setRegion(s[4]), v->setPostalCode(s[5]), v->setCountry(s[6]);
      return v;
    }
    case Kind::Org: {
      auto v = std::make_shared<VCardOrgValue>();
      v->setParts(p.value);
      return v;
    }
    default:
      return VCardTextValue::valueWithText(p.value.value(0));
  }
}

std::shared_ptr<VCard> makeCard(const Card& card) {
  auto c = std::make_shared<VCard>();
  for (const Prop& p : card) {
    auto property = VCardProperty::propertyWithName(p.name, makeValue(p));
    if (!p.group.isEmpty()) property->setGroup(p.group);
    for (const auto& [name, values] : p.params) {
      // The factory caret-decodes what it is given; the corpus holds decoded values.
      auto parameter = VCardParameter::parameterWithName(
          name, VCardUtils::encodeParameterTextValue(values.first()));
      parameter->addValues(values.mid(1));
      property->addParameter(parameter);
    }
    c->addProperty(property);
  }
  return c;
}

QJsonValue jsonValue(Kind kind, const QStringList& value) {
  if (kind == Kind::Text || kind == Kind::Binary) return value.value(0);
  return QJsonArray::fromStringList(value);
}

QJsonObject expectedJson(const Prop& p, bool encodeCarets) {
  QJsonObject params;
  for (const auto& [name, values] : p.params) {
    QStringList v = values;
    if (encodeCarets)
      for (QString& s : v) s = VCardUtils::encodeParameterTextValue(s);
    params[name] = QJsonArray::fromStringList(v);
  }
  return QJsonObject{{u"group"_qs, p.group.isEmpty() ? QJsonValue() : QJsonValue(p.group)},
                     {u"name"_qs, p.name},
                     {u"params"_qs, params},
                     {u"kind"_qs, QString::fromLatin1(kindName(p.kind))},
                     {u"value"_qs, jsonValue(p.kind, p.value)}};
}

QString canonical(const QString& group, const QString& name, QMap<QString, QStringList> params,
                  Kind kind, const QStringList& value) {
  QJsonObject p;
  for (auto it = params.begin(); it != params.end(); ++it)
    p[it.key().toUpper()] = QJsonArray::fromStringList(*it);
  QJsonArray a{group, name.toUpper(), p, jsonValue(kind, value)};
  return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// What Vcardine read, in the corpus's own terms.
QStringList readValue(const VCardProperty& p, Kind kind) {
  auto joined = [](const QStringList& s) { return s.join(u','); };
  switch (kind) {
    case Kind::List: {
      QStringList out;
      if (auto m = std::dynamic_pointer_cast<VCardMultiValue>(p.value()))
        for (const auto& e : m->values())
          out << std::dynamic_pointer_cast<VCardTextValue>(e)->text();
      return out;
    }
    case Kind::N: {
      auto n = std::dynamic_pointer_cast<VCardNValue>(p.value());
      if (!n) return {};
      return {joined(n->last()), joined(n->first()), joined(n->middle()), joined(n->prefix()),
              joined(n->suffix())};
    }
    case Kind::Adr: {
      auto a = std::dynamic_pointer_cast<VCardAddressValue>(p.value());
      if (!a) return {};
      return {joined(a->poBox()),    joined(a->extended()), joined(a->street()),
              joined(a->locality()), joined(a->region()),   joined(a->postalCode()),
              joined(a->country())};
    }
    case Kind::Org: {
      auto o = std::dynamic_pointer_cast<VCardOrgValue>(p.value());
      return o ? o->parts() : QStringList();
    }
    default:
      return {p.textValue()};
  }
}

QString writeFile(const QString& dir, const QString& name, const QByteArray& data) {
  const QString path = dir + u'/' + name;
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
  return path;
}

// Runs the vobject side; returns its report (empty when it agrees).
QString runVobject(const QStringList& arguments, bool* ok) {
  QProcess python;
  python.start(
      u"/usr/bin/python3"_qs,
      QStringList{basis::testing::testDataDir() + u"/vobject_differential.py"_qs} + arguments);
  if (!python.waitForStarted(10000)) {
    *ok = false;
    return u"cannot start /usr/bin/python3 (python3-vobject is installed by scripts/setup)"_qs;
  }
  python.waitForFinished(60000);
  *ok = python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
  return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
}

} // namespace

TEST(VobjectDifferential, VcardineWritesVobjectReads) {
  const QString dir = basis::testing::makeTempDir(u"vobject"_qs);
  QString text;
  QJsonArray expected;
  VCardDateFormatter formatter;
  for (const Card& card : corpus()) {
    makeCard(card)->generate(text, 3, formatter);
    QJsonArray props;
    for (const Prop& p : card) props << expectedJson(p, true);
    expected << props;
  }
  const QString vcf = writeFile(dir, u"vcardine.vcf"_qs, text.toUtf8());
  const QString json = writeFile(dir, u"expected.json"_qs, QJsonDocument(expected).toJson());
  bool ok = false;
  const QString report = runVobject({u"check"_qs, vcf, json}, &ok);
  EXPECT_TRUE(ok) << report.toStdString();
}

TEST(VobjectDifferential, VobjectWritesVcardineReads) {
  const QString dir = basis::testing::makeTempDir(u"vobject"_qs);
  QList<Card> cards = corpus();
  QJsonArray spec;
  for (Card& card : cards) {
    card.removeIf([](const Prop& p) { return p.vobjectCannotWrite; });
    QJsonArray props;
    for (const Prop& p : card) props << expectedJson(p, false);
    spec << props;
  }
  const QString json = writeFile(dir, u"spec.json"_qs, QJsonDocument(spec).toJson());
  const QString vcf = dir + u"/vobject.vcf"_qs;
  bool ok = false;
  const QString report = runVobject({u"write"_qs, json, vcf}, &ok);
  ASSERT_TRUE(ok) << report.toStdString();

  QFile f(vcf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const auto read = VCard::vCardsFromString(QString::fromUtf8(f.readAll()));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), cards.size());
  for (qsizetype i = 0; i < cards.size(); ++i) {
    QMap<std::pair<QString, QString>, Kind> kinds;
    QStringList want, got;
    for (const Prop& p : cards[i]) {
      kinds[{p.group.toLower(), p.name}] = p.kind;
      QMap<QString, QStringList> params;
      for (const auto& [name, values] : p.params) params[name] = values;
      want << canonical(p.group, p.name, params, p.kind, p.value);
    }
    for (const auto& list : read->at(i)->propertyDict()) {
      for (const auto& property : *list) {
        const Kind kind = kinds.value({property->group().toLower(), property->name()}, Kind::Text);
        QMap<QString, QStringList> params;
        const auto dict = property->parameterDict();
        for (auto it = dict.begin(); it != dict.end(); ++it) params[it.key()] = (*it)->values();
        got << canonical(property->group(), property->name(), params, kind,
                         readValue(*property, kind));
      }
    }
    want.sort();
    got.sort();
    EXPECT_EQ(got, want) << "card " << i;
  }
}
