// libFuzzer target of the address parser, the sanitisers and the name routines: any bytes,
// read as UTF-8 text, must neither crash nor hang them.
#include "Parsella/Parser/Parsella.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto parser =
      std::make_unique<zentact::Parsella>(zentact::NameOrder::firstLast, std::nullopt, false);
  static const auto lastFirst =
      std::make_unique<zentact::Parsella>(zentact::NameOrder::lastFirst, std::nullopt, false);
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  parser->parseAddress(text, std::nullopt);
  parser->sanitize(text);
  parser->parseName(text);
  parser->nameSuffix(text);
  parser->lastFirstContinuation(text);
  parser->joinedLastFirstContinuation(text, text.left(4), text.right(3));
  parser->lineLooksLikeNameContinuation(text);
  parser->isEmailLabelText(text);
  parser->hashLabelledEmailToken(text.size() / 3, text.size() / 2, text);
  parser->hyphenExtendedEmailToken(text.size() / 3, text.size() / 2, text);
  {
    std::optional<zentact::ParsedName> name = parser->parseName(text.left(24));
    std::optional<QString> company = text.mid(8, 12);
    zentact::RangeMap ranges;
    QString remainder = text.mid(10);
    const zentact::LabelMap emails{{QStringLiteral("work"), text.right(20)}};
    parser->splitCompanyFromParticleSurname(text, name, company, emails, {}, ranges);
    parser->completeOneLineParticleName(text, text, remainder, name, company, emails, {}, ranges);
    bool fallback = false;
    parser->parseJobTitle(text, name, company, emails, {}, ranges, fallback);
    parser->jobTitleAndCompany(text, emails, {});
    lastFirst->repairLastFirstName(text, text, remainder, name, company, emails, {}, ranges);
  }
  {
    std::optional<zentact::ParsedName> name;
    zentact::LabelMap emails;
    zentact::RangeMap ranges;
    parser->parseFormattedEmail(text, name, emails, ranges);
    parser->reparseNameEndingInEmailLabel(QStringLiteral("Email"), text.size() / 2, text, name,
                                          ranges);
  }
  {
    std::optional<zentact::ParsedName> name;
    std::optional<QString> company;
    zentact::RangeMap ranges;
    parser->parseNLP(text, name, company, ranges);
  }
  {
    zentact::LinkSet pipeLinks;
    zentact::LabelMap emails, phones;
    zentact::RangeMap ranges;
    const qsizetype newline = text.indexOf(u'\n');
    const QString line = newline < 0 ? text : text.left(newline);
    parser->parsePipeDelimitedContactLine(line, zentact::fullRange(text), text, pipeLinks, emails,
                                          phones, ranges, std::nullopt, text + text);
    std::optional<zentact::ParsedName> name = parser->parseName(line);
    std::optional<QString> company = line;
    parser->reconcilePipeTokensWithLinks(text, name, company, pipeLinks, ranges);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 8); ++i)
      parser->preferredTraditionalAddressStartIndexForDetectedLine(i, lines, lines[i], line,
                                                                   company, emails, phones);
    parser->looksLikeStandaloneLocalityLine(line);
    const basis::TextRange middle{text.size() / 3, text.size() / 3};
    parser->emailFromPipePair(line, text, middle);
    zentact::Parsella::matchStartIsInsideURL(middle.end(), text);
    zentact::Parsella::linkMatchIsInsideEmailToken(middle, text);
    zentact::Parsella::mailtoMatchIsInsideURLPath(middle, text);
    zentact::Parsella::mailtoAddressRange(text, zentact::fullRange(text));
    parser->sanitizeMailtoEmailAddress(text);
    parser->acceptedVisibleEmailEvidence(line, zentact::fullRange(text), text);
    parser->companyCandidateMatchesValueDomain(line, lines);
  }
  {
    std::optional<zentact::ParsedName> name;
    std::optional<QString> company, department;
    std::vector<zentact::ParsedAddress> addresses;
    zentact::LabelMap emails, phones;
    zentact::LinkSet found;
    zentact::RangeMap ranges;
    for (const QString& context : text.split(u'\n'))
      parser->detectDataTypes(context, name, company, department, addresses, emails, phones, found,
                              ranges, text, text);
    QString remaining = text;
    parser->detectKeyValueLines(text, remaining, name, emails, phones, ranges, std::nullopt,
                                std::nullopt);
  }
  try {
    zentact::Parsella whole(zentact::NameOrder::firstLast, std::nullopt, false);
    whole.parseNow(text);
  } catch (const zentact::ParsellaError&) {}
  parser->emailAddressEvidence({}, text);
  parser->emailLocalPartContainsParticleSurname(
      zentact::ParsedName(std::nullopt, std::nullopt, text.left(5), std::nullopt,
                          QStringLiteral("van ") + text.mid(5, 8), std::nullopt),
      {}, text);
  parser->lineLooksLikePersonName(text);
  parser->splitSingleLineJobTitleAndCompany(text, {});
  parser->trailingNameSuffix(parser->parseName(text.left(12)), text);
  parser->sanitizePhoneNumber(text);
  parser->sanitizeEmailAddress(text);
  parser->sanitizedVisibleEmailEvidenceIgnoringURLPath(text);
  parser->looksLikeAddressComponent(text, {text});
  zentact::Parsella::trimmedLinesWithRanges(text);
  zentact::Parsella::registrableDomain(text);
  QString links = text;
  zentact::LinkSet found;
  parser->parseFormattedLinks(links, found);
  return 0;
}
