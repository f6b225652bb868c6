// Generates the phone rules file ("PhoneFormats.dat") from libphonenumber's metadata, at
// build time: phone_rules_generator <output file>.
//
// libphonenumber keeps its knowledge as patterns; the rules file keeps ranges of leading
// digits. The generator probes: for every three-digit start of a national number and
// every length, it builds numbers, asks libphonenumber whether they are valid and how it
// groups them, and writes one rule per length (shortest first) for each run of starts
// that share the same rules. Trunk prefixes come from libphonenumber; the international
// access prefix is read off a number formatted for calling out of the country.

#include "PhoneRulesWriter.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <map>
#include <string>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;
namespace pr = zentact::phonerules;

namespace {

// The countries the file covers, grouped by calling code below.
const char* const kRegions[] = {"US", "CA", "GB", "DE", "FR", "IT", "ES", "NL",
                                "CH", "AT", "AU", "JP", "CN", "IN", "BR"};

constexpr int kMatchLen = 3;
constexpr int kMinLength = 4;
constexpr int kMaxLength = 12;

// Digits replaced by "#": the grouping pattern of a formatted number.
QString patternOf(const std::string& formatted) {
  QString pattern;
  for (char c : formatted) pattern += (c >= '0' && c <= '9') ? QChar(u'#') : QChar::fromLatin1(c);
  return pattern;
}

bool parseNational(const std::string& digits, int countryCode, PhoneNumber& number) {
  number.Clear();
  number.set_country_code(countryCode);
  number.set_national_number(std::stoull(digits));
  std::size_t zeros = 0;
  while (zeros < digits.size() - 1 && digits[zeros] == '0') ++zeros;
  if (zeros > 0) {
    number.set_italian_leading_zero(true);
    number.set_number_of_leading_zeros(static_cast<int>(zeros));
  }
  return true;
}

struct Patterns {
  QString plain, trunk, intl;
  bool operator==(const Patterns&) const = default;
};

// The rules of one start for every valid length, as (maxLen, patterns).
using StartRules = std::vector<std::pair<int, Patterns>>;

StartRules probeStart(const PhoneNumberUtil& util, int countryCode, const std::string& trunkPrefix,
                      int start) {
  StartRules rules;
  char head[8];
  std::snprintf(head, sizeof head, "%03d", start);
  static const char* const fills[] = {"5555555555", "2345678901", "1000000000"};
  for (int length = kMinLength; length <= kMaxLength; ++length) {
    for (const char* fill : fills) {
      const std::string digits =
          std::string(head) + std::string(fill).substr(0, length - kMatchLen);
      PhoneNumber number;
      parseNational(digits, countryCode, number);
      if (!util.IsValidNumber(number)) continue;
      std::string national, international;
      util.Format(number, PhoneNumberUtil::NATIONAL, &national);
      util.Format(number, PhoneNumberUtil::INTERNATIONAL, &international);
      // International form: "+<cc> <grouped national number>".
      const std::string ccText = "+" + std::to_string(countryCode) + " ";
      const std::string groupedIntl =
          international.rfind(ccText, 0) == 0 ? international.substr(ccText.size()) : digits;
      Patterns p;
      if (!trunkPrefix.empty() && national.rfind(trunkPrefix, 0) == 0) {
        p.plain = patternOf(national.substr(trunkPrefix.size()));
        p.trunk = u"n"_qs + patternOf(national.substr(trunkPrefix.size()));
      } else {
        p.plain = patternOf(national);
        p.trunk = trunkPrefix.empty() ? QString() : u"n "_qs + patternOf(groupedIntl);
      }
      p.intl = u"c "_qs + patternOf(groupedIntl);
      rules.emplace_back(length, p);
      break;
    }
  }
  // A rule accepts every length up to its own: of neighbouring lengths grouped alike,
  // the longest serves for all.
  StartRules compact;
  for (size_t i = 0; i < rules.size(); ++i)
    if (i + 1 == rules.size() || !(rules[i].second == rules[i + 1].second))
      compact.push_back(rules[i]);
  return compact;
}

std::string internationalPrefix(const PhoneNumberUtil& util, const std::string& region) {
  // A number of another country, formatted for calling it from `region`: "<prefix> <cc> ...".
  const std::string other = region == "CH" ? "AT" : "CH";
  PhoneNumber example;
  if (!util.GetExampleNumber(other, &example)) return {};
  std::string formatted;
  util.FormatOutOfCountryCallingNumber(example, region, &formatted);
  const std::string marker = " " + std::to_string(example.country_code()) + " ";
  const auto at = formatted.find(marker);
  if (at == std::string::npos || formatted.rfind("+", 0) == 0) return {};
  std::string prefix;
  for (char c : formatted.substr(0, at))
    if (c >= '0' && c <= '9') prefix += c;
  return prefix;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: phone_rules_generator <output file>\n");
    return 2;
  }
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  std::map<int, pr::CallingCode> byCode;
  for (const char* region : kRegions) {
    const int cc = util.GetCountryCodeForRegion(region);
    pr::CallingCode& code = byCode[cc];
    code.code = QString::number(cc);
    code.countries.append(QString::fromLatin1(region).toLower());
    std::string trunk;
    util.GetNddPrefixForRegion(region, true, &trunk);
    if (!trunk.empty() && !code.trunkPrefixes.contains(QString::fromStdString(trunk)))
      code.trunkPrefixes.append(QString::fromStdString(trunk));
    const std::string intl = internationalPrefix(util, region);
    if (!intl.empty() && !code.intlPrefixes.contains(QString::fromStdString(intl)))
      code.intlPrefixes.append(QString::fromStdString(intl));
  }
  for (auto& [cc, code] : byCode) {
    const std::string trunk =
        code.trunkPrefixes.isEmpty() ? std::string() : code.trunkPrefixes.first().toStdString();
    pr::RuleSetSpec set{kMatchLen, {}};
    StartRules previous;
    int runStart = -1;
    const auto flush = [&](int runEnd) {
      if (runStart < 0 || previous.empty()) return;
      // Numbers written with the calling code first, then with the trunk prefix, then plain:
      // a number is matched by the first rule of its kind whose length fits.
      for (const auto& [length, p] : previous) {
        set.rules.push_back({runStart, runEnd, length, 2, p.intl});
        if (!p.trunk.isEmpty()) set.rules.push_back({runStart, runEnd, length, 1, p.trunk});
        // Where numbers are written with their trunk prefix, a plain rule would repeat the
        // trunk rule: without a prefix the trunk rule serves (its "n" writes nothing).
        if (p.trunk != u"n"_qs + p.plain)
          set.rules.push_back({runStart, runEnd, length, 0, p.plain});
      }
    };
    for (int start = 0; start <= 999; ++start) {
      StartRules rules = probeStart(util, cc, trunk, start);
      if (rules != previous || runStart < 0) {
        flush(start - 1);
        previous = std::move(rules);
        runStart = start;
      }
    }
    flush(999);
    code.ruleSets.push_back(std::move(set));
  }
  std::vector<pr::CallingCode> codes;
  for (auto& [cc, code] : byCode) codes.push_back(std::move(code));
  QSaveFile out(QString::fromLocal8Bit(argv[1]));
  const QByteArray bytes = pr::writeRules(codes);
  if (bytes.isEmpty()) {
    std::fprintf(
        stderr,
        "phone_rules_generator: a calling code has too many rules for the file's offsets\n");
    return 1;
  }
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    std::fprintf(stderr, "phone_rules_generator: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
