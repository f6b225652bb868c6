// The binary form "bplist00": a header, the objects, an offset table and a 32-byte
// trailer (offset size, reference size, object count, top object, table offset), all
// integers big-endian.

#include "basis/values/PropertyList_p.h"

#include <QHash>
#include <cstring>
#include <limits>
#include <vector>

namespace basis::plist {

namespace {

constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kTrailerSize = 32;

std::uint64_t readBigEndian(const unsigned char* p, int size) {
  std::uint64_t n = 0;
  for (int i = 0; i < size; ++i) n = (n << 8) | p[i];
  return n;
}

void appendBigEndian(QByteArray& out, std::uint64_t n, int size) {
  for (int i = size - 1; i >= 0; --i) out.append(static_cast<char>((n >> (8 * i)) & 0xFF));
}

// ---- reading ----

class BinaryReader {
public:
  explicit BinaryReader(QByteArrayView bytes)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())),
        size_(static_cast<std::uint64_t>(bytes.size())) {}

  Value read() {
    if (size_ < kHeaderSize + kTrailerSize) fail(QStringLiteral("binary data too short"));
    const unsigned char* trailer = data_ + size_ - kTrailerSize;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    count_ = readBigEndian(trailer + 8, 8);
    const std::uint64_t top = readBigEndian(trailer + 16, 8);
    tableOffset_ = readBigEndian(trailer + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
      fail(QStringLiteral("bad offset or reference size in the trailer"));
    const std::uint64_t objectsEnd = size_ - kTrailerSize;
    if (count_ == 0 || top >= count_)
      fail(QStringLiteral("bad object count or top object in the trailer"));
    // Division instead of count * size, which could overflow.
    if (tableOffset_ < kHeaderSize || tableOffset_ > objectsEnd ||
        count_ > (objectsEnd - tableOffset_) / offsetSize_)
      fail(QStringLiteral("offset table outside the data"));
    state_.assign(count_, State::Unread);
    cache_.resize(count_);
    return object(top, 0);
  }

private:
  enum class State : unsigned char { Unread, Reading, Done };

  std::uint64_t offsetOf(std::uint64_t index) {
    const std::uint64_t offset =
        readBigEndian(data_ + tableOffset_ + index * offsetSize_, offsetSize_);
    if (offset < kHeaderSize || offset >= tableOffset_)
      fail(QStringLiteral("object %1 lies outside the object area").arg(index));
    return offset;
  }

  // The bytes [offset, offset + length) must lie before the offset table.
  const unsigned char* span(std::uint64_t offset, std::uint64_t length) {
    if (offset > tableOffset_ || length > tableOffset_ - offset)
      fail(QStringLiteral("object at offset %1 runs past its area").arg(offset));
    return data_ + offset;
  }

  // The element count of a marker: its low nibble, or an integer object after it.
  std::uint64_t countAt(std::uint64_t& pos, unsigned nibble) {
    if (nibble != 0xF) return nibble;
    const unsigned char marker = *span(pos, 1);
    if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
      fail(QStringLiteral("bad length at offset %1").arg(pos));
    const int size = 1 << (marker & 0x0F);
    const std::uint64_t n = readBigEndian(span(pos + 1, static_cast<std::uint64_t>(size)), size);
    pos += 1 + static_cast<std::uint64_t>(size);
    return n;
  }

  std::uint64_t refAt(const unsigned char* p) {
    const std::uint64_t ref = readBigEndian(p, refSize_);
    if (ref >= count_) fail(QStringLiteral("object reference %1 out of range").arg(ref));
    return ref;
  }

  const Value& object(std::uint64_t index, int depth) {
    if (state_[index] == State::Done) return cache_[index];
    if (state_[index] == State::Reading)
      fail(QStringLiteral("object %1 contains itself").arg(index));
    if (depth > kPropertyListMaxDepth)
      fail(QStringLiteral("nesting deeper than %1 levels").arg(kPropertyListMaxDepth));
    state_[index] = State::Reading;
    // Shared objects are read once and shared (Value copies are cheap), so a list that
    // refers to one object many times cannot blow up into exponential work.
    cache_[index] = parse(offsetOf(index), depth);
    state_[index] = State::Done;
    return cache_[index];
  }

  Value parse(std::uint64_t offset, int depth) {
    const unsigned char marker = *span(offset, 1);
    const unsigned nibble = marker & 0x0F;
    std::uint64_t pos = offset + 1;
    switch (marker >> 4) {
      case 0x0:
        if (marker == 0x00) return Value();
        if (marker == 0x08) return false;
        if (marker == 0x09) return true;
        break;
      case 0x1:
        return integer(pos, nibble);
      case 0x2: {
        if (nibble == 2) {
          const std::uint32_t bits = static_cast<std::uint32_t>(readBigEndian(span(pos, 4), 4));
          float f;
          std::memcpy(&f, &bits, 4);
          return static_cast<double>(f);
        }
        if (nibble == 3) return real(pos);
        break;
      }
      case 0x3:
        if (nibble == 3) return basis::Date(real(pos));
        break;
      case 0x4: {
        const std::uint64_t n = countAt(pos, nibble);
        const auto* p = span(pos, n);
        return QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
      }
      case 0x5: {
        const std::uint64_t n = countAt(pos, nibble);
        const auto* p = span(pos, n);
        return QString::fromLatin1(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
      }
      case 0x6: {
        const std::uint64_t n = countAt(pos, nibble);
        if (n > std::numeric_limits<std::uint64_t>::max() / 2)
          fail(QStringLiteral("string length out of range"));
        const auto* p = span(pos, n * 2);
        QString s(static_cast<qsizetype>(n), Qt::Uninitialized);
        auto* out = s.data();
        for (std::uint64_t i = 0; i < n; ++i)
          out[i] = QChar(static_cast<char16_t>((p[2 * i] << 8) | p[2 * i + 1]));
        return s;
      }
      case 0x8: {
        const int size = static_cast<int>(nibble) + 1;
        if (size != 1 && size != 2 && size != 4 && size != 8) break;
        const std::uint64_t uid = readBigEndian(span(pos, static_cast<std::uint64_t>(size)), size);
        if (uid > 0xFFFFFFFFu) fail(QStringLiteral("UID %1 out of range").arg(uid));
        Value d;
        d.insert(QLatin1String(kPropertyListUidKey), static_cast<std::uint64_t>(uid));
        return d;
      }
      case 0xA:
      case 0xC: { // arrays; sets read as arrays
        const std::uint64_t n = countAt(pos, nibble);
        if (n > std::numeric_limits<std::uint64_t>::max() / refSize_)
          fail(QStringLiteral("array length out of range"));
        const auto* refs = span(pos, n * refSize_);
        Value::Array a;
        a.reserve(static_cast<qsizetype>(n));
        for (std::uint64_t i = 0; i < n; ++i)
          a.append(object(refAt(refs + i * refSize_), depth + 1));
        return a;
      }
      case 0xD: {
        const std::uint64_t n = countAt(pos, nibble);
        if (n > std::numeric_limits<std::uint64_t>::max() / (2 * refSize_))
          fail(QStringLiteral("dictionary size out of range"));
        const auto* refs = span(pos, n * 2 * refSize_);
        Value::Dictionary d;
        for (std::uint64_t i = 0; i < n; ++i) {
          const Value& key = object(refAt(refs + i * refSize_), depth + 1);
          if (!key.isString())
            fail(QStringLiteral("dictionary key is a %1, not a string")
                     .arg(QLatin1String(Value::typeName(key.type()))));
          d.insert(*key.stringIf(), object(refAt(refs + (n + i) * refSize_), depth + 1));
        }
        return d;
      }
      default:
        break;
    }
    fail(QStringLiteral("unknown object marker 0x%1 at offset %2")
             .arg(marker, 2, 16, QLatin1Char('0'))
             .arg(offset));
  }

  Value integer(std::uint64_t pos, unsigned nibble) {
    if (nibble > 4)
      fail(QStringLiteral("integer of 2^%1 bytes at offset %2").arg(nibble).arg(pos - 1));
    const int size = 1 << nibble;
    const auto* p = span(pos, static_cast<std::uint64_t>(size));
    if (size < 8)
      return static_cast<std::int64_t>(readBigEndian(p, size));           // 1, 2, 4 bytes: unsigned
    if (size == 8) return static_cast<std::int64_t>(readBigEndian(p, 8)); // signed
    // 16 bytes: a signed 128-bit integer; basis holds the int64 and uint64 ranges.
    const std::uint64_t high = readBigEndian(p, 8);
    const std::uint64_t low = readBigEndian(p + 8, 8);
    if (high == 0) {
      if (low > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return low;
      return static_cast<std::int64_t>(low);
    }
    if (high == std::numeric_limits<std::uint64_t>::max() && (low >> 63) == 1)
      return static_cast<std::int64_t>(low);
    fail(QStringLiteral("integer at offset %1 is out of the 64-bit range").arg(pos - 1));
  }

  double real(std::uint64_t pos) {
    const std::uint64_t bits = readBigEndian(span(pos, 8), 8);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }

  const unsigned char* data_;
  std::uint64_t size_;
  int offsetSize_ = 0;
  int refSize_ = 0;
  std::uint64_t count_ = 0;
  std::uint64_t tableOffset_ = 0;
  std::vector<State> state_;
  std::vector<Value> cache_;
};

// ---- writing ----

int bytesFor(std::uint64_t n) {
  return n <= 0xFF ? 1 : n <= 0xFFFF ? 2 : n <= 0xFFFFFFFFu ? 4 : 8;
}

class BinaryWriter {
public:
  QByteArray write(const Value& top) {
    collect(top, 0);
    refSize_ = bytesFor(objects_.size());
    QByteArray out("bplist00");
    std::vector<std::uint64_t> offsets;
    offsets.reserve(objects_.size());
    for (const Node& node : objects_) {
      offsets.push_back(static_cast<std::uint64_t>(out.size()));
      encode(out, node);
    }
    const auto tableOffset = static_cast<std::uint64_t>(out.size());
    const int offsetSize = bytesFor(tableOffset);
    for (std::uint64_t offset : offsets) appendBigEndian(out, offset, offsetSize);
    out.append(6, '\0');
    out.append(static_cast<char>(offsetSize));
    out.append(static_cast<char>(refSize_));
    appendBigEndian(out, objects_.size(), 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
  }

private:
  struct Node {
    const Value* value; // nullptr for a dictionary key (then `key` holds it)
    QString key;
    std::vector<std::uint64_t> refs; // children; a dictionary's keys then its values
  };

  // Objects in depth-first order, the top one first. Equal strings (keys above all)
  // are stored once.
  std::uint64_t collect(const Value& v, int depth) {
    if (depth > kPropertyListMaxDepth)
      fail(QStringLiteral("nesting deeper than %1 levels").arg(kPropertyListMaxDepth));
    if (v.isNull()) fail(QStringLiteral("null cannot be stored in a property list"));
    if (const QString* s = v.stringIf()) return stringObject(*s, &v);
    const std::uint64_t index = objects_.size();
    objects_.push_back(Node{&v, {}, {}});
    if (propertyListUid(v)) return index;
    if (const auto* a = v.arrayIf()) {
      std::vector<std::uint64_t> refs;
      refs.reserve(static_cast<size_t>(a->size()));
      for (const Value& e : *a) refs.push_back(collect(e, depth + 1));
      objects_[index].refs = std::move(refs);
    } else if (const auto* d = v.dictionaryIf()) {
      std::vector<std::uint64_t> refs(static_cast<size_t>(d->size()) * 2);
      size_t i = 0;
      for (auto it = d->constBegin(); it != d->constEnd(); ++it, ++i) {
        refs[i] = stringObject(it.key(), nullptr);
        refs[static_cast<size_t>(d->size()) + i] = collect(it.value(), depth + 1);
      }
      objects_[index].refs = std::move(refs);
    }
    return index;
  }

  std::uint64_t stringObject(const QString& s, const Value* value) {
    const auto found = strings_.constFind(s);
    if (found != strings_.constEnd()) return found.value();
    const std::uint64_t index = objects_.size();
    objects_.push_back(Node{value, value ? QString() : s, {}});
    strings_.insert(s, index);
    return index;
  }

  static void marker(QByteArray& out, unsigned kind, std::uint64_t count) {
    if (count < 0xF) {
      out.append(static_cast<char>((kind << 4) | count));
      return;
    }
    out.append(static_cast<char>((kind << 4) | 0xF));
    const int size = bytesFor(count);
    out.append(static_cast<char>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3)));
    appendBigEndian(out, count, size);
  }

  static void string(QByteArray& out, const QString& s) {
    const bool ascii = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
    marker(out, ascii ? 0x5 : 0x6, static_cast<std::uint64_t>(s.size()));
    for (const QChar c : s) {
      if (!ascii) out.append(static_cast<char>(c.unicode() >> 8));
      out.append(static_cast<char>(c.unicode() & 0xFF));
    }
  }

  void references(QByteArray& out, const std::vector<std::uint64_t>& refs) const {
    for (std::uint64_t r : refs) appendBigEndian(out, r, refSize_);
  }

  void encode(QByteArray& out, const Node& node) const {
    if (!node.value) {
      string(out, node.key);
      return;
    }
    const Value& v = *node.value;
    if (const auto uid = propertyListUid(v)) {
      const int size = bytesFor(*uid);
      out.append(static_cast<char>(0x80 | (size - 1)));
      appendBigEndian(out, *uid, size);
      return;
    }
    switch (v.type()) {
      case Value::Type::Null:
        break; // rejected in collect()
      case Value::Type::Bool:
        out.append(*v.toBool() ? '\x09' : '\x08');
        return;
      case Value::Type::Integer: {
        if (const auto u = v.toUInt64();
            u && *u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
          out.append('\x14');
          appendBigEndian(out, 0, 8);
          appendBigEndian(out, *u, 8);
          return;
        }
        const std::int64_t i = *v.toInt64();
        // Non-negative values take 1, 2, 4 or 8 bytes; negative ones always 8.
        const int size = i < 0 ? 8 : bytesFor(static_cast<std::uint64_t>(i));
        out.append(static_cast<char>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3)));
        appendBigEndian(out, static_cast<std::uint64_t>(i), size);
        return;
      }
      case Value::Type::Real:
      case Value::Type::Date: {
        const double d = v.isDate() ? v.toDate()->secondsSinceReferenceDate() : *v.toDouble();
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        out.append(v.isDate() ? '\x33' : '\x23');
        appendBigEndian(out, bits, 8);
        return;
      }
      case Value::Type::String:
        string(out, *v.stringIf());
        return;
      case Value::Type::Data:
        marker(out, 0x4, static_cast<std::uint64_t>(v.dataIf()->size()));
        out.append(*v.dataIf());
        return;
      case Value::Type::Array:
        marker(out, 0xA, node.refs.size());
        references(out, node.refs);
        return;
      case Value::Type::Dictionary:
        marker(out, 0xD, node.refs.size() / 2);
        references(out, node.refs);
        return;
    }
  }

  std::vector<Node> objects_;
  QHash<QString, std::uint64_t> strings_;
  int refSize_ = 1;
};

} // namespace

Value readBinary(QByteArrayView bytes) {
  return BinaryReader(bytes).read();
}

QByteArray writeBinary(const Value& value) {
  return BinaryWriter().write(value);
}

} // namespace basis::plist
