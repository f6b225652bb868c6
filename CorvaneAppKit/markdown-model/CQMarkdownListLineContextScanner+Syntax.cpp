// The line syntax of the list line-context scanner: block-quote prefixes, indentation in
// columns, list-marker tokens, code fences, headings, setext underlines, thematic breaks,
// paragraph continuation and link reference definitions that span lines.

#include "CorvaneAppKit/markdown-model/CQMarkdownListLineContextScanner.h"

#include "CorvaneAppKit/markdown-model/MarkdownText.h"

namespace zentact {

using markdown::Characters;
using Scanner = CQMarkdownListLineContextScanner;
using Continuation = Scanner::ReferenceDefinitionContinuation;
using State = Continuation::State;

namespace {

bool isWhitespace(const Characters& t, qsizetype i) {
  return t.is(i, u' ') || t.is(i, u'\t');
}

int advanceColumn(int column, const Characters& t, qsizetype i) {
  return t.is(i, u'\t') ? column + 4 - column % 4 : column + 1;
}

bool isDigitCharacter(const Characters& t, qsizetype i) {
  return i < t.size() && t.text()[i] >= u'0' && t.text()[i] <= u'9' && t.next(i) == i + 1;
}

// Leading whitespace from `from`, columns counted on from `column`.
struct Indent {
  qsizetype index = 0;
  int column = 0;
};
Indent skipWhitespace(const Characters& t, qsizetype from, int column = 0) {
  qsizetype i = from;
  while (i < t.size() && isWhitespace(t, i)) {
    column = advanceColumn(column, t, i);
    i = t.next(i);
  }
  return {i, column};
}

// One block-quote level from `from`: up to three columns of whitespace, ">" and one
// optional space or tab. Gives the index after it, or none.
std::optional<qsizetype> afterQuoteMarker(const Characters& t, qsizetype from) {
  const Indent indent = skipWhitespace(t, from);
  if (indent.index >= t.size() || indent.column > 3 || !t.is(indent.index, u'>'))
    return std::nullopt;
  qsizetype i = t.next(indent.index);
  if (i < t.size() && isWhitespace(t, i)) i = t.next(i);
  return i;
}

} // namespace

Scanner::QuotePrefix Scanner::blockQuotePrefix(QStringView text) {
  const Characters t(text);
  int depth = 0;
  qsizetype stop = 0;
  while (const auto after = afterQuoteMarker(t, stop)) {
    ++depth;
    stop = *after;
  }
  return {depth, text.first(stop), text.mid(stop)};
}

std::optional<QStringView> Scanner::removingQuoteMarkers(QStringView text, int count) {
  const Characters t(text);
  qsizetype stop = 0;
  for (int level = 0; level < count; ++level) {
    const auto after = afterQuoteMarker(t, stop);
    if (!after) return std::nullopt;
    stop = *after;
  }
  return text.mid(stop);
}

QString Scanner::removingIndentation(QStringView text, int columns) {
  if (columns < 1) return text.toString();
  const Characters t(text);
  int column = 0;
  qsizetype i = 0;
  while (i < t.size()) {
    if (!isWhitespace(t, i)) return text.mid(i).toString();
    const int after = advanceColumn(column, t, i);
    const qsizetype next = t.next(i);
    if (after > columns)
      return QString(after - columns, u' ') + text.mid(next).toString(); // a tab spanning the limit
    if (after == columns) return text.mid(next).toString();
    column = after;
    i = next;
  }
  return QString();
}

int Scanner::indentationColumns(QStringView text) {
  return skipWhitespace(Characters(text), 0).column;
}

std::optional<int> Scanner::nestedQuoteColumn(QStringView text) {
  const Characters t(text);
  const Indent indent = skipWhitespace(t, 0);
  if (t.is(indent.index, u'>') && indent.column <= 3) return indent.column;
  return std::nullopt;
}

std::optional<Scanner::MarkerToken> Scanner::markerToken(QStringView text) {
  const Characters t(text);
  const Indent indent = skipWhitespace(t, 0);
  if (indent.index >= t.size()) return std::nullopt;
  if (auto token = unorderedMarkerToken(text, indent.index, indent.column, indent.index))
    return token;
  return orderedMarkerToken(text, indent.index, indent.column, indent.index);
}

std::pair<int, qsizetype> Scanner::contentStart(QStringView text, qsizetype s, int firstColumn) {
  const Characters t(text);
  const Indent indent = skipWhitespace(t, s, firstColumn);
  const int width = indent.column - firstColumn;
  if (width >= 1 && width <= 4) return {indent.column, indent.index};
  // Five or more columns (a blank item, or content that is indented code): only the
  // Character at s separates.
  const int separated = t.is(s, u'\t') ? firstColumn + 4 - firstColumn % 4 : firstColumn + 1;
  return {separated, t.next(s)};
}

bool Scanner::hasContent(QStringView text, qsizetype from) {
  return !isBlank(text, from);
}

std::optional<Scanner::MarkerToken> Scanner::unorderedMarkerToken(QStringView text, qsizetype at,
                                                                  int column, qsizetype offset) {
  const Characters t(text);
  if (!(t.is(at, u'-') || t.is(at, u'*') || t.is(at, u'+') || t.is(at, u'\u2022')))
    return std::nullopt;
  MarkerToken token;
  token.kind.isOrdered = false;
  token.kind.bullet = text.mid(at, 1).toString();
  token.markerColumn = column;
  token.markerUTF16Location = offset;
  token.markerUTF16Length = 1;
  const qsizetype after = t.next(at);
  if (after < t.size()) {
    if (!isWhitespace(t, after)) return std::nullopt;
    std::tie(token.contentColumn, token.contentStartIndex) = contentStart(text, after, column + 1);
    token.hasContent = hasContent(text, token.contentStartIndex);
    token.hasSeparator = true;
  } else {
    token.contentColumn = column + 2;
    token.contentStartIndex = t.size();
  }
  return token;
}

std::optional<Scanner::MarkerToken> Scanner::orderedMarkerToken(QStringView text, qsizetype at,
                                                                int column, qsizetype offset) {
  const Characters t(text);
  qsizetype i = at;
  int digits = 0;
  while (isDigitCharacter(t, i)) {
    if (++digits > 9) return std::nullopt;
    ++i;
  }
  if (digits == 0 || i >= t.size()) return std::nullopt;
  if (!t.is(i, u'.') && !t.is(i, u')')) return std::nullopt;
  MarkerToken token;
  token.kind.isOrdered = true;
  token.kind.number = text.mid(at, digits).toLongLong();
  token.kind.delimiter = text[i];
  if (QString::number(token.kind.number + 1).size() <= 9)
    token.kind.nextNumber = token.kind.number + 1;
  token.markerColumn = column;
  token.markerUTF16Location = offset;
  token.markerUTF16Length = digits + 1;
  const int delimiterColumn = column + digits;
  const qsizetype after = t.next(i);
  if (after < t.size()) {
    if (!isWhitespace(t, after)) return std::nullopt;
    std::tie(token.contentColumn, token.contentStartIndex) =
        contentStart(text, after, delimiterColumn + 1);
    token.hasContent = hasContent(text, token.contentStartIndex);
    token.hasSeparator = true;
  } else {
    token.contentColumn = delimiterColumn + 2;
    token.contentStartIndex = t.size();
  }
  return token;
}

std::optional<Scanner::FenceRun> Scanner::fenceRun(QStringView text) {
  const Characters t(text);
  qsizetype i = 0;
  int spaces = 0;
  while (t.is(i, u' ')) {
    ++spaces;
    i = t.next(i);
  }
  if (i >= t.size() || spaces > 3) return std::nullopt;
  if (!t.is(i, u'`') && !t.is(i, u'~')) return std::nullopt;
  const QChar marker = text[i];
  int length = 0;
  while (t.is(i, marker.unicode())) {
    ++length;
    i = t.next(i);
  }
  return FenceRun{marker, length, i};
}

std::optional<Scanner::CodeFence> Scanner::openingFence(QStringView text, int quoteDepth,
                                                        int contentColumn) {
  const auto run = fenceRun(text);
  if (!run || run->length < 3) return std::nullopt;
  if (run->marker == u'`' && text.mid(run->after).contains(u'`')) return std::nullopt;
  return CodeFence{quoteDepth, contentColumn, run->marker, run->length};
}

bool Scanner::isClosingFence(QStringView text, QChar marker, int length) {
  const auto run = fenceRun(text);
  return run && run->marker == marker && run->length >= length && isBlank(text, run->after);
}

namespace {
// The index after leading whitespace of at most three columns, or none.
std::optional<qsizetype> afterShortIndentation(const Characters& t) {
  const Indent indent = skipWhitespace(t, 0);
  if (indent.column > 3) return std::nullopt;
  return indent.index;
}
} // namespace

bool Scanner::isATXHeadingLine(QStringView text) {
  const Characters t(text);
  const auto start = afterShortIndentation(t);
  if (!start || *start >= t.size()) return false;
  qsizetype i = *start;
  int hashes = 0;
  while (t.is(i, u'#')) {
    ++hashes;
    i = t.next(i);
  }
  if (hashes < 1 || hashes > 6) return false;
  return i >= t.size() || isWhitespace(t, i);
}

bool Scanner::isSetextUnderline(QStringView text) {
  const Characters t(text);
  const auto start = afterShortIndentation(t);
  if (!start || *start >= t.size()) return false;
  qsizetype i = *start;
  if (!t.is(i, u'=') && !t.is(i, u'-')) return false;
  const char16_t marker = text[i].unicode();
  while (t.is(i, marker)) i = t.next(i);
  return isBlank(text, i);
}

bool Scanner::isThematicBreak(QStringView text) {
  const Characters t(text);
  char16_t marker = 0;
  int count = 0;
  for (qsizetype i = 0; i < t.size(); i = t.next(i)) {
    if (isWhitespace(t, i)) continue;
    if (marker == 0) {
      if (!t.is(i, u'*') && !t.is(i, u'-') && !t.is(i, u'_')) return false;
      marker = text[i].unicode();
    } else if (!t.is(i, marker)) {
      return false;
    }
    ++count;
  }
  return count >= 3;
}

bool Scanner::canContinueParagraph(QStringView text, int indentation) {
  if (indentation > 3) return true;
  if (isThematicBreak(text) || openingFence(text, 0, 0) || isATXHeadingLine(text)) return false;
  if (const auto token = markerToken(text)) {
    if (!token->hasContent) return true;
    return token->kind.isOrdered && token->kind.number != 1;
  }
  return true;
}

bool Scanner::isBlank(QStringView text, qsizetype from) {
  const Characters t(text);
  for (qsizetype i = from; i < t.size(); i = t.next(i))
    if (!isWhitespace(t, i)) return false;
  return true;
}

bool Scanner::containsUnescaped(QChar character, QStringView text, qsizetype from) {
  const Characters t(text);
  for (qsizetype i = from; i < t.size(); i = t.next(i)) {
    if (t.is(i, u'\\')) {
      i = t.next(i);
      if (i >= t.size()) break;
      continue;
    }
    if (t.is(i, character.unicode())) return true;
  }
  return false;
}

qsizetype Scanner::definitionLabelStart(QStringView text) {
  const Characters t(text);
  int column = 0;
  qsizetype i = 0;
  while (i < t.size() && isWhitespace(t, i)) {
    column = advanceColumn(column, t, i);
    if (column > 3) return i;
    i = t.next(i);
  }
  if (const auto token = markerToken(text); token && token->markerUTF16Location == i)
    return token->contentStartIndex;
  return i;
}

qsizetype Scanner::referenceContentStart(QStringView text) {
  const Characters t(text);
  int column = 0;
  qsizetype i = 0;
  while (i < t.size() && isWhitespace(t, i)) {
    const int after = advanceColumn(column, t, i);
    if (after > 3) break;
    column = after;
    i = t.next(i);
  }
  while (t.is(i, u'>')) {
    i = t.next(i);
    if (i < t.size() && isWhitespace(t, i)) i = t.next(i);
  }
  return i;
}

Continuation Scanner::referenceDefinitionStart(QStringView text) {
  const qsizetype i = definitionLabelStart(text);
  const Characters t(text);
  if (!t.is(i, u'[')) return Continuation::of(State::invalid);
  return continueLabel(text, t.next(i), false);
}

Continuation Scanner::continueLabel(QStringView text, qsizetype from, bool hasContent) {
  const Characters t(text);
  qsizetype i = from;
  while (i < t.size()) {
    if (t.is(i, u'\\')) {
      hasContent = true;
      i = t.next(i);
      if (i < t.size()) i = t.next(i);
      continue;
    }
    if (t.is(i, u'[')) return Continuation::of(State::invalid);
    if (t.is(i, u']')) {
      const qsizetype after = t.next(i);
      if (!t.is(after, u':') || !hasContent) return Continuation::of(State::invalid);
      const qsizetype rest = t.next(after);
      if (isBlank(text, rest)) return Continuation::of(State::destination);
      return continueDestination(text, rest);
    }
    if (!isWhitespace(t, i)) hasContent = true;
    i = t.next(i);
  }
  return Continuation::label(hasContent);
}

Continuation Scanner::continueDestination(QStringView text, qsizetype from) {
  const Characters t(text);
  qsizetype i = from;
  while (i < t.size() && isWhitespace(t, i)) i = t.next(i);
  if (i >= t.size()) return Continuation::title(std::nullopt);
  if (t.is(i, u'<')) {
    i = t.next(i);
    for (;;) {
      if (i >= t.size()) return Continuation::of(State::invalid);
      if (t.is(i, u'>')) {
        i = t.next(i);
        break;
      }
      if (t.is(i, u'<')) return Continuation::of(State::invalid);
      if (t.is(i, u'\\')) {
        i = t.next(i);
        if (i >= t.size()) return Continuation::of(State::invalid);
      }
      i = t.next(i);
    }
  } else {
    const qsizetype start = i;
    int open = 0;
    while (i < t.size() && !isWhitespace(t, i)) {
      if (t.is(i, u'(')) {
        ++open;
      } else if (t.is(i, u')')) {
        if (open == 0) return Continuation::of(State::invalid);
        --open;
      } else if (t.is(i, u'\\')) {
        i = t.next(i);
        if (i >= t.size()) return Continuation::of(State::invalid);
      }
      i = t.next(i);
    }
    if (i == start || open != 0) return Continuation::of(State::invalid);
  }
  if (i < t.size() && !isWhitespace(t, i)) return Continuation::of(State::invalid);
  while (i < t.size() && isWhitespace(t, i)) i = t.next(i);
  if (i >= t.size()) return Continuation::title(std::nullopt);
  return continueTitle(text, i, std::nullopt);
}

Continuation Scanner::continueTitle(QStringView text, qsizetype from, std::optional<QChar> closer) {
  const Characters t(text);
  qsizetype i = from;
  if (!closer) {
    while (i < t.size() && isWhitespace(t, i)) i = t.next(i);
    if (i >= t.size()) return Continuation::of(State::invalid);
    if (t.is(i, u'"')) {
      closer = u'"';
    } else if (t.is(i, u'\'')) {
      closer = u'\'';
    } else if (t.is(i, u'(')) {
      closer = u')';
    } else {
      return Continuation::of(State::invalid);
    }
    i = t.next(i);
  }
  while (i < t.size()) {
    if (t.is(i, closer->unicode())) {
      return isBlank(text, t.next(i)) ? Continuation::of(State::complete)
                                      : Continuation::of(State::invalid);
    }
    if (t.is(i, u'\\')) {
      i = t.next(i);
      if (i >= t.size()) return Continuation::of(State::invalid);
    }
    i = t.next(i);
  }
  return Continuation::title(closer);
}

bool Scanner::Scanner::continueReferenceDefinition(QStringView text) {
  const ActiveReferenceDefinition definition = *activeReferenceDefinition;
  const int depth = definition.quoteDepth;
  const qsizetype c = referenceContentStart(text);
  if (c >= text.size()) {
    activeReferenceDefinition.reset();
    return false;
  }
  auto refuse = [&](bool endsParagraph) {
    if (endsParagraph) paragraphQuoteDepth = depth;
    activeReferenceDefinition.reset();
    return false;
  };
  auto accept = [&](const Continuation& next) {
    if (next.state == State::complete)
      activeReferenceDefinition.reset();
    else
      activeReferenceDefinition = ActiveReferenceDefinition{depth, next};
    return true;
  };
  auto markerAtContentStart = [&] {
    const auto token = markerToken(text.mid(c));
    return token && token->markerUTF16Location == 0;
  };
  switch (definition.state.state) {
    case State::destination: {
      const Continuation next = continueDestination(text, c);
      if (next.state == State::invalid) return refuse(true);
      return accept(next);
    }
    case State::label: {
      const Continuation next = continueLabel(text, c, definition.state.hasContent);
      if (next.state == State::invalid) return refuse(true);
      if (next.state == State::label && markerAtContentStart()) return refuse(true);
      return accept(next);
    }
    case State::title: {
      const auto closer = definition.state.closer;
      if (closer) {
        if (markerAtContentStart() && !containsUnescaped(*closer, text, c)) return refuse(true);
        const Continuation next = continueTitle(text, c, closer);
        if (next.state == State::invalid) return refuse(true);
        return accept(next);
      }
      const Continuation next = continueTitle(text, c, std::nullopt);
      if (next.state == State::invalid) return refuse(false);
      return accept(next);
    }
    default:
      return refuse(false);
  }
}

} // namespace zentact
