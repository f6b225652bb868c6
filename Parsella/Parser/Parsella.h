#pragma once
// Parsella: the parser that turns free text (a pasted e-mail signature, the text of a
// business card) into contact fields. Every detector of the library is an operation of
// this class; an instance carries the name order, the language hint, the debug switch
// and the 19 compiled regular expressions its detectors consult.
//
// Threads: a parser serves one parse at a time (name tagging may store the language it
// chooses in nlLanguage); create one parser per concurrent parse. Its properties are not
// to be replaced while a parse runs. The class-level state is shared by all parsers of
// the process and guarded where it lives: the keyword lists under keywordCacheLock(), the
// match cache under its own reader-writer lock (RegexMatchCache.h). Where both are held,
// the keyword lock is taken first.
//
// Debug lines: with debugLogging() on, operations write one line each to standard output:
// the operation's signature ("sanitize(string:)") followed directly by the message, which
// begins with a blank. The switch is read at each message; with it off nothing is
// written and every result is the same.
//
// Positions are UTF-16 indices of the text they belong to and ranges are basis::TextRange
// values; "characters" are extended grapheme clusters.

#include "Parsella/Parser/DataDetector.h"
#include "Parsella/Parser/NameTagger.h"
#include "Parsella/Pipeline/StringReplacementTracker.h"
#include "Parsella/Result/NameOrder.h"
#include "Parsella/Result/ParsedContact.h"

#include "basis/bundle/Bundle.h"
#include "basis/core/Error.h"
#include "basis/tasks/Task.h"
#include "basis/text/CharacterSet.h"
#include "basis/text/Regex.h"
#include "basis/values/AttributedString.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

class QColor;
namespace basis {
struct DetectedLink;
}
class QFont;

namespace zentact {

// Thrown by a parse whose cleaned input is empty.
class ParsellaError : public basis::Exception {
public:
  enum class Code { invalidTextToParse = 0 };
  explicit ParsellaError(Code code)
      : basis::Exception(QStringLiteral("ParsellaError.invalidTextToParse")), code_(code) {}
  Code code() const { return code_; }

private:
  Code code_;
};

class Parsella {
public:
  using Expression = std::optional<basis::Regex>;
  // Pattern key to pattern text, as the resource "regexp.plist" holds it.
  using PatternDictionary = QMap<QString, QString>;

  // Compiles the 19 expressions (the resource bundle's pattern list for the language,
  // else the built-in patterns) and loads the keyword lists. Cannot fail.
  Parsella(NameOrder nameOrder, std::optional<QString> languageHint, bool debugLogging);
  Parsella(const Parsella&) = delete;
  Parsella& operator=(const Parsella&) = delete;

  // --- configuration ---

  bool debugLogging() const { return debugLogging_.load(std::memory_order_relaxed); }
  void setDebugLogging(bool on) { debugLogging_.store(on, std::memory_order_relaxed); }
  NameOrder nameOrder() const { return nameOrder_; }
  // A language code ("ja", "de"); none lets name tagging detect it.
  const std::optional<QString>& nlLanguage() const { return nlLanguage_; }
  void setNlLanguage(std::optional<QString> language) { nlLanguage_ = std::move(language); }

  using StringReplacementTracker = zentact::StringReplacementTracker;

  // The label of a phone number or e-mail address found without a usable label.
  static QString otherKey() { return QStringLiteral("other"); }

  // --- the expressions (declaration order; the table lives in Parsella+Patterns.cpp) ---

  enum class ExpressionSlot {
    multipleSpaces,
    namePrefix,
    nameSuffix,
    formattedEmail,
    idnValidEmailAddress,
    softPostalCodeMatch,
    companyNameIdentifier,
    keyValuePair,
    formattedContactNumber,
    counter,
    multipleLineBreaks,
    formattedLinkKeyPairs,
    enhancedPhone,
    postalCode,
    streetNumber1,
    streetNumber2,
    combinedAddress,
    pronoun,
    department,
  };
  static constexpr size_t kExpressionCount = 19;

  const Expression& expression(ExpressionSlot slot) const {
    return expressions_[static_cast<size_t>(slot)];
  }
  void setExpression(ExpressionSlot slot, Expression value) {
    expressions_[static_cast<size_t>(slot)] = std::move(value);
  }

  const Expression& multipleSpacesRegexp() const {
    return expression(ExpressionSlot::multipleSpaces);
  }
  const Expression& namePrefixRegexp() const { return expression(ExpressionSlot::namePrefix); }
  const Expression& nameSuffixRegexp() const { return expression(ExpressionSlot::nameSuffix); }
  const Expression& formattedEmailRegexp() const {
    return expression(ExpressionSlot::formattedEmail);
  }
  const Expression& idnValidEmailAddressRegexp() const {
    return expression(ExpressionSlot::idnValidEmailAddress);
  }
  const Expression& softPostalCodeMatchRegexp() const {
    return expression(ExpressionSlot::softPostalCodeMatch);
  }
  const Expression& companyNameIdentifierRegexp() const {
    return expression(ExpressionSlot::companyNameIdentifier);
  }
  const Expression& keyValuePairRegexp() const { return expression(ExpressionSlot::keyValuePair); }
  const Expression& formattedContactNumberRegexp() const {
    return expression(ExpressionSlot::formattedContactNumber);
  }
  const Expression& counterRegexp() const { return expression(ExpressionSlot::counter); }
  const Expression& multipleLineBreaksRegexp() const {
    return expression(ExpressionSlot::multipleLineBreaks);
  }
  const Expression& formattedLinkKeyPairs() const {
    return expression(ExpressionSlot::formattedLinkKeyPairs);
  }
  const Expression& enhancedPhoneRegex() const { return expression(ExpressionSlot::enhancedPhone); }
  const Expression& postalCodeRegex() const { return expression(ExpressionSlot::postalCode); }
  const Expression& streetNumberRegex1() const { return expression(ExpressionSlot::streetNumber1); }
  const Expression& streetNumberRegex2() const { return expression(ExpressionSlot::streetNumber2); }
  const Expression& combinedAddressRegex() const {
    return expression(ExpressionSlot::combinedAddress);
  }
  const Expression& pronounRegex() const { return expression(ExpressionSlot::pronoun); }
  const Expression& departmentRegex() const { return expression(ExpressionSlot::department); }

  void setMultipleSpacesRegexp(Expression e) {
    setExpression(ExpressionSlot::multipleSpaces, std::move(e));
  }
  void setNamePrefixRegexp(Expression e) {
    setExpression(ExpressionSlot::namePrefix, std::move(e));
  }
  void setNameSuffixRegexp(Expression e) {
    setExpression(ExpressionSlot::nameSuffix, std::move(e));
  }
  void setFormattedEmailRegexp(Expression e) {
    setExpression(ExpressionSlot::formattedEmail, std::move(e));
  }
  void setIdnValidEmailAddressRegexp(Expression e) {
    setExpression(ExpressionSlot::idnValidEmailAddress, std::move(e));
  }
  void setSoftPostalCodeMatchRegexp(Expression e) {
    setExpression(ExpressionSlot::softPostalCodeMatch, std::move(e));
  }
  void setCompanyNameIdentifierRegexp(Expression e) {
    setExpression(ExpressionSlot::companyNameIdentifier, std::move(e));
  }
  void setKeyValuePairRegexp(Expression e) {
    setExpression(ExpressionSlot::keyValuePair, std::move(e));
  }
  void setFormattedContactNumberRegexp(Expression e) {
    setExpression(ExpressionSlot::formattedContactNumber, std::move(e));
  }
  void setCounterRegexp(Expression e) { setExpression(ExpressionSlot::counter, std::move(e)); }
  void setMultipleLineBreaksRegexp(Expression e) {
    setExpression(ExpressionSlot::multipleLineBreaks, std::move(e));
  }
  void setFormattedLinkKeyPairs(Expression e) {
    setExpression(ExpressionSlot::formattedLinkKeyPairs, std::move(e));
  }
  void setEnhancedPhoneRegex(Expression e) {
    setExpression(ExpressionSlot::enhancedPhone, std::move(e));
  }
  void setPostalCodeRegex(Expression e) { setExpression(ExpressionSlot::postalCode, std::move(e)); }
  void setStreetNumberRegex1(Expression e) {
    setExpression(ExpressionSlot::streetNumber1, std::move(e));
  }
  void setStreetNumberRegex2(Expression e) {
    setExpression(ExpressionSlot::streetNumber2, std::move(e));
  }
  void setCombinedAddressRegex(Expression e) {
    setExpression(ExpressionSlot::combinedAddress, std::move(e));
  }
  void setPronounRegex(Expression e) { setExpression(ExpressionSlot::pronoun, std::move(e)); }
  void setDepartmentRegex(Expression e) { setExpression(ExpressionSlot::department, std::move(e)); }

  // --- pattern tables and keyword resources ---

  // Fills the 19 expressions once per parser (nothing when namePrefixRegexp() is set):
  // keyword lists first, then each expression from the language's pattern list, falling
  // back to the built-in pattern when the key is absent or its pattern does not compile.
  void initializeRegexPatterns(const std::optional<QString>& languageHint);
  // The same with the pattern list and keyword files of another bundle.
  void initializeRegexPatterns(const std::optional<QString>& languageHint,
                               const basis::Bundle& bundle);
  // The language's "regexp.plist" (the hint, else the user's first preferred language,
  // else "en"), else the base one. Throws basis::ErrorException (NSCocoaErrorDomain, 260)
  // when there is neither, and the reading and decoding errors of loadRegexPatterns().
  PatternDictionary loadLocalizedRegexPatterns(const std::optional<QString>& languageHint) const;
  PatternDictionary loadLocalizedRegexPatterns(const std::optional<QString>& languageHint,
                                               const basis::Bundle& bundle) const;
  // Reads a property list whose root maps strings to strings; throws on any other shape.
  PatternDictionary loadRegexPatterns(const QString& filePath) const;
  // The built-in pattern of a slot and its compile options.
  static QString builtInPattern(ExpressionSlot slot);

