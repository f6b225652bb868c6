#pragma once
// Writes the phone rules file ("PhoneFormats.dat") that QPPhoneFormat reads: the entry
// table (one entry per country), then one block per calling code with its prefixes,
// rule sets and a pool of format strings. Used by the build-time generator and by tests
// that need small hand-made rule files.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

namespace zentact::phonerules {

struct Rule {
  std::int32_t minVal = 0;
  std::int32_t maxVal = 0;
  int maxLen = 0;
  int flag12 = 0; // bit 0: written with a trunk prefix; bit 1: written with the calling code
  QString format;
};

struct RuleSetSpec {
  int matchLen = 0;
  std::vector<Rule> rules;
};

struct CallingCode {
  QString code;          // digits, at most 3
  QStringList countries; // two-letter codes
  QStringList trunkPrefixes;
  QStringList intlPrefixes;
  std::vector<RuleSetSpec> ruleSets;
};

namespace detail {
inline void put16(QByteArray& out, qsizetype at, int value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}
inline void append16(QByteArray& out, int value) {
  out.append(2, '\0');
  put16(out, out.size() - 2, value);
}
inline void append32(QByteArray& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}
inline void appendField(QByteArray& out, const QString& text) {
  QByteArray field = text.toUtf8().left(3);
  field.append(4 - field.size(), '\0');
  out.append(field);
}
} // namespace detail

// The bytes of the file; empty when a calling code's block is too large for the file's
// 16-bit offsets.
inline QByteArray writeRules(const std::vector<CallingCode>& codes) {
  using namespace detail;
  QByteArray blocks;
  std::vector<std::pair<const CallingCode*, qsizetype>> entries;
  for (const CallingCode& code : codes) {
    const qsizetype a = blocks.size();
    QByteArray block(12, '\0');
    for (const QStringList* list : {&code.trunkPrefixes, &code.intlPrefixes}) {
      for (const QString& prefix : *list) block.append(prefix.toUtf8()).append('\0');
      block.append('\0');
    }
    const qsizetype table = block.size();
    QByteArray pool;
    QByteArray sets;
    std::map<QString, int> poolOffsets; // equal patterns share one string
    for (const RuleSetSpec& set : code.ruleSets) {
      append16(sets, set.matchLen);
      append16(sets, static_cast<int>(set.rules.size()));
      for (const Rule& rule : set.rules) {
        append32(sets, rule.minVal);
        append32(sets, rule.maxVal);
        sets.append('\0'); // byte8
        sets.append(static_cast<char>(rule.maxLen));
        sets.append('\0'); // otherFlag
        sets.append('\0'); // prefixLen
        sets.append(static_cast<char>(rule.flag12));
        sets.append('\0'); // flag13
        auto [it, added] = poolOffsets.try_emplace(rule.format, static_cast<int>(pool.size()));
        if (added) pool.append(rule.format.toUtf8()).append('\0');
        if (it->second > 0xFFFF) return {};
        append16(sets, it->second);
      }
    }
    if (table > 0xFFFF || sets.size() > 0xFFFF) return {};
    put16(block, 0, static_cast<int>(table));
    put16(block, 4, static_cast<int>(sets.size()));
    put16(block, 8, static_cast<int>(code.ruleSets.size()));
    blocks.append(block).append(sets).append(pool);
    for (int i = 0; i < static_cast<int>(code.countries.size()); ++i)
      entries.emplace_back(&code, a);
  }
  QByteArray out;
  append32(out, static_cast<std::int32_t>(entries.size()));
  std::vector<qsizetype> countryIndex(codes.size(), 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    const CallingCode* code = entries[i].first;
    const auto index = static_cast<size_t>(code - codes.data());
    appendField(out, code->code);
    appendField(out, code->countries.at(countryIndex[index]++));
    append32(out, static_cast<std::int32_t>(entries[i].second));
  }
  return out + blocks;
}

} // namespace zentact::phonerules
