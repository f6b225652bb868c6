#include "Fundex/AttributedStrings/ArchivedText.h"

#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zentact {

namespace {

const QString kAttributedString = QStringLiteral("NSAttributedString");

void appendVarint(QByteArray& out, quint64 value) {
  do {
    unsigned char byte = value & 0x7F;
    value >>= 7;
    if (value) byte |= 0x80;
    out.append(char(byte));
  } while (value);
}

quint64 readVarint(const QByteArray& data, qsizetype& at) {
  quint64 value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (at >= data.size())
      throw basis::ArchiveException(QStringLiteral("attribute runs end early"));
    const auto byte = static_cast<unsigned char>(data[at++]);
    value |= quint64(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return value;
  }
  throw basis::ArchiveException(QStringLiteral("an attribute run length is too long"));
}

void encodeText(const basis::AttributedString& text, basis::KeyedArchiver& archiver) {
  archiver.encodeString(QStringLiteral("NSString"), text.string());
  QList<std::pair<qsizetype, basis::AttributedString::Attributes>> runs;
  text.enumerateAttributes(text.fullRange(),
                           [&](const auto& attributes, basis::TextRange range, bool&) {
                             runs.append({range.length, attributes});
                           });
  if (runs.size() <= 1) {
    archiver.encodeValue(
        QStringLiteral("NSAttributes"),
        basis::Value(runs.isEmpty() ? basis::Value::Dictionary() : runs[0].second));
    return;
  }
  basis::Value::Array distinct;
  QByteArray info;
  for (const auto& [length, attributes] : runs) {
    const basis::Value dictionary(attributes);
    qsizetype index = distinct.indexOf(dictionary);
    if (index < 0) {
      index = distinct.size();
      distinct.append(dictionary);
    }
    appendVarint(info, quint64(length));
    appendVarint(info, quint64(index));
  }
  archiver.encodeValue(QStringLiteral("NSAttributes"), basis::Value(distinct));
  archiver.encodeData(QStringLiteral("NSAttributeInfo"), info);
}

std::shared_ptr<basis::AttributedString> decodeText(basis::KeyedUnarchiver& unarchiver) {
  const QString text = unarchiver.decodeString(QStringLiteral("NSString")).value_or(QString());
  auto out = std::make_shared<basis::AttributedString>(text);
  const basis::Value attributes = unarchiver.decodeValue(QStringLiteral("NSAttributes"));
  const auto info = unarchiver.decodeData(QStringLiteral("NSAttributeInfo"));
  if (!info) {
    if (const auto* dictionary = attributes.dictionaryIf(); dictionary && !text.isEmpty())
      out->setAttributes(*dictionary, out->fullRange());
    return out;
  }
  const basis::Value::Array* list = attributes.arrayIf();
  if (!list)
    throw basis::ArchiveException(QStringLiteral("attribute runs without their attributes"));
  qsizetype at = 0, position = 0;
  while (at < info->size()) {
    const quint64 length = readVarint(*info, at);
    const quint64 index = readVarint(*info, at);
    if (index >= quint64(list->size()) || !(*list)[qsizetype(index)].isDictionary() ||
        length > quint64(text.size() - position))
      throw basis::ArchiveException(QStringLiteral("an attribute run does not fit the text"));
    out->setAttributes(*(*list)[qsizetype(index)].dictionaryIf(), {position, qsizetype(length)});
    position += qsizetype(length);
  }
  return out;
}

const char* const kAlignmentNames[] = {"left", "right", "center", "justified", "natural"};

} // namespace

void registerAttributedTextArchiveClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = basis::ArchiveRegistry::shared();
    registry.registerClass<basis::AttributedString>(kAttributedString, {}, encodeText, decodeText);
    registry.addClassNameAlias(QStringLiteral("NSMutableAttributedString"), kAttributedString);
    registry.registerClass<ArchivedFont>(
        QStringLiteral("NSFont"), {},
        [](const ArchivedFont& font, basis::KeyedArchiver& a) {
          const qsizetype slash = font.storedForm.lastIndexOf(QLatin1Char('/'));
          a.encodeString(QStringLiteral("NSName"),
                         slash < 0 ? font.storedForm : font.storedForm.left(slash));
          a.encodeDouble(QStringLiteral("NSSize"),
                         slash < 0 ? 0.0 : font.storedForm.mid(slash + 1).toDouble());
          a.encodeInt64(QStringLiteral("NSfFlags"), 16);
        },
        [](basis::KeyedUnarchiver& u) {
          const QString name = u.decodeString(QStringLiteral("NSName")).value_or(QString());
          const double size = u.decodeDouble(QStringLiteral("NSSize"));
          return std::make_shared<ArchivedFont>(ArchivedFont{
              size > 0 ? name + QLatin1Char('/') + QString::asprintf("%.0f", size) : name});
        });
    registry.registerClass<ArchivedColor>(
        QStringLiteral("NSColor"), {},
        [](const ArchivedColor& color, basis::KeyedArchiver& a) {
          const QString hex = color.argb.mid(1);
          const auto channel = [&](int i) { return hex.mid(i * 2, 2).toInt(nullptr, 16) / 255.0; };
          a.encodeInt64(QStringLiteral("NSColorSpace"), 1);
          QByteArray rgb = QByteArray::number(channel(1), 'g', 6) + ' ' +
                           QByteArray::number(channel(2), 'g', 6) + ' ' +
                           QByteArray::number(channel(3), 'g', 6) + ' ' +
                           QByteArray::number(channel(0), 'g', 6);
          rgb.append('\0');
          a.encodeData(QStringLiteral("NSRGB"), rgb);
        },
        [](basis::KeyedUnarchiver& u) {
          const auto space = u.decodeInt64(QStringLiteral("NSColorSpace"));
          const bool white = space == 3 || space == 4;
          if (!white && space != 1 && space != 2)
            throw basis::ArchiveException(QStringLiteral("a colour of an unknown colour space"));
          QByteArray text =
              u.decodeData(white ? QStringLiteral("NSWhite") : QStringLiteral("NSRGB"))
                  .value_or(QByteArray());
          text.replace('\0', ' ');
          const QList<QByteArray> parts = text.simplified().split(' ');
          QList<double> v;
          for (const QByteArray& part : parts)
            if (!part.isEmpty()) v.append(part.toDouble());
          const qsizetype needed = white ? 1 : 3;
          if (v.size() < needed)
            throw basis::ArchiveException(QStringLiteral("a colour without components"));
          const double alpha = v.size() > needed ? v[needed] : 1.0;
          const auto byte = [](double c) {
            return int(std::lround(std::clamp(c, 0.0, 1.0) * 255));
          };
          const double r = v[0], g = white ? v[0] : v[1], b = white ? v[0] : v[2];
          return std::make_shared<ArchivedColor>(ArchivedColor{
              QString::asprintf("#%02X%02X%02X%02X", byte(alpha), byte(r), byte(g), byte(b))});
        });
    registry.registerClass<ArchivedParagraphStyle>(
        QStringLiteral("NSParagraphStyle"), {},
        [](const ArchivedParagraphStyle& style, basis::KeyedArchiver& a) {
          const QString alignment = style.dictionary["alignment"].toString().value_or(QString());
          long long code = 4;
          for (int i = 0; i < 5; ++i)
            if (alignment == QLatin1String(kAlignmentNames[i])) code = i;
          a.encodeInt64(QStringLiteral("NSAlignment"), code);
          a.encodeDouble(QStringLiteral("NSHeadIndent"),
                         style.dictionary["headIndent"].toDouble().value_or(0));
          a.encodeDouble(QStringLiteral("NSLineSpacing"),
                         style.dictionary["lineSpacing"].toDouble().value_or(0));
          a.encodeDouble(QStringLiteral("NSLineHeightMultiple"),
                         style.dictionary["lineHeightMultiple"].toDouble().value_or(0));
        },
        [](basis::KeyedUnarchiver& u) {
          const auto code = u.decodeInt64(QStringLiteral("NSAlignment"));
          basis::Value::Dictionary dictionary{
              {QStringLiteral("alignment"),
               QString::fromLatin1(kAlignmentNames[code >= 0 && code < 5 ? code : 4])},
              {QStringLiteral("headIndent"), u.decodeDouble(QStringLiteral("NSHeadIndent"))},
              {QStringLiteral("lineSpacing"), u.decodeDouble(QStringLiteral("NSLineSpacing"))},
              {QStringLiteral("lineHeightMultiple"),
               u.decodeDouble(QStringLiteral("NSLineHeightMultiple"))}};
          return std::make_shared<ArchivedParagraphStyle>(
              ArchivedParagraphStyle{basis::Value(dictionary)});
        });
  });
}

QByteArray archivedAttributedString(const basis::AttributedString& text) {
  registerAttributedTextArchiveClasses();
  return basis::KeyedArchiver::archivedData(std::make_shared<basis::AttributedString>(text));
}

std::optional<basis::AttributedString> unarchivedAttributedString(const QByteArray& data) {
  registerAttributedTextArchiveClasses();
  try {
    const auto text = basis::KeyedUnarchiver::unarchivedObject<basis::AttributedString>(
        data, {kAttributedString, QStringLiteral("NSMutableAttributedString")});
    if (text) return *text;
  } catch (const basis::ArchiveException&) {}
  return std::nullopt;
}

} // namespace zentact