  // The library's resource bundle "Parsella_Parsella.bundle", found once per process in
  // the main bundle's resources, beside the library, or in the main bundle's folder. The
  // process stops with "unable to find bundle named Parsella_Parsella" when there is
  // none (an installation fault).
  static const basis::Bundle& resourceBundle();

  // The one lock over the keyword lists below; not recursive.
  static std::mutex& keywordCacheLock();
  // Accessors of the shared lists; each takes the keyword lock for its read or write.
  static QSet<QString> countryNames();
  static void setCountryNames(QSet<QString> names);
  static QSet<QString> streetIndicators();
  static void setStreetIndicators(QSet<QString> words);
  static std::optional<QStringList> cachedJobTitles();
  static void setCachedJobTitles(std::optional<QStringList> titles);
  static std::optional<QSet<QString>> cachedJobTitleSet();
  static void setCachedJobTitleSet(std::optional<QSet<QString>> titles);

  // The list, loaded first (for the language) when it is empty or absent.
  static QSet<QString> countryNamesSnapshot(const std::optional<QString>& language);
  static QSet<QString> streetIndicatorsSnapshot(const std::optional<QString>& language);
  static std::optional<QSet<QString>> jobTitleSetSnapshot();
  // Loads the keyword lists that are still empty; compiles nothing.
  static void prewarmCaches(const std::optional<QString>& language);
  // Forgets the keyword lists and empties the shared match cache.
  static void flushCaches();
  // Takes the keyword lock itself: never call it while holding that lock.
  static void loadKeywordResources(const std::optional<QString>& language = std::nullopt);
  static void loadKeywordResources(const std::optional<QString>& language,
                                   const basis::Bundle& bundle);
  // "<name>.txt" of "<language>.lproj" (not for "en"), merged with or replaced by the
  // one of "en.lproj" (see Parsella+Keywords.cpp).
  static QSet<QString> loadWordList(const QString& name, const std::optional<QString>& language,
                                    bool mergingEnglish, const basis::Bundle& bundle);

  // --- regular-expression access and range mapping ---

  // The first match / all matches of the expression over `range` of the text, answered
  // from the shared match cache when the same search ran before. None or empty without
  // searching for an absent expression or an empty pattern. The range must lie inside
  // the text.
  std::optional<basis::RegexMatch> cachedFirstMatch(const Expression& regex, const QString& text,
                                                    basis::TextRange range) const;
  std::vector<basis::RegexMatch> cachedMatches(const Expression& regex, const QString& text,
                                               basis::TextRange range) const;
  // The same without the cache.
  qsizetype safeNumberOfMatches(const Expression& regex, const QString& text,
                                basis::TextRange range) const;
  std::optional<basis::RegexMatch> safeFirstMatch(const Expression& regex, const QString& text,
                                                  basis::TextRange range) const;
  QString safeStringByReplacingMatches(const Expression& regex, const QString& text,
                                       basis::TextRange range,
                                       const QString& replacementTemplate) const;
  // The group's range; not found for an index beyond the match's groups.
  static basis::TextRange safeRegexGroupRange(const basis::RegexMatch& match, qsizetype group);
  // The group's text in the text the match was found in; none when the group is beyond the
  // match's groups or did not take part.
  static std::optional<QString> safeRegexGroupString(const basis::RegexMatch& match,
                                                     qsizetype group, QStringView text);
  // Records under `type` where a found value lies, mapped to the text positions must
  // finally refer to (originalText when given); replaces an earlier range of the type.
  void addRange(RangeMap& ranges, const ParsedRangeType& type, const QString& matchedText,
                const std::optional<basis::RegexMatch>& match, const std::optional<QString>& text,
                const std::optional<QString>& baseText,
                const std::optional<QString>& originalText) const;

  // --- text sanitising ---

  // Decoration of pasted text removed line by line (dashes, tabs and runs of spaces,
  // separator lines, leading bullets, emphasis markers, a leading sign-off phrase); the
  // number of lines is kept, the whole trimmed. Texts of up to 100 characters take a
  // character pass, longer ones a regular-expression pass with the same result.
  QString sanitize(const QString& string) const;
  static QString collapseSpacingAndDashes(const QString& text);
  static QString sanitizeLines(const QString& text);
  static QString sanitizeLine(const QString& line);
  static QString strippingEmphasisMarkers(const QString& text);
  // The text after a leading sign-off phrase ("Kind regards, Ann" -> "Ann"); none when
  // the line does not begin with one or holds nothing else.
  static std::optional<QString> textAfterClosingPhrase(const QString& line);

  // --- word splitting and token lists ---

  static QStringList splitIntoWords(QStringView text);
  // Also splits at "," and ";".
  static QStringList splitIntoWordsAtCommas(QStringView text);
  static QStringList nonEmptyStrings(const QStringList& strings);
  static QStringList trimmedStrings(const QStringList& strings, const basis::CharacterSet& set);
  QStringList sanitizedStrings(const QStringList& strings) const;
  // False for the empty text and for punctuation only.
  static bool containsNonPunctuation(QStringView text);
  // The 21 contact label words ("tel", "email", "web" ...), as signature tokens.
  static const QSet<QString>& contactLabelWords();
  // Whether a token is contact data or a contact label word ("Tel.", "E-Mail").
  bool containsContactLabelToken(const QStringList& tokens) const;
  // A phone number, e-mail or web address, or a bare domain.
  bool looksLikeInlineContactData(const QString& token) const;

  // --- value sanitisers, labels and key-value lines ---

  // "+" when the trimmed text begins with one, then every number character.
  QString sanitizePhoneNumber(const QString& phone) const;
  // Without a leading "mailto:", from the first letter or number, without one trailing
  // punctuation character, lower-cased. Does not check that the result is an address.
  QString sanitizeEmailAddress(const QString& email) const;
  static QString normalizeURLForComparison(const basis::Url& url);
  // None when the keys are empty or lack the base; otherwise base-2 ... base-99, then
  // base-100 unchecked.
  std::optional<QString> nextKey(const QString& base, const QStringList& existing) const;
  // The label (group 1) and value (group 2, else 3) of a key-value match; what did not
  // take part leaves the argument as it was.
  void parseKeyValuePair(const QString& text, const basis::RegexMatch& match,
                         std::optional<QString>& key, std::optional<QString>& value) const;

  // --- visible e-mail evidence and URL path payloads ---

  // The cleaned address the text shows as an e-mail address, or none.
  std::optional<QString> sanitizedVisibleEmailEvidenceIgnoringURLPath(const QString& text) const;
  // The same, but none for a token that is the tail of a web address.
  std::optional<QString> sanitizedVisibleEmailEvidence(const QString& text) const;
  // Whether the text reaches an "@" (written or percent-encoded) before any letter or digit.
  static bool visibleEmailEvidenceStartsWithBoundary(const QString& text);
  static bool emailDomainLabelsAreValid(const QString& domain);
  static bool emailLocalPartHasNoURLQuery(const QString& localPart);
  // The token around the range (delimited by white space and <>;,|:"'()[]{}); none for a
  // range outside the text.
  static std::optional<QString> delimitedToken(basis::TextRange range, QStringView text);
  static basis::TextRange delimitedTokenRange(basis::TextRange range, QStringView text);
  bool rangeLiesInVisibleEmailEvidence(basis::TextRange range, QStringView text) const;
  static bool tokenIsBracketedAfterWord(qsizetype position, QStringView text);
  static bool visibleEmailEvidenceTokenIsURLPathPayload(const QString& token);
  static bool urlPathEmailTokenFollowsEmailLabel(const QString& token, qsizetype start,
                                                 QStringView text);
  static bool urlPathEmailTokenHostMatchesPrecedingName(const QString& token, qsizetype start,
                                                        QStringView text);
  static bool joinedLabelsStartWithSurnameParticle(const QString& joined);

  // --- address word lists and line lookups ---

  // Keys of a data detector's address components.
  static QString streetKey() { return QStringLiteral("Street"); }
  static QString cityKey() { return QStringLiteral("City"); }
  static QString stateKey() { return QStringLiteral("State"); }
  static QString zipKey() { return QStringLiteral("ZIP"); }
  static QString countryKey() { return QStringLiteral("Country"); }
  using AddressComponents = QMap<QString, QString>;

  // The 50 states and "DC".
  static const QStringList& usStateCodes();
  static bool isValidCountry(const QString& text);
  static bool containsStreetIndicator(const QString& text);
  struct CityStateZIP {
    QString city;
    QString state;
    std::optional<QString> zip;
  };
  static std::optional<CityStateZIP> usCityStateZIP(const QString& line);
  // Sets the target from the dictionary when it holds the key (an empty value too).
  void lookupAndAssign(const QString& key, std::optional<QString>& target,
                       const AddressComponents& dictionary) const;

  // --- address line classification ---

  static QStringList normalizedAddressTokens(const QString& text);
  static bool looksLikeStreetStructuredAddressLine(const QString& line, const QStringList& tokens);
  static bool hasInlinePostalAddressContext(const QString& line, const QStringList& tokens);
  bool looksLikeAddressComponent(const QString& line, const QStringList& adjacentLines) const;
  bool looksLikeAdjacentAddressContextLine(const QString& line) const;
  bool looksLikeSingleWordLocalityLine(const QString& line) const;
  static bool looksLikeTrailingNumberStreetLine(const QString& line, const QStringList& tokens,
                                                bool hasAdjacentAddressContext);

  // --- address blocks around a detected line ---

  // A town or region on its own line: one to four words, no digits, no contact data,
  // country, job title, company form or full person name.
  bool looksLikeStandaloneLocalityLine(const QString& line) const;
  // The first line of the address block holding the detected line: the line above when
  // it is an address line, two lines above from a country line when the line above is a
  // locality line; the index itself otherwise. The index must not exceed lines.size().
  qsizetype preferredTraditionalAddressStartIndexForDetectedLine(
      qsizetype index, const QStringList& lines, const QString& currentLine,
      const std::optional<QString>& nameLine, const std::optional<QString>& companyName,
      const LabelMap& emailAddresses, const LabelMap& phoneNumbers) const;
  // False for a line holding a found e-mail address or phone number, or equal to the name
  // line or the company.
  static bool isAddressStartCandidate(const QString& line, const std::optional<QString>& nameLine,
                                      const std::optional<QString>& companyName,
                                      const LabelMap& emailAddresses, const LabelMap& phoneNumbers);

  // --- highlighted preview ---

  // The text with every recognised stretch drawn in a heavier weight of the font in the
  // colour as given (phone numbers and e-mail addresses underlined, links carrying their
  // URL), the rest in the font at half the colour's opacity. Fonts and colours in their
  // stored forms; needs the application's QGuiApplication. Where stretches overlap, the
  // one that starts earlier wins.
  static basis::AttributedString attributedString(const QString& text, const RangeMap& ranges,
                                                  const QFont& baseFont, const QColor& baseColor);

  // --- field detection helpers ---

  // The cleaned address of a "mailto:" value (or of a bare address), without query and
  // fragment; none when the local part is empty.
  std::optional<QString> sanitizeMailtoEmailAddress(const QString& value) const;
  // The visible address of a candidate; a URL-path payload only when it stands alone at
  // its place in the range of the text.
  std::optional<QString> acceptedVisibleEmailEvidence(const QString& candidate,
                                                      basis::TextRange range,
                                                      const QString& text) const;
  // Whether a token begins with "http://", "https://" or "www." (any case).
  static bool anyTokenLooksLikeWebAddress(const QStringList& tokens);
  // The first line with a legal-form word of a company.
  std::optional<QString> firstCompanyIdentifierLine(const QStringList& lines) const;
  // Whether the candidate reads as an organisation spelling the domain stem of a value.
  bool companyCandidateMatchesValueDomain(const QString& candidate,
                                          const QStringList& values) const;
  // The leading letters, numbers, "_" and "." of a social handle.
  static QStringView handlePrefix(QStringView text);
  static qsizetype atSignCount(QStringView text);
  // Each line with spaces and tabs trimmed (line breaks stay).
  static QStringList trimmedLines(const QStringList& lines);

  // --- match context tests ---

  // A link match that is the domain of an e-mail address in its token.
  static bool linkMatchIsInsideEmailToken(basis::TextRange range, QStringView text);
  // A position in the query, fragment or path of a written URL.
  static bool matchStartIsInsideURL(qsizetype position, QStringView text);
  static bool mailtoMatchIsInsideURLPath(basis::TextRange range, QStringView text);
  // The token around the range, bounded by white space and <>;,|()[]{}"'.
  static std::optional<QString> token(basis::TextRange around, QStringView text);
  // The address part after "mailto:" within the range, up to "?" or "#".
  static std::optional<basis::TextRange> mailtoAddressRange(QStringView text,
                                                            basis::TextRange within);
  // Whether the range is followed by "|" and a website.
  bool isFollowedByPipeWebsite(basis::TextRange range, QStringView text) const;
  // The address of a "word|address" candidate: the part after the pipe when the word is
  // a surname tail glued to it or a company before a pipe website; else the candidate.
  QString emailFromPipePair(const QString& candidate, const QString& text,
                            basis::TextRange matchRange) const;

  // --- link and token e-mail passes ---

  // Websites of a single-line text: pipe tokens after the last ">", then every http(s)
  // link the link detector finds, each as a "Website" link with its range.
  void detectLinks(const QString& text, LinkSet& links, RangeMap& ranges,
                   const std::optional<QString>& baseText,
                   const std::optional<QString>& originalText) const;
  void recordDetectedLink(const basis::DetectedLink& detected, const QString& text, LinkSet& links,
                          RangeMap& ranges, const std::optional<QString>& baseText,
                          const std::optional<QString>& originalText) const;
  // The range under the link's key, moved into the original text (dropped when it cannot
  // be placed there).
  static void recordLinkRange(const basis::Url& url, basis::TextRange range, const QString& matched,
                              const QString& text, const std::optional<QString>& baseText,
                              const std::optional<QString>& originalText, RangeMap& ranges);
  // E-mail addresses written in the tokens after the last ">", each new one under the
  // next free "other" label with the range of its visible text.
  void detectTokenEmailAddresses(const QString& text, LabelMap& emailAddresses, RangeMap& ranges,
                                 const std::optional<QString>& baseText,
                                 const std::optional<QString>& originalText) const;
  // The cleaned text before the last "<" before the position; none when empty or absent.
  std::optional<QString> displayNameBeforeAngleBracket(qsizetype position,
                                                       const QString& text) const;
  // "first.last/org@domain" whose dotted labels spell the display name.
  static bool slashLocalPartMatchesDisplayName(const QString& address, const QString& displayName);
  // The range ended at a "|" or ":" after the "@" behind which a host or URL follows.
  static basis::TextRange cutGluedEmailSuffix(basis::TextRange range, const QString& text);

  // --- the parse ---

  // The contact a pasted text describes: the text is cleaned, an address-book hint
  // ("/Work" as its first or last word) taken off, and its contexts (lines, or blocks
  // at blank lines) read in turn into one set of results, which the final assembly
  // reconciles. Throws ParsellaError (invalidTextToParse) for a text that is empty once
  // cleaned, and what name tagging or the data detector throw. The parser must outlive
  // the task, and serves one parse at a time.
  basis::Task<ParsedContact> parse(QString text);
  // The same, synchronously on the calling thread.
  ParsedContact parseNow(const QString& text);
  // A context's units: its lines when it holds a phone number, a "label: value" pair or
  // an e-mail address, else the context whole.
  QStringList processingUnits(const QString& context) const;
  std::vector<QStringList> processingUnits(const QStringList& contexts) const;
  // A context cleaned to one line (line breaks become ", ").
  QString cleanContext(const QString& context) const;
  // Prefix, first, middle and last name joined with blanks; none without a name.
  static std::optional<QString> plainNameText(const std::optional<ParsedName>& name);
  static std::vector<ParsedAddress> deduplicatedAddresses(
      const std::vector<ParsedAddress>& addresses);

  // --- company repairs after the job-title parser ---

  // A company that still carries the job title is split into the two.
  void splitJobTitleFromCompanyName(std::optional<ParsedName>& name,
                                    std::optional<QString>& companyName,
                                    const LabelMap& emailAddresses,
                                    const std::vector<ParsedLink>& links, const QString& text,
                                    RangeMap& ranges) const;
  // Without a company: the leading segment of a pipe line of legal boilerplate among the
  // first six lines.
  void fillCompanyFromLegalPipeLine(const QString& text, const std::optional<ParsedName>& name,
                                    std::optional<QString>& companyName, RangeMap& ranges) const;
  // A company that reads as a job title becomes the job title of a name without one.
  void moveTitleLikeCompanyToJobTitle(std::optional<ParsedName>& name,
                                      std::optional<QString>& companyName, RangeMap& ranges) const;
  // The leading segment of a pipe line that spells a longer form of a "|" company.
  std::optional<std::pair<QString, basis::TextRange>> companyFromPipeLine(
      const QString& company, const QString& text) const;
  // Restores a leading symbol, resolves a "|" company, cuts boilerplate and drops a
  // company that is a greeting.
  void cleanCompanyName(const QString& text, std::optional<QString>& companyName,
                        RangeMap& ranges) const;
  // A line among the first six that writes the company with a leading "#&.*" replaces it.
  void restoreSymbolPrefixedCompanyLine(const QString& text, std::optional<QString>& companyName,
                                        RangeMap& ranges) const;

  // --- company from the e-mail domain ---

  // The company from the domain e-mail addresses and links share, when the company found
  // so far gives way (or there is none and the flag or the layout allows it).
  void applyEmailDomainCompany(std::optional<QString>& companyName,
                               const std::optional<ParsedName>& name, const QString& text,
                               const std::vector<ParsedAddress>& addresses,
                               const LabelMap& emailAddresses, const std::vector<ParsedLink>& links,
                               bool allowDomainFallbackWithoutExistingCompany,
                               RangeMap& ranges) const;
  // The best fragment of a line that spells the domain's stem, with its range.
  std::optional<std::pair<QString, basis::TextRange>> companyLineMatchingEmailDomain(
      const QString& domain, const QString& text, const std::optional<ParsedName>& name) const;
  bool companyNameIsAddressPart(const QString& company,
                                const std::vector<ParsedAddress>& addresses) const;
  // The whole text is "label <link>" with a valid link.
  bool companyNameIsLabelledLink(const QString& company) const;
  bool jobTitleIsNotFollowedByAddress(const QString& text,
                                      const std::optional<ParsedName>& name) const;
  bool lineLooksLikePostalAddressPart(const QString& line) const;

  // --- name repairs after the contexts ---

  // A "|" line led by the contact's name and naming nobody else in its other parts.
  bool pipeLineStartsWithContactName(const QString& line, const ParsedName& name) const;
  // The parts of a line that may be the contact's name, each with its range in the text.
  std::vector<std::pair<QString, basis::TextRange>> nameCandidates(const QString& line,
                                                                   basis::TextRange lineRange,
                                                                   const QString& text) const;
  // A legal-form word, or at most three words one of which is the stem of a domain that
  // an e-mail address and a link share.
  bool lineHasCompanyEvidence(const QString& line, const LabelMap& emailAddresses,
                              const std::vector<ParsedLink>& links) const;
  bool lineRepeatsNameWithSameSurname(const QString& line, const ParsedName& name) const;
  bool lineNamesAnotherPerson(const QString& line, const ParsedName& name) const;
  bool greetingLineMentionsName(const QString& line, const ParsedName& name) const;
  // The line that may hold the job title or company of the name on the line at the index.
  std::optional<qsizetype> indexOfLineAboveName(qsizetype index, const ParsedName& name,
                                                const QStringList& lines) const;
  bool lineLooksLikeStandaloneJobTitle(const QString& line, const LabelMap& emailAddresses,
                                       const std::vector<ParsedLink>& links) const;
  // Moves the name to the line whose full name the e-mail local parts evidence better;
  // true when it did.
  bool reselectNameByEmailLocalParts(const QString& text, std::optional<ParsedName>& name,
                                     std::optional<QString>& companyName,
                                     const LabelMap& emailAddresses,
                                     const std::vector<ParsedLink>& links, RangeMap& ranges) const;
  // Moves a name found on a greeting, "|", address or title line to the nearest line
  // that parses to a full name.
  void relocateNameFromUnsuitableLine(const QString& text, std::optional<ParsedName>& name,
                                      RangeMap& ranges) const;
  // Takes name, job title and company from a "name | title | company" line among the
  // first four lines.
  void applyPipeSignatureNameLine(const QString& text, std::optional<ParsedName>& name,
                                  std::optional<QString>& companyName,
                                  const LabelMap& emailAddresses,
                                  const std::vector<ParsedLink>& links, RangeMap& ranges) const;

  // --- job title and company from the line structure ---

  // With a name found on the first line (below greetings only) and no job title yet: the
  // line after the name as the job title (and the company its structure gives), then the
  // line after that as the company by proximity.
  void inferJobTitleFromStructure(std::optional<ParsedName>& name,
                                  std::optional<QString>& companyName,
                                  const LabelMap& emailAddresses, const LinkSet& links,
                                  RangeMap& ranges, const QString& originalText) const;
  // Records the line's first occurrence under a fresh "temp://jobtitle-" link key.
  void claimJobTitleRange(const QString& line, const QString& originalText, RangeMap& ranges) const;
  // The second of the lines after the name becomes the company unless a signal marks it
  // as contact data, a number, a department, a country, an address or the person.
  void overrideCompanyByProximity(const QStringList& lines, const std::optional<ParsedName>& name,
                                  std::optional<QString>& companyName,
                                  const LabelMap& emailAddresses, RangeMap& ranges,
                                  const QString& originalText) const;
  // True for no lines.
  bool allLinesAreGreetings(const QStringList& lines) const;
  bool componentsContainContactData(const QStringList& components) const;
  // Some component after the first is legal metadata (false for fewer than two).
  static bool laterComponentsContainLegalMetadata(const QStringList& components);
  // Not empty, "state" or "city", free of "≤•©", and not the person's own name.
  static bool companyCandidateIsValid(const QString& company,
                                      const std::optional<ParsedName>& name);
  // None without a company; else whether the company is the second line and the
  // candidate differs from it (as signature tokens).
  static std::optional<bool> proximityRuleSelectsCandidate(const std::optional<QString>& company,
                                                           const QString& secondLine,
                                                           const QString& candidate);

  // --- address assembly over the whole text ---

  // "〒", "都", "市", "区": a line holding one is an address line.
  static const QStringList& japaneseAddressMarkers();
  // Runs once after the contexts: an address holding the job title or a found phone
  // number is rebuilt from the unclaimed text (replacing the list), a card with a job
  // title and phones but no address gets one from it, and a missing or incomplete single
  // address is looked for as a block of address lines.
  void assembleAddresses(const std::optional<ParsedName>& name,
                         const std::optional<QString>& companyName,
                         std::vector<ParsedAddress>& addresses, const LabelMap& emailAddresses,
                         const LabelMap& phoneNumbers, const LinkSet& links, RangeMap& ranges,
                         const QString& originalText) const;
  // The single-line address holds the job title or the digit run of a phone number.
  static bool addressLooksContaminated(const ParsedAddress& address,
                                       const std::optional<ParsedName>& name,
                                       const LabelMap& phoneNumbers);
  // The first address lacks its street or every locality part.
  static bool firstAddressIsIncomplete(const std::vector<ParsedAddress>& addresses);
  // An adjacent line is a country or an address line next to the line.
  bool localitySupportedByAdjacentLines(const QStringList& adjacentLines,
                                        const QString& line) const;
  // The lines from the first to the last address line (the first moved up over lines that
  // continue the address), joined with "\n".
  std::optional<QString> findTraditionalAddressBlock(const QString& originalText,
                                                     const std::optional<ParsedName>& name,
                                                     const std::optional<QString>& companyName,
                                                     const LabelMap& emailAddresses,
                                                     const LabelMap& phoneNumbers) const;
  // Parses the unclaimed lines that pass the address filters as one address; it replaces
  // the address list when `contaminated`, else it is added.
  void applyLeftoversStrategy(bool contaminated, const std::optional<QString>& companyName,
                              std::vector<ParsedAddress>& addresses, const LabelMap& phoneNumbers,
                              const LinkSet& links, RangeMap& ranges,
                              const QString& originalText) const;
  static std::vector<basis::TextRange> rangesSortedByStart(std::vector<basis::TextRange> ranges);
  // The values of the map in ascending order, overlapping or touching ones merged.
  static std::vector<basis::TextRange> mergedClaimedRanges(const RangeMap& ranges);
  // The lines of the text outside the ascending, disjoint claimed ranges.
  static QStringList unclaimedLines(const QString& originalText,
                                    const std::vector<basis::TextRange>& claimedRanges);
  static const QStringList& addressFieldLabels();
  static const QStringList& taglineWords();
  static const QStringList& businessTerms();
  // False for field labels, phone numbers and their fragments, links, the company,
  // placeholders, taglines and bare business terms.
  bool addressComponentPassesFilters(const QString& component, const LabelMap& phoneNumbers,
                                     const LinkSet& links,
                                     const std::optional<QString>& companyName) const;
  // Trimmed, filtered, and trimmed of "," and "."; empty pieces dropped.
  QStringList filteredAddressComponents(const QStringList& components, const LabelMap& phoneNumbers,
                                        const LinkSet& links,
                                        const std::optional<QString>& companyName) const;

  // --- field detection ---

  // Reads one context (`text`) and adds the name, company, department, addresses, e-mail
  // addresses, phone numbers and links it finds to the running results, with the range
  // of each in the source text (originalText when given; baseText is the block the
  // context came from). Stages run in a fixed order, each on what the earlier ones left.
  // Throws what the data detector or name tagging throws; values found before stay.
  void detectDataTypes(const QString& text, std::optional<ParsedName>& name,
                       std::optional<QString>& companyName, std::optional<QString>& department,
                       std::vector<ParsedAddress>& addresses, LabelMap& emailAddresses,
                       LabelMap& phoneNumbers, LinkSet& links, RangeMap& ranges,
                       const std::optional<QString>& baseText,
                       const std::optional<QString>& originalText);
  // How complete a name is (0 to 1); 0.5 and above is a confident name.
  static double nameConfidence(const ParsedName& name);
  // The name with the job title (capitalisation fixed); unchanged when it already has it.
  static ParsedName nameWithPipeJobTitle(const std::optional<QString>& jobTitle,
                                         const ParsedName& name);
  // The company a titled name's remainder gives: the text itself when it is one word,
  // else without leading words of the person.
  QString companyFromRemainingText(const QString& remaining, const std::optional<ParsedName>& name,
                                   const LabelMap& emailAddresses) const;
  // The range of the working text moved into the original text: as the text at the
  // range, else as the value, else the range itself.
  static std::optional<basis::TextRange> sourceRange(const QString& working, basis::TextRange range,
                                                     const QString& value,
                                                     const std::optional<QString>& baseText,
                                                     const std::optional<QString>& originalText);

  // --- key-value lines ---

  // Takes the phone numbers and e-mail addresses of "label: value" matches in the
  // remaining text (which still equals the working text) under their labels, and cuts
  // what it consumed out of the remaining text (trimmed afterwards).
  void detectKeyValueLines(const QString& working, QString& remaining,
                           std::optional<ParsedName>& name, LabelMap& emailAddresses,
                           LabelMap& phoneNumbers, RangeMap& ranges,
                           const std::optional<QString>& baseText,
                           const std::optional<QString>& originalText) const;

  // --- data-detector pass ---

  // Offers the lines holding "|" to parsePipeDelimitedContactLine(), then merges every
  // address, phone number and link the data detector finds in `in` into the results,
  // with their ranges; returns the text to parse (`in` when absent) without what was
  // consumed. Throws what making the detector throws.
  QString dataDetectFoundationTypes(const QString& in, const std::optional<QString>& toParse,
                                    const std::optional<ParsedName>& name,
                                    const std::optional<QString>& companyName,
                                    std::vector<ParsedAddress>& addresses, LabelMap& emailAddresses,
                                    LabelMap& phoneNumbers, LinkSet& links, RangeMap& ranges,
                                    const std::optional<QString>& baseText,
                                    const std::optional<QString>& originalText) const;
  // The system detector unless another factory was set.
  const DataDetectorFactory& dataDetectorFactory() const;
  void setDataDetectorFactory(DataDetectorFactory factory) {
    dataDetectorFactory_ = std::move(factory);
  }
  // Same URL after normalisation, or same host, path, query and fragment.
  static bool linkMatchesURL(const basis::Url& existing, const basis::Url& url);
  // Whether a key-value match may label an e-mail address found inside a link.
  bool keyValueMatchCanLabelLinkEmail(const QString& key, const QString& value,
                                      const basis::RegexMatch& match, const QString& text) const;
  // The cleaned address of a link text: the part after "|" when that is an address.
  QString emailCandidate(const QString& linkText) const;

  // --- pipe-separated contact lines ---

  static const QSet<QString>& websiteLabelWords();
  // The 32 label words of pipe-separated contact lines ("email", "mobile", "sales" ...).
  static const QSet<QString>& pipeContactLabelWords();
  // The component trimmed and without a website label ("Web: x" -> "x").
  static QString pipeWebsiteCandidate(const QString& component);
  // The component as an https URL with a host of two or more labels; none otherwise.
  static std::optional<basis::Url> pipeDelimitedWebsiteURL(const QString& component);
  bool pipeComponentLooksLikePhoneNumber(const QString& component) const;
  // The visible address of a component that is no URL-path payload.
  std::optional<QString> pipeVisibleEmailAddress(const QString& component) const;
  bool pipeComponentIsWebsiteAmongContactData(const QString& component,
                                              const QStringList& components) const;
  struct PipeSplitEmail {
    QString address;
    basis::TextRange range;
    QString joined;
  };
  // An address whose local part holds "|" and so fell apart into two components.
  std::optional<PipeSplitEmail> pipeSplitEmailCandidate(qsizetype index,
                                                        const QStringList& components,
                                                        const QString& text,
                                                        basis::TextRange searchRange) const;
  // Records the e-mail addresses, phone numbers and websites of a pipe-separated line
  // found in the search range of the text; true when a value was recorded or already
  // present. The line is read only when it carries contact data as a whole.
  bool parsePipeDelimitedContactLine(const QString& line, basis::TextRange searchRange,
                                     const QString& text, LinkSet& links, LabelMap& emailAddresses,
                                     LabelMap& phoneNumbers, RangeMap& ranges,
                                     const std::optional<QString>& baseText,
                                     const std::optional<QString>& originalText) const;
  // Whether the line holding the component has only e-mail and web addresses.
  bool lineHoldingComponentContainsOnlyLinks(const QString& component, const QString& text) const;
  // A name or company that repeats a pipe-glued website of the links loses it.
  void reconcilePipeTokensWithLinks(const QString& text, std::optional<ParsedName>& name,
                                    std::optional<QString>& companyName, const LinkSet& links,
                                    RangeMap& ranges) const;
  // The range in the original text of the value found at the position of the text.
  static std::optional<basis::TextRange> mappedRange(const QString& value, qsizetype position,
                                                     const QString& text,
                                                     const std::optional<QString>& baseText,
                                                     const QString& originalText);

  // --- address text parsing ---

  // With a dictionary its street, city, state, ZIP and country; without one
  // addressComponents() of the text.
  std::optional<ParsedAddress> parseAddress(
      const QString& text, const std::optional<AddressComponents>& dictionary) const;
  // None for text that reads as a phone number, an e-mail or a web address, or that holds
  // no address.
  std::optional<ParsedAddress> addressComponents(const QString& text) const;
  // Each trimmed of white space and line breaks, empty ones dropped.
  static QStringList trimmedNonEmptyComponents(const QStringList& components);

  // --- value ranges ---

  static std::optional<basis::TextRange> correspondingRange(const QString& value,
                                                            qsizetype position,
                                                            const QString& working,
                                                            const std::optional<QString>& context,
                                                            const QString& target);
  static std::optional<basis::TextRange> exactCorrespondingRange(const QString& value,
                                                                 qsizetype position,
                                                                 const QString& working,
                                                                 const QString& target);
  static std::optional<basis::TextRange> caseInsensitiveRange(const QString& needle,
                                                              const QString& text, qsizetype lower,
                                                              qsizetype upper);
  static std::optional<basis::TextRange> angleBracketedRange(const QString& needle,
                                                             const QString& text);
  static bool isEnclosedInAngleBrackets(basis::TextRange range, QStringView text);
  static void recordEmailAddressRanges(const LabelMap& emailAddresses,
                                       const std::optional<QString>& text, RangeMap& ranges);
  static void refineNameRange(const std::optional<ParsedName>& name,
                              const std::optional<QString>& text, RangeMap& ranges);

  // --- labelled links and contained addresses ---

  // Takes "label <link>" pairs out of the text into the links (the label as the type);
  // action payloads (mailto:, tel:, maps: ...) leave only their label in the text.
  void parseFormattedLinks(QString& text, LinkSet& links) const;
  static bool hasInlinePayloadScheme(const basis::Url& url);
  // Without the addresses whose single-line text lies inside a longer one's.
  static std::vector<ParsedAddress> removingContainedAddresses(
      const std::vector<ParsedAddress>& addresses);

  // --- name token helpers ---

  static const QSet<QString>& surnameParticleSet();
  // True when the text is one or more surname particles and nothing else ("van der").
  static bool surnameParticleSequenceIsIncomplete(const QString& text);
  static bool isCasedOrNumericNonParticleToken(const QString& token);
  static QSet<QString> surnameMatchKeys(const QString& text);
  struct CompoundSurnameForms {
    QStringList full;
    QStringList initial;
    QStringList surname;
  };
  static CompoundSurnameForms compoundSurnameEmailCandidates(
      const QString& firstName, const QString& initial, const std::optional<QString>& middleName,
      const QString& lastName);
  struct ParticleSurnameForms {
    QStringList full;
    QStringList surname;
    QString finalWord;
    // Whether a normalised local part spells the surname: contains a full form, or is a
    // surname form. Always false when the forms are empty.
    bool matches(const QString& localPart) const;
  };
  static ParticleSurnameForms particleSurnameEmailCandidates(const QString& firstName,
                                                             const QString& initial,
                                                             const QString& lastName);
  static bool localPartMatchesSurnameWordForms(const QString& localPart,
                                               const QStringList& containedForms,
                                               const QStringList& exactForms);
  static std::optional<basis::TextRange> rangeOfTokenSequence(const QStringList& tokens,
                                                              const QString& text, qsizetype from);
  static std::optional<basis::TextRange> rangeOfNameToken(const QString& token, const QString& text,
                                                          qsizetype from);
  static std::optional<basis::TextRange> rangeOfTokenAndFollowingWord(
      const std::optional<QString>& token, const QString& text, qsizetype from);
  static std::optional<basis::TextRange> nameRange(const QString& name, const QString& text,
                                                   const RangeMap& ranges);
  static QString textAfterLeadingName(const QString& text, const QString& name);
  static bool isContactDataSeparator(const QString& text, qsizetype position);
  static QString textBeforeContactDataSeparator(const QString& text);
  static bool tokenIsInsideURL(const QString& text, basis::TextRange range);
  static std::optional<ParsedName> extendedNameWithTrailingSurname(const ParsedName& parsed,
                                                                   const ParsedName& current,
                                                                   const QString& lastName,
                                                                   const QString& continuation);

  // --- signature tokens, hosts and registrable domains ---

  // Letters and digits only, lower-cased, German umlauts and "ß" written out, other
  // accents folded ("Müller & Söhne GmbH" -> "muellersoehnegmbh").
  static QString normalizeSignatureToken(const QString& text);
  static std::optional<QString> normalizeDomainHost(const std::optional<QString>& host);
  // The part of a host an organisation registers ("a.b.example.co.uk" -> "example.co.uk"),
  // from the library's own short list of multi-label suffixes.
  static std::optional<QString> registrableDomain(const QString& host);
  static bool isMultiLabelPublicSuffix(const QStringList& labels);
  static bool isGenericSecondLevelCountrySuffix(const QStringList& labels);
  // The signature token of the domain's first label.
  static std::optional<QString> normalizedRegistrableDomainStem(const QString& domain);
  // registrableDomain() of the host, then its stem.
  static std::optional<QString> normalizedRegistrableDomainStemOfHost(const QString& host);
  static QSet<QString> normalizedLinkDomainStems(const std::vector<ParsedLink>& links);
  static QSet<QString> normalizedEmailLocalParts(const LabelMap& emailAddresses);
  static std::optional<QString> sharedEmailAndLinkDomain(const LabelMap& emailAddresses,
                                                         const std::vector<ParsedLink>& links);
  static bool looksLikeBareDomain(const QString& text);
  static QStringList whitespaceSeparatedWords(QStringView text);
  static QStringList letterDigitRuns(QStringView text);
  // sanitize() of the text, with a leading "." or "*" of a brand name kept.
  QString restoringLeadingCompanySymbol(const QString& text) const;

  // --- signature lines ---

  // A salutation, a sign-off phrase, or a sign-off of one to three words ending in "," or
  // "!" ("Thanks,", "Un saludo,").
  bool looksLikeGreetingLine(const QString& line) const;
  static bool looksLikeSignOffLine(const QString& line);
  QSet<QString> normalizedEmailDomainStems(const LabelMap& emailAddresses) const;
  // (title, company) for a line such as "CEO Acme" beside an address at the acme domain.
  std::optional<std::pair<QString, QString>> splitTwoWordTitleAndCompany(
      const QString& line, const LabelMap& emailAddresses) const;
  struct LocatedLine {
    QString text;
    basis::TextRange range;
  };
  // The non-blank lines (cut at line feeds), trimmed, with their ranges in the text.
  static std::vector<LocatedLine> trimmedLinesWithRanges(const QString& text);
  static std::optional<basis::TextRange> rangeOfTrimmedLine(qsizetype index, const QString& text);
  bool looksLikePhoneLine(const QString& line) const;
  // The whole text is an optional "+" and seven or more digits, blanks, "-", "(", ")", ".".
  static bool matchesPhoneShape(const QString& text);
  static bool looksLikeURLLine(const QString& line);
  static bool lineContainsBareDomainWord(const QString& line);
  static QStringList normalizedCompanyTokens(const QString& line);
  static bool companyInitialsMatchDomainStem(const QString& line, const QString& stem);
  static bool explicitCompanyLineMatchesDomainStem(const QString& line, const QString& stem);
  static bool companyLineMatchesAnyDomainStem(const QString& line, const QSet<QString>& stems);
  static std::optional<basis::TextRange> rangeOfDomainDerivedValue(
      const QString& value, const QString& text, const std::vector<ParsedLink>& links,
      const RangeMap& ranges);

  // --- name and company repairs of the final assembly ---

  // The first line whose range overlaps the range (neither empty; touching is no overlap).
  static std::optional<LocatedLine> firstLine(basis::TextRange range,
                                              const std::vector<LocatedLine>& lines);
  // On a multi-line text, the name is read again from its whole line when that reading
  // keeps the name's words and adds to them ("John Smith Jr.", "Daan van Dijk").
  void repairNameFromLines(const QString& text, std::optional<ParsedName>& name,
                           std::optional<QString>& companyName, RangeMap& ranges) const;
  // The job title and company that the text after the name gives ("CTO at Acme"), each
  // only where none was found; the remainder comes back trimmed.
  void parseRemainderAfterName(const QString& text, const QString& baseText, QString& remainder,
                               std::optional<ParsedName>& name, std::optional<QString>& companyName,
                               const LabelMap& emails, const std::vector<ParsedLink>& links,
                               RangeMap& ranges) const;
  // A job title that is a name suffix becomes the suffix; a company that is the person's
  // name is dropped.
  void repairNameAfterJobTitle(const QString& text, std::optional<ParsedName>& name,
                               std::optional<QString>& companyName, const LabelMap& emails,
                               RangeMap& ranges) const;
  // A company that is the tail of a line whose whole text the e-mail or link domain spells
  // becomes that line.
  void repairNameAndCompany(const QString& text, std::optional<ParsedName>& name,
                            std::optional<QString>& companyName, const LabelMap& emails,
                            const std::vector<ParsedLink>& links, RangeMap& ranges) const;

  // --- signature metadata segments ---

  static bool looksLikeLegalMetadataSegment(const QString& segment);
  static bool pipeMetadataComponentLooksLikeStandaloneAcronym(const QString& component);
  static bool pipeMetadataComponentIsStandaloneContactLabel(const QString& component);
  // The value after a known contact label and its colon ("Web: x" -> "x"), else the
  // component unchanged.
  static QString valueAfterContactLabel(const QString& component);
  static bool looksLikeWebAddress(const QString& component, bool allowingUppercase);
  static bool looksLikeTitleCaseWords(const QString& line);
  static QString strippingLegalMetadata(const QString& pipeLine);

  // --- job-title keywords ---

  // Whether one of the line's words is in the job-title set (false without a set).
  static bool lineContainsJobTitleKeyword(const QString& line);
  static bool looksLikeJobTitlePhrase(const QString& line, qsizetype wordCount,
                                      bool hasCompanyIdentifier);
  QString sanitizeJobTitleCandidate(const QString& candidate) const;
  static void dropCompanyMatchingJobTitle(const std::optional<ParsedName>& name,
                                          std::optional<QString>& companyName, RangeMap& ranges);
  // Whether the text is a sales region or market ("EMEA", "Asia Pacific").
  static bool isRegionLine(const QString& text);

  // --- signature pipe components ---

  QStringList sanitizedPipeComponents(const QString& line) const;
  bool signaturePipeComponentLooksLikeContactData(const QString& component) const;
  bool pipeLeadingSegmentLooksLikeOrganizationName(const QString& segment) const;
  static bool pipePrefixLooksLikeSurnameTail(const QString& candidate, const QString& suffix);
  static bool pipePrefixSpellsParticleSurname(const QString& candidate, const QString& suffix,
                                              QStringView text, qsizetype position);
  static bool pipePrefixFollowsSurnameParticle(const QString& candidate, QStringView text,
                                               qsizetype position);
  static std::optional<QString> surnameParticles(qsizetype position, QStringView text);
  static std::optional<QString> wordBeforeSurnameParticles(qsizetype position, QStringView text);
  static bool labelPunctuationPrecedes(qsizetype position, QStringView text);
  static bool keyValueMatch(const basis::RegexMatch& match, basis::TextRange range);

  // --- name lines ---

  // The parts of a name line in the parser's name order (lastFirst: family name first;
  // every other order: given name first); all parts absent for a line that reads as a
  // greeting, web address, phone number, e-mail or address line.
  ParsedName parseName(const QString& line) const;
  // Whether the word is a name suffix ("Jr.", "PhD", "III"): the suffix pattern matches
  // it whole, or its letters spell a known suffix or Roman numeral.
  bool isNameSuffix(const std::optional<QString>& component) const;
  // The first title the prefix pattern finds in the text ("Dr."), whatever follows it.
  std::optional<QString> namePrefix(const QString& text) const;
  // The first suffix the suffix pattern finds, when it does not run on into a longer word.
  std::optional<QString> nameSuffix(const QString& text) const;
  // A web address or phone number (looksLikeURLLine, looksLikePhoneLine).
  bool looksLikeContactValueLine(const QString& text) const;

  // --- job-title search helpers ---

  // The first string that is not empty after trimming blanks, returned untrimmed.
  static std::optional<QString> firstNonBlankString(const QStringList& strings);
  static std::optional<QString> firstNonEmptyString(const QStringList& strings);
  // The first string equal to neither and not containing `orContaining`.
  static std::optional<QString> firstString(const QStringList& strings, const QString& otherThan,
                                            const QString& orContaining);
  // The earliest recorded range of the addresses' labels, or of the start range.
  static std::optional<basis::TextRange> earliestEmailAddressRange(
      const LabelMap& keys, const RangeMap& ranges, std::optional<basis::TextRange> startingWith);

  // --- continuations of a name written family name first ---

  struct LastFirstRepairContinuation {
    // The words before the first particle.
    std::optional<QString> middleName;
    // Particles and one surname word ("van der Berg").
    std::optional<QString> trailingContinuation;
    // Particles only ("van der").
    std::optional<QString> parsedParticlePrefix;
  };
  // Splits "Jan van der Berg" into a middle name and a particle continuation; none
  // without a particle or when words other than particles follow it.
  std::optional<LastFirstRepairContinuation> lastFirstContinuation(
      const std::optional<QString>& text) const;
  // The continuation before any contact data, without the prefix and a leading title,
  // with the leading part put in front unless it already begins with it.
  QString joinedLastFirstContinuation(const QString& text, const std::optional<QString>& leading,
                                      const std::optional<QString>& removingPrefix) const;
  // Whether a fragment may continue a name: no contact data, no address, and a last word
  // that is no suffix and begins with a capital or holds a digit.
  bool lineLooksLikeNameContinuation(const QString& text) const;

  // --- title word tests and particle lookup ---

  // The lower-cased runs of letters, marks and numbers.
  static QStringList lowercasedAlphanumericWords(const QString& text);
  // Whether the words joined with blanks are an entry of the job-title set.
  static bool isKnownJobTitlePhrase(const QString& text);
  static bool titleIsMultiWordOrExecutive(const QString& title);
  // Role words, optionally followed by area words ("Customer Success Manager").
  static bool titleLooksFunctional(const QString& title);
  // "mailto:" without a recipient, as a label.
  static bool isMailtoPseudoLabel(const QString& text);
  // The particles right before the last occurrence of the family name within the name
  // range (else the text): "van", "der" for "Jan van der Berg".
  static std::optional<QStringList> particleWordsPrecedingSurname(const QString& lastName,
                                                                  const QString& text,
                                                                  const RangeMap& ranges);

  // --- job title and company line tests ---

  // Whether the text is only an e-mail label ("E-Mail:", "Work Email", "E-Dovi").
  bool isEmailLabelText(const QString& text) const;
  // Whether the first of the lines is a company (named like an e-mail domain) standing in
  // front of an address block.
  bool leadingLineLooksLikeCompanyBeforeAddressBlock(const QStringList& lines,
                                                     const std::optional<ParsedName>& name,
                                                     const std::optional<QString>& companyName,
                                                     const LabelMap& emails) const;
  // Without the parts that are contact data or contact labels.
  QStringList filteredPipeMetadataComponents(const QStringList& parts) const;
  // A pipe line that ends in an acronym no e-mail or link domain spells.
  bool isUncorroboratedPipeAcronymLine(const QString& line, const LabelMap& emails,
                                       const std::vector<ParsedLink>& links) const;
  // Whether the line names another person with the contact's family name.
  bool lineNamesCompetingPerson(const QString& line, const std::optional<ParsedName>& name) const;
  // Folded, lower-cased, letters and numbers only ("Müller & Söhne" -> "mullersohne").
  static QString foldedAlphanumericKey(const QString& text);
  // Whether the text (a company candidate) spells the stem of a link's host.
  static bool textMatchesLinkDomain(const QString& text, const std::vector<ParsedLink>& links);
  struct TitleCompanySplit {
    QString title;
    QString company;
    qsizetype companyWordCount = 0;
  };
  // Moves role and area words from the front of the company to the end of the title.
  TitleCompanySplit rebalanceJobTitleCompanySplit(const QString& title,
                                                  const QString& company) const;
  // ("Software Engineer", "Acme") from "Software Engineer Acme" beside a link to acme.
  std::optional<std::pair<QString, QString>> splitSingleLineJobTitleAndCompany(
      const QString& line, const std::vector<ParsedLink>& links) const;

  // --- person-name lines and company-line choice ---

  // Whether the line reads as a person's full name (and as nothing else).
  bool lineLooksLikePersonName(const QString& line) const;
  // The line among a signature's parts that names the company, chosen by legal-form and
  // domain evidence and by the position before the job title.
  std::optional<QString> bestCompanyLine(const QStringList& lines,
                                         const std::optional<QString>& jobTitleLine,
                                         const LabelMap& emailAddresses,
                                         const std::vector<ParsedLink>& links) const;

  // --- name-line tests and trailing name suffixes ---

  // The line spells the given and family name (either order, joined, with an initial) or
  // contains both.
  static bool lineMatchesParsedName(const QString& line, const std::optional<ParsedName>& name);
  // lineMatchesParsedName, or the line's token is the token of one of the name's parts.
  static bool lineLooksLikeParsedName(const QString& line, const std::optional<ParsedName>& name);
  static bool lineMatchesFormattedName(const QString& line, const ParsedName& name);
  // 3: a local part holds both names; 2: the family name with the initial; 1: the family
  // name; 0: none.
  static int emailLocalPartNameScore(const ParsedName& name, const QSet<QString>& localParts);
  // False only when the name's own line carries nothing but words.
  bool nameLineHasOtherContent(const std::optional<ParsedName>& name, const RangeMap& ranges,
                               const std::vector<LocatedLine>& lines,
                               basis::TextRange candidateRange) const;
  // A suffix written after the name on its line ("PhD" in "Anna Berg, PhD").
  std::optional<QString> trailingNameSuffix(const ParsedName& name, const QString& line) const;

  // --- name evidence from e-mail addresses, links and text ---

  // The stored addresses, then the visible addresses of the text, each once.
  QStringList emailAddressEvidence(const LabelMap& emailAddresses, const QString& text) const;
  // Whether the domain's stem, read with generic top labels only ("berg.com", "berg.co.uk"),
  // is the normalised token.
  bool genericDomainStemEquals(const QString& token, const QString& domain) const;
  // The same with any top label ("berg.de").
  bool domainStemEquals(const QString& token, const QString& domain) const;
  // Whether an address's local part spells the particle family name ("jan.vanderberg").
  bool emailEvidenceConfirmsParticleSurname(const ParsedName& name, const LabelMap& emailAddresses,
                                            const std::optional<QString>& companyName) const;
  bool firstNameMatchesEmailLocalPart(const ParsedName& name, const LabelMap& emailAddresses,
                                      const QString& text) const;
  bool surnameMatchesLinkOrEmailDomain(const QString& lastName, const LabelMap& emailAddresses,
                                       const std::vector<ParsedLink>& links,
                                       const QString& text) const;
  bool emailLocalPartMatchesSurnameFinalWord(const ParsedName& name,
                                             const LabelMap& emailAddresses) const;
  bool emailLocalPartHasInitialAndSurnameFinalWord(const ParsedName& name,
                                                   const LabelMap& emailAddresses,
                                                   const std::vector<ParsedLink>& links) const;
  bool emailLocalPartContainsParticleSurname(const ParsedName& name, const LabelMap& emailAddresses,
                                             const QString& text) const;
  bool emailLocalPartPipeSegmentMatchesSurnameFinalWord(const ParsedName& name,
                                                        const LabelMap& emailAddresses) const;

  // --- particle surnames confirmed by e-mail ---

  // Whether a local part contains, begins with or is a form of the compound family name.
  bool emailLocalPartConfirmsCompoundSurname(const ParsedName& name,
                                             const LabelMap& emailAddresses) const;
  // Rebuilds a one-name text "given [middle] particles surname" with all particles in the
  // family name when an address confirms it; name and range change together or not at all.
  void repairParticleSurname(const QString& text, const QString& rangeText,
                             std::optional<ParsedName>& name, const LabelMap& emailAddresses,
                             RangeMap& ranges) const;
  // Moves a particle from the end of the middle name (or the particles before the family
  // name in the text) into the family name when an address confirms the result.
  void moveTrailingParticlesToSurname(const QString& text, std::optional<ParsedName>& name,
                                      std::optional<QString>& companyName,
                                      const LabelMap& emailAddresses, RangeMap& ranges) const;
  // "given particle word": the name ends with the particle and the word, a known domain
  // stem not confirmed as a family name, is the company. True when it rewrote the name.
  bool splitCompanyAfterSurnameParticle(const QString& text, const ParsedName& current,
                                        const QString& givenName, const QString& companyWord,
                                        const LabelMap& emailAddresses,
                                        const std::vector<ParsedLink>& links,
                                        std::optional<ParsedName>& result,
                                        std::optional<QString>& company, RangeMap& ranges) const;

  // --- particle surname completion ---

  // One-line context whose family name is particles only and whose job title is the
  // surname word right after the name: the word joins the family name when an address
  // confirms it.
  void completeParticleSurnameFromJobTitle(const QString& text, std::optional<ParsedName>& name,
                                           std::optional<QString>& companyName,
                                           const LabelMap& emailAddresses, RangeMap& ranges) const;
  // Multi-line context: the name line is parsed again and its longer family name taken.
  void completeParticleSurnameFromNameLine(const QString& text, std::optional<ParsedName>& name,
                                           std::optional<QString>& companyName,
                                           RangeMap& ranges) const;
  // Whether the line (overlapping the name range when there is one) begins with the full
  // name followed by a blank, and is no contact data, greeting, address or company line.
  bool lineBeginsWithName(const LocatedLine& line, const std::optional<basis::TextRange>& nameRange,
                          const QString& fullName) const;

  // --- natural-language name tagging ---

  // Tags the text's personal and organisation names and may set the name, the company and
  // their ranges. The language is the parser's nlLanguage, else chosen here by script
  // (Han: "zh-Hans", Arabic: "ar", Devanagari: "hi") or by the tagger's dominant language
  // ("en" when there is none) and stored in nlLanguage for later parses. Without the
  // tagger's name-type scheme (always, on this platform) Chinese and Arabic names are
  // read by script and other texts by a word heuristic. Changes the parser: one parse at
  // a time.
  void parseNLP(const QString& text, std::optional<ParsedName>& name,
                std::optional<QString>& companyName, RangeMap& ranges);
  // The platform's tagger unless another was given.
  const std::shared_ptr<const NameTagger>& nameTagger() const;
  void setNameTagger(std::shared_ptr<const NameTagger> tagger) { nameTagger_ = std::move(tagger); }
  // The first run of Han characters (blanks inside allowed).
  std::optional<basis::TextRange> extractChineseNameRange(const QString& text) const;
  struct PersonNameComponents {
    std::optional<QString> givenName;
    std::optional<QString> middleName;
    std::optional<QString> familyName;
  };
  // The blank-separated words as given, middle and family name.
  std::optional<PersonNameComponents> parseArabicName(const QString& text) const;
  static bool containsChineseCharacters(const QString& text);
  static bool containsArabicCharacters(const QString& text);
  static bool containsDevanagariCharacters(const QString& text);
  static bool isUSStateAbbreviation(const QString& token);

  // --- key-value guards and e-mail label rules ---

  // Whether a key-value match is one e-mail address split at a hyphen of its local part.
  bool keyValueMatchLooksLikeStandaloneHyphenatedEmailToken(const QString& text,
                                                            const basis::RegexMatch& match,
                                                            const QString& key,
                                                            const QString& value,
                                                            const QString& fullMatchString) const;
  // Whether a key-value match is a hyphenated name split at its hyphen ("Mary-Jane Smith").
  bool keyValueMatchLooksLikeHyphenatedNameToken(const QString& text,
                                                 const basis::RegexMatch& match, const QString& key,
                                                 const QString& value) const;
  // Letters, "-", "'" and "’" only, with a letter, not beginning or ending with "-".
  static bool looksLikeNamePart(const QString& token);
  // ("E-mail", address) for an "E-mail: address" line read as key "E".
  std::optional<std::pair<QString, QString>> rejoinedSplitEmailLabel(const QString& key,
                                                                     const QString& value,
                                                                     const QString& matched) const;
  // The range of "Name: " in front of the value.
  std::optional<basis::TextRange> nameLabelRange(const QString& text,
                                                 const basis::RegexMatch& match, const QString& key,
                                                 const QString& value) const;
  // Whether the label may introduce an address with "#" ("Email", "Work E-mail").
  static bool emailKeyValueLabelAllowsHashSeparator(const QString& label);
  // "Email" for "email", "e-mail" and "dovi" in any case; any other label as written.
  static QString normalizedEmailAddressKey(const QString& label);
  // A name whose family name is the e-mail label that followed it is parsed again from
  // the text before the label.
  void reparseNameEndingInEmailLabel(const QString& key, qsizetype matchStart, const QString& text,
                                     std::optional<ParsedName>& name, RangeMap& ranges) const;
  // "Display Name <address>": the name, the address under the next "other" key, and the
  // ranges of both.
  void parseFormattedEmail(const QString& text, std::optional<ParsedName>& name,
                           LabelMap& emailAddresses, RangeMap& ranges) const;

  // --- one-line names with particle surnames and companies ---

  // A family name that swallowed a company (or lost its surname to it) is split again
  // where the evidence of links and addresses says so.
  void splitCompanyFromParticleSurname(const QString& text, std::optional<ParsedName>& name,
                                       std::optional<QString>& companyName,
                                       const LabelMap& emailAddresses,
                                       const std::vector<ParsedLink>& links,
                                       RangeMap& ranges) const;
  // Settles the border between family name and company on a one-line text: a company that
  // repeats the name line is split at a link's domain, and a family name of particles only
  // is extended by the following word or followed by the company. Name, company, both
  // ranges and the remainder change together or not at all.
  void completeOneLineParticleName(const QString& text, const QString& rangeText,
                                   QString& remainder, std::optional<ParsedName>& name,
                                   std::optional<QString>& companyName,
                                   const LabelMap& emailAddresses,
                                   const std::vector<ParsedLink>& links, RangeMap& ranges) const;

  // --- last-first name repair ---

  // With the name order lastFirst, a one-line name read family name first although written
  // given name first with a family name of several words is rewritten (and a company on
  // the same line split off) when addresses or links confirm it. Name, company, their
  // ranges and the remainder change together or not at all.
  void repairLastFirstName(const QString& text, const QString& evidenceText, QString& remainder,
                           std::optional<ParsedName>& name, std::optional<QString>& companyName,
                           const LabelMap& emailAddresses, const std::vector<ParsedLink>& links,
                           RangeMap& ranges) const;
  // A phone number, a web address or an address line.
  bool looksLikeContactOrAddressLine(const QString& text) const;

  // --- job title and company from one signature line ---

  struct TitleAndCompany {
    std::optional<QString> jobTitle;
    std::optional<QString> company;
    bool operator==(const TitleAndCompany&) const = default;
  };
  // Splits "CTO at Acme", "Engineer - acme" or "Acme | CTO | EMEA" into a job title and a
  // company when the company is evidenced by a domain stem or a legal-form word; both
  // absent when the line is no such line.
  TitleAndCompany jobTitleAndCompany(const QString& signatureLine, const LabelMap& emailAddresses,
                                     const std::vector<ParsedLink>& links) const;
  // The last word of a candidate that begins with the family name or the job title, when
  // that word is an e-mail domain stem; else the candidate.
  QString companyNameRemovingLeadingPersonWords(const QString& candidate,
                                                const std::optional<ParsedName>& name,
                                                const LabelMap& emailAddresses) const;
  // A domain stem spelled by the text, or a legal-form word in it.
  bool hasCompanyEvidence(const QString& text, const QSet<QString>& stems) const;

  // --- job title and company inference ---

  // Finds the job title from the layout around the name (after it when the company stands
  // above, between it and the company, or between it and the first e-mail address), sets
  // it into the name, and may set the company from the line structure. Sets the flag when
  // a line names another person of the same family, so that the caller may take the
  // company from the e-mail domain. Records no ranges.
  void parseJobTitle(const QString& text, std::optional<ParsedName>& name,
                     std::optional<QString>& companyName, const LabelMap& emails,
                     const std::vector<ParsedLink>& links, const RangeMap& ranges,
                     bool& allowDomainFallbackWithoutExistingCompany) const;

  // --- e-mail tokens around a find and character tests ---

  // For a find inside "Work#anna@x.org": the cleaned address and the range of the address
  // part, when the label before "#" may introduce an address.
  std::optional<std::pair<QString, basis::TextRange>> hashLabelledEmailToken(
      qsizetype lower, qsizetype upper, const QString& text) const;
  // For a find right after the hyphen of a local part: the whole token's address.
  std::optional<QString> hyphenExtendedEmailToken(qsizetype lower, qsizetype upper,
                                                  const QString& text) const;
  // Whether a number contains the digits, or the digits contain the number's digits.
  static bool containsMatchingNumber(const QStringList& numbers, const QString& digits);
  // Whether a non-empty range of the list overlaps the non-empty range [lower, upper).
  static bool rangeOverlapsAny(const std::vector<basis::TextRange>& ranges, qsizetype lower,
                               qsizetype upper);
  // The numeric characters of the text, in order.
  static QString digitsOnly(const QString& text);
  static QStringList linkTypes(const LinkSet& links);
  // True for the empty text.
  static bool isAllDigits(const QString& text);
  static bool isDigitsPunctuationAndSpaces(const QString& text);

private:
  std::optional<ParsedAddress> singleLineAddressComponents(const QString& text) const;
  std::optional<ParsedAddress> japaneseAddressComponents(const QStringList& lines) const;
  std::optional<ParsedAddress> germanAddressComponents(const QStringList& lines) const;
  ParsedAddress bottomUpAddressComponents(const QStringList& lines) const;
  bool hasPostcodeHit(const QString& trimmed) const;
  struct NameParts {
    std::optional<QString> jobTitle, prefix, firstName, middleName, lastName, suffix;
  };
  struct FinalWordForms {
    QString word;        // the normalised final word of a particle family name
    QString leadAndWord; // the given name (or its initial) and that word, normalised
  };
  static std::optional<FinalWordForms> finalWordForms(const ParsedName& name, bool initialOnly);
  // The labels of the domain's registrable part, when an address at it is visible evidence.
  std::optional<QStringList> emailDomainLabels(const QString& domain) const;
  // The normalised local parts of the addresses' visible evidence.
  QStringList evidenceLocalParts(const LabelMap& emailAddresses) const;
  void handleNameTag(const QString& text, const QString& language, const NameTagHit& hit,
                     double threshold, std::optional<ParsedName>& name,
                     std::optional<QString>& companyName, RangeMap& ranges) const;
  // Two to four words: the two first, or those before a word with "@", as the name.
  void heuristicName(const QString& text, std::optional<ParsedName>& name, RangeMap& ranges) const;
  struct SurnameCompanySplit {
    QString particles; // the leading particles (may be empty)
    QString company;   // the located company words as the text writes them
    basis::TextRange companyRange;
    qsizetype nameEnd = 0; // the start of the company moved back over blanks
  };
  // The first k for which the first k words are particles (found in order from `from`)
  // and the other words spell a domain stem (found after them); k = 0 only when allowed.
  static std::optional<SurnameCompanySplit> splitSurnameAtDomainStem(
      const QStringList& words, const QString& text, qsizetype from, qsizetype floor,
      const QSet<QString>& stems, bool allowingNoParticle);
  bool isPhoneLikeTitleText(const QString& text) const;
  std::optional<QString> titleBeforeEmail(const QString& stretch,
                                          std::optional<QString>& companyName,
                                          const LabelMap& emails,
                                          const std::vector<ParsedLink>& links) const;
  std::optional<QString> titleFromPipeLine(const QString& text, std::optional<QString>& companyName,
                                           const LabelMap& emails,
                                           const std::vector<ParsedLink>& links) const;
  void companyFromStructure(const QString& text, const ParsedName& name,
                            std::optional<QString>& companyName, const LabelMap& emails,
                            const std::vector<ParsedLink>& links,
                            bool& allowDomainFallbackWithoutExistingCompany) const;
  void companyAboveName(const QString& text, const ParsedName& name,
                        std::optional<QString>& companyName) const;
  // Assigns the words of one comma-separated context to the parts.
  void parseName(const QString& context, NameParts& parts) const;
  static bool isParticleSurname(const QStringList& words);

  // The shared gate of the same-surname and other-person line tests.
  bool personLineGate(const QString& line, const ParsedName& name, QString& parsedLastToken,
                      QString& nameLastToken) const;

  // The running results of one parse.
  struct ParseState {
    const QString& text;
    QString cleaned = {};
    std::optional<QString> addressBookHint = {};
    std::optional<ParsedName> name = {};
    std::optional<QString> companyName = {};
    std::optional<QString> department = {};
    std::vector<ParsedAddress> addresses = {};
    LabelMap emailAddresses = {};
    LabelMap phoneNumbers = {};
    LinkSet links = {};
    RangeMap ranges = {};
  };
  void extractAddressBookHint(ParseState& s) const;
  void dropGreetingName(ParseState& s) const;
  void normalizeLineBreaks(ParseState& s) const;
  QStringList splitIntoContexts(const QString& cleaned) const;
  ParsedContact assembleParsedContact(ParseState& s) const;
  // A company with a "." that is not on a line of its own under a name, title and phone
  // layout is dropped.
  void checkDottedCompany(ParseState& s) const;
  // The end of the name's first occurrence in the input text (case and diacritics
  // ignored), else the end of its range.
  static std::optional<qsizetype> nameAnchor(const ParseState& s);

  // The state of one detectDataTypes() run.
  struct Detection {
    const QString& text;
    QString remaining;
    std::optional<ParsedName>& name;
    std::optional<QString>& companyName;
    std::optional<QString>& department;
    std::vector<ParsedAddress>& addresses;
    LabelMap& emailAddresses;
    LabelMap& phoneNumbers;
    LinkSet& links;
    RangeMap& ranges;
    const std::optional<QString>& baseText;
    const std::optional<QString>& originalText;
    // The source is the query or path of a pasted URL.
    bool pathLike = false;
  };
  // Each true when the run ends.
  bool singleTokenFastPath(Detection& d) const;
  bool formattedEmailEarlyExit(Detection& d) const;
  bool directPhone(Detection& d) const;
  void reconcileNameAndCompanyRanges(Detection& d) const;
  void pipeSeparatedPatterns(Detection& d) const;
  void nameConfidenceStage(Detection& d) const;
  void companyFromRemainingTextStage(Detection& d) const;
  void companyFromTitledNameStage(Detection& d) const;
  void educationalInstitutionStage(Detection& d) const;
  void addressStage(Detection& d) const;
  // Each false when the run ends.
  bool departmentStage(Detection& d) const;
  bool handleStage(Detection& d) const;

  struct DetectionPass {
    const QString& in;
    QString toParse;
    const std::optional<ParsedName>& name;
    const std::optional<QString>& companyName;
    std::vector<ParsedAddress>& addresses;
    LabelMap& emailAddresses;
    LabelMap& phoneNumbers;
    LinkSet& links;
    RangeMap& ranges;
    const std::optional<QString>& baseText;
    const std::optional<QString>& originalText;
    std::vector<basis::TextRange> handledLines = {};
    StringReplacementTracker deletions = {};
  };
  void detectedAddress(DetectionPass& pass, const DetectedData& result,
                       const QString& detected) const;
  void detectedPhoneNumber(DetectionPass& pass, const DetectedData& result,
                           const QString& detected) const;
  // False when the result is dropped without deleting its text.
  bool detectedLink(DetectionPass& pass, const DetectedData& result, const QString& detected) const;

  template <typename Message>
  void debugLog(const char* signature, Message&& message) const {
    if (debugLogging()) writeDebugLine(QString::fromLatin1(signature) + message());
  }
  static void writeDebugLine(const QString& line);

  std::atomic<bool> debugLogging_{false};
  NameOrder nameOrder_ = NameOrder::firstLast;
  std::optional<QString> nlLanguage_;
  std::array<Expression, kExpressionCount> expressions_;
  mutable std::shared_ptr<const NameTagger> nameTagger_;
  DataDetectorFactory dataDetectorFactory_;
};

} // namespace zentact
