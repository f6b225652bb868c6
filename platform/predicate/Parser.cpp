// The format-language parser: a lexer over the UTF-16 text and a recursive-descent
// parser with the usual precedence (NOT over AND over OR). Every failure is a
// ParseException with the offset where it was found; nesting is bounded so that no
// input can exhaust the stack.

#include "predicate/FormatLanguage.h"
#include "predicate/Predicate.h"

#include <QList>

#include <cmath>
#include <cstdlib>

namespace predicate {

namespace detail {

bool isReservedWord(QStringView word) {
  static const char* const kWords[] = {"AND",
                                       "OR",
                                       "NOT",
                                       "IN",
                                       "LIKE",
                                       "MATCHES",
                                       "CONTAINS",
                                       "BEGINSWITH",
                                       "ENDSWITH",
                                       "BETWEEN",
                                       "ANY",
                                       "ALL",
                                       "NONE",
                                       "SOME",
                                       "SELF",
                                       "NIL",
                                       "NULL",
                                       "TRUE",
                                       "FALSE",
                                       "YES",
                                       "NO",
                                       "TRUEPREDICATE",
                                       "FALSEPREDICATE",
                                       "SUBQUERY",
                                       "FUNCTION",
                                       "CAST"};
  for (const char* reserved : kWords)
    if (word.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0) return true;
  return false;
}

static bool isIdentifierStart(QChar c) {
  return c.isLetter() || c == QLatin1Char('_');
}
static bool isIdentifierPart(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isIdentifier(QStringView word) {
  if (word.startsWith(QLatin1Char('@'))) word = word.mid(1);
  if (word.isEmpty() || !isIdentifierStart(word[0])) return false;
  for (QChar c : word)
    if (!isIdentifierPart(c)) return false;
  return true;
}

} // namespace detail

namespace {

using detail::isIdentifier;
using detail::isReservedWord;

enum class TokenType {
  End,
  Identifier,
  String,
  Number,
  Variable,
  Specifier,
  Operator,
  LeftParen,
  RightParen,
  LeftBrace,
  RightBrace,
  LeftBracket,
  RightBracket,
  Comma,
  Dot,
  Minus,
};

struct Token {
  TokenType type = TokenType::End;
  QString
      text; // identifier, string contents, number text, variable name, operator, specifier letter
  qsizetype position = 0;
  bool escaped = false; // an identifier written with "#"
};

constexpr int kMaxDepth = 200;

class Lexer {
public:
  explicit Lexer(const QString& text) : s_(text) {}

  QList<Token> tokens() {
    QList<Token> out;
    for (;;) {
      Token token = next();
      const bool end = token.type == TokenType::End;
      out.append(std::move(token));
      if (end) return out;
    }
  }

private:
  [[noreturn]] void fail(const QString& message, qsizetype position) const {
    throw ParseException(message, position);
  }

  QChar at(qsizetype i) const { return i < s_.size() ? s_[i] : QChar(); }

  QString identifierAt(qsizetype& i) const {
    const qsizetype start = i;
    if (i < s_.size() && (s_[i].isLetter() || s_[i] == QLatin1Char('_'))) {
      while (i < s_.size() && (s_[i].isLetterOrNumber() || s_[i] == QLatin1Char('_'))) ++i;
    }
    return s_.mid(start, i - start);
  }

  Token next() {
    while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
    Token token;
    token.position = i_;
    if (i_ >= s_.size()) return token;
    const QChar c = s_[i_];
    auto simple = [&](TokenType type, qsizetype length) {
      token.type = type;
      token.text = s_.mid(i_, length);
      i_ += length;
      return token;
    };
    auto op = [&](const char* canonical, qsizetype length) {
      token.type = TokenType::Operator;
      token.text = QLatin1String(canonical);
      i_ += length;
      return token;
    };
    const QChar d = at(i_ + 1);
    switch (c.unicode()) {
      case '(':
        return simple(TokenType::LeftParen, 1);
      case ')':
        return simple(TokenType::RightParen, 1);
      case '{':
        return simple(TokenType::LeftBrace, 1);
      case '}':
        return simple(TokenType::RightBrace, 1);
      case '[':
        return simple(TokenType::LeftBracket, 1);
      case ']':
        return simple(TokenType::RightBracket, 1);
      case ',':
        return simple(TokenType::Comma, 1);
      case '.':
        return simple(TokenType::Dot, 1);
      case '-':
        return simple(TokenType::Minus, 1);
      case '=':
        if (d == QLatin1Char('=')) return op("==", 2);
        if (d == QLatin1Char('<')) return op("<=", 2);
        if (d == QLatin1Char('>')) return op(">=", 2);
        return op("==", 1);
      case '!':
        if (d == QLatin1Char('=')) return op("!=", 2);
        return op("!", 1);
      case '<':
        if (d == QLatin1Char('=')) return op("<=", 2);
        if (d == QLatin1Char('>')) return op("!=", 2);
        return op("<", 1);
      case '>':
        if (d == QLatin1Char('=')) return op(">=", 2);
        return op(">", 1);
      case '&':
        if (d == QLatin1Char('&')) return op("&&", 2);
        fail(QStringLiteral("a single '&' (use && or AND)"), i_);
      case '|':
        if (d == QLatin1Char('|')) return op("||", 2);
        fail(QStringLiteral("a single '|' (use || or OR)"), i_);
      case '"':
      case '\'':
        return string(token);
      case '$': {
        ++i_;
        token.type = TokenType::Variable;
        token.text = identifierAt(i_);
        if (token.text.isEmpty())
          fail(QStringLiteral("a '$' without a variable name"), token.position);
        return token;
      }
      case '#': {
        ++i_;
        token.type = TokenType::Identifier;
        token.escaped = true;
        token.text = identifierAt(i_);
        if (token.text.isEmpty())
          fail(QStringLiteral("a '#' without a name after it"), token.position);
        return token;
      }
      case '@': {
        ++i_;
        const QString name = identifierAt(i_);
        if (name.isEmpty()) fail(QStringLiteral("an '@' without an operator name"), token.position);
        token.type = TokenType::Identifier;
        token.text = QLatin1Char('@') + name;
        return token;
      }
      case '%':
        return specifier(token);
      default:
        break;
    }
    if (c.isDigit()) return number(token);
    if (c.isLetter() || c == QLatin1Char('_')) {
      token.type = TokenType::Identifier;
      token.text = identifierAt(i_);
      return token;
    }
    fail(QLatin1String("an unexpected character '") + c + QLatin1Char('\''), i_);
  }

  Token string(Token& token) {
    const QChar quote = s_[i_++];
    QString text;
    for (;;) {
      if (i_ >= s_.size())
        fail(QStringLiteral("a string without its closing quote"), token.position);
      const QChar c = s_[i_++];
      if (c == quote) break;
      if (c == QLatin1Char('%') && at(i_) == QLatin1Char('%')) {
        // The writer doubles every percent sign, as format strings do.
        text += c;
        ++i_;
      } else if (c == QLatin1Char('\\')) {
        if (i_ >= s_.size()) fail(QStringLiteral("a string ends in a backslash"), i_ - 1);
        const QChar e = s_[i_++];
        switch (e.unicode()) {
          case 'n':
            text += QLatin1Char('\n');
            break;
          case 't':
            text += QLatin1Char('\t');
            break;
          case 'r':
            text += QLatin1Char('\r');
            break;
          case '0':
            text += QChar(u'\0');
            break;
          case 'u': {
            bool ok = false;
            const uint code = s_.mid(i_, 4).toUInt(&ok, 16);
            if (!ok || i_ + 4 > s_.size())
              fail(QStringLiteral("\\u needs four hexadecimal digits"), i_ - 2);
            text += QChar(char16_t(code));
            i_ += 4;
            break;
          }
          default:
            text += e;
            break;
        }
      } else {
        text += c;
      }
    }
    token.type = TokenType::String;
    token.text = std::move(text);
    return token;
  }

  Token number(Token& token) {
    const qsizetype start = i_;
    if (s_[i_] == QLatin1Char('0') &&
        (at(i_ + 1) == QLatin1Char('x') || at(i_ + 1) == QLatin1Char('X'))) {
      i_ += 2;
      while (i_ < s_.size() &&
             (s_[i_].isDigit() || QStringLiteral("abcdefABCDEF").contains(s_[i_])))
        ++i_;
    } else {
      while (i_ < s_.size() && s_[i_].isDigit()) ++i_;
      if (at(i_) == QLatin1Char('.') && at(i_ + 1).isDigit()) {
        ++i_;
        while (i_ < s_.size() && s_[i_].isDigit()) ++i_;
      }
      if ((at(i_) == QLatin1Char('e') || at(i_) == QLatin1Char('E')) &&
          (at(i_ + 1).isDigit() ||
           ((at(i_ + 1) == QLatin1Char('-') || at(i_ + 1) == QLatin1Char('+')) &&
            at(i_ + 2).isDigit()))) {
        i_ += 2;
        while (i_ < s_.size() && s_[i_].isDigit()) ++i_;
      }
    }
    if (i_ < s_.size() && (s_[i_].isLetter() || s_[i_] == QLatin1Char('_')))
      fail(QStringLiteral("a number runs into a name"), start);
    token.type = TokenType::Number;
    token.text = s_.mid(start, i_ - start);
    return token;
  }

  // %@, %K, %d, %i, %u and %f with the length modifiers l, ll, q, h, z.
  Token specifier(Token& token) {
    qsizetype j = i_ + 1;
    if (at(j) == QLatin1Char('%')) fail(QStringLiteral("'%%' outside a quoted string"), i_);
    while (QStringLiteral("lqhz").contains(at(j)) && !at(j).isNull()) ++j;
    const QChar conversion = at(j);
    QChar kind;
    switch (conversion.unicode()) {
      case '@':
        kind = QLatin1Char('@');
        break;
      case 'K':
        kind = QLatin1Char('K');
        break;
      case 'd':
      case 'i':
      case 'u':
        kind = QLatin1Char('d');
        break;
      case 'f':
      case 'g':
      case 'e':
        kind = QLatin1Char('f');
        break;
      default:
        fail(QStringLiteral("an unknown format specifier"), i_);
    }
    if ((kind == QLatin1Char('@') || kind == QLatin1Char('K')) && j != i_ + 1)
      fail(QStringLiteral("an unknown format specifier"), i_);
    token.type = TokenType::Specifier;
    token.text = kind;
    i_ = j + 1;
    return token;
  }

  const QString& s_;
  qsizetype i_ = 0;
};

class Parser {
public:
  Parser(const QString& format, const QList<FormatArgument>& arguments)
      : tokens_(Lexer(format).tokens()), arguments_(arguments), end_(format.size()) {}

  PredicatePtr parse() {
    PredicatePtr predicate = orPredicate();
    if (peek().type != TokenType::End) fail(QStringLiteral("unexpected text after the predicate"));
    if (argument_ < arguments_.size())
      throw ParseException(QStringLiteral("more arguments than format specifiers"), end_);
    return predicate;
  }

private:
  struct Depth {
    explicit Depth(Parser& parser) : p(parser) {
      if (++p.depth_ > kMaxDepth) p.fail(QStringLiteral("nesting too deep"));
    }
    ~Depth() { --p.depth_; }
    Parser& p;
  };

  const Token& peek(qsizetype ahead = 0) const {
    const qsizetype i = std::min(index_ + ahead, tokens_.size() - 1);
    return tokens_[i];
  }
  const Token& take() {
    const Token& token = tokens_[index_];
    if (index_ < tokens_.size() - 1) ++index_;
    return token;
  }
  [[noreturn]] void fail(const QString& message) const { failAt(message, peek().position); }
  [[noreturn]] static void failAt(const QString& message, qsizetype position) {
    throw ParseException(message, position);
  }

  bool isWord(const Token& token, const char* word) const {
    return token.type == TokenType::Identifier && !token.escaped &&
           token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }
  bool takeWord(const char* word) {
    if (!isWord(peek(), word)) return false;
    take();
    return true;
  }
  bool takeOperator(const char* op) {
    if (peek().type != TokenType::Operator || peek().text != QLatin1String(op)) return false;
    take();
    return true;
  }
  void expect(TokenType type, const char* what) {
    if (peek().type != type) fail(QLatin1String("expected ") + QLatin1String(what));
    take();
  }

  PredicatePtr orPredicate() {
    Depth depth(*this);
    QList<PredicatePtr> parts{andPredicate()};
    while (takeWord("OR") || takeOperator("||")) parts.append(andPredicate());
    return parts.size() == 1 ? parts.first() : Predicate::orPredicate(std::move(parts));
  }

  PredicatePtr andPredicate() {
    QList<PredicatePtr> parts{notPredicate()};
    while (takeWord("AND") || takeOperator("&&")) parts.append(notPredicate());
    return parts.size() == 1 ? parts.first() : Predicate::andPredicate(std::move(parts));
  }

  PredicatePtr notPredicate() {
    Depth depth(*this);
    if (takeWord("NOT") || takeOperator("!")) return Predicate::notPredicate(notPredicate());
    if (peek().type == TokenType::LeftParen) {
      take();
      PredicatePtr inner = orPredicate();
      expect(TokenType::RightParen, "')'");
      return inner;
    }
    if (takeWord("TRUEPREDICATE")) return Predicate::truePredicate();
    if (takeWord("FALSEPREDICATE")) return Predicate::falsePredicate();
    return comparison();
  }

  PredicatePtr comparison() {
    Modifier modifier = Modifier::Direct;
    bool none = false;
    if (takeWord("ANY") || takeWord("SOME"))
      modifier = Modifier::Any;
    else if (takeWord("ALL"))
      modifier = Modifier::All;
    else if (takeWord("NONE"))
      modifier = Modifier::Any, none = true;
    const qsizetype position = peek().position;
    ExpressionPtr left = expression();
    const Operator op = comparisonOperator();
    const Options options = comparisonOptions();
    ExpressionPtr right = expression();
    PredicatePtr predicate;
    try {
      predicate =
          ComparisonPredicate::make(std::move(left), std::move(right), op, modifier, options);
    } catch (const basis::InvalidArgument& error) {
      failAt(QString::fromUtf8(error.what()), position);
    }
    return none ? Predicate::notPredicate(std::move(predicate)) : predicate;
  }

  Operator comparisonOperator() {
    const Token& token = peek();
    if (token.type == TokenType::Operator) {
      static const struct {
        const char* text;
        Operator op;
      } kSymbols[] = {{"==", Operator::EqualTo},    {"!=", Operator::NotEqualTo},
                      {"<", Operator::LessThan},    {"<=", Operator::LessThanOrEqualTo},
                      {">", Operator::GreaterThan}, {">=", Operator::GreaterThanOrEqualTo}};
      for (const auto& symbol : kSymbols)
        if (token.text == QLatin1String(symbol.text)) {
          take();
          return symbol.op;
        }
    }
    static const struct {
      const char* word;
      Operator op;
    } kWords[] = {{"IN", Operator::In},
                  {"CONTAINS", Operator::Contains},
                  {"BEGINSWITH", Operator::BeginsWith},
                  {"ENDSWITH", Operator::EndsWith},
                  {"LIKE", Operator::Like},
                  {"MATCHES", Operator::Matches},
                  {"BETWEEN", Operator::Between}};
    for (const auto& word : kWords)
      if (takeWord(word.word)) return word.op;
    fail(QStringLiteral("expected a comparison operator"));
  }

  Options comparisonOptions() {
    if (peek().type != TokenType::LeftBracket) return 0;
    take();
    const Token& letters = peek();
    if (letters.type != TokenType::Identifier || letters.escaped)
      fail(QStringLiteral("expected options c, d or n"));
    Options options = 0;
    for (QChar c : letters.text) {
      switch (c.toLower().unicode()) {
        case 'c':
          options |= CaseInsensitive;
          break;
        case 'd':
          options |= DiacriticInsensitive;
          break;
        case 'n':
          options |= Normalized;
          break;
        default:
          fail(QStringLiteral("unknown option (expected c, d or n)"));
      }
    }
    take();
    expect(TokenType::RightBracket, "']'");
    return options;
  }

  const FormatArgument& argument(qsizetype position) {
    if (argument_ >= arguments_.size())
      failAt(QStringLiteral("a format specifier without an argument"), position);
    return arguments_[argument_++];
  }

  // The key path a %K argument names.
  QString keyPathArgument(qsizetype position) {
    const FormatArgument& arg = argument(position);
    const KeyValue* value = arg.valueIf();
    const QString* text = value && value->valueIf() ? value->valueIf()->stringIf() : nullptr;
    if (!text || text->isEmpty())
      failAt(QStringLiteral("%K needs a non-empty key path string"), position);
    return *text;
  }

  ExpressionPtr expression() {
    Depth depth(*this);
    const Token token = take();
    ExpressionPtr result;
    QString path; // a key path on SELF starts with its first component
    switch (token.type) {
      case TokenType::Identifier:
        if (token.escaped || token.text.startsWith(QLatin1Char('@')) ||
            !isReservedWord(token.text)) {
          path = token.text;
          break;
        }
        result = keywordExpression(token);
        break;
      case TokenType::Specifier:
        if (token.text == QLatin1String("K")) {
          path = keyPathArgument(token.position);
          break;
        }
        result = specifierExpression(token);
        break;
      case TokenType::String:
        result = Expression::constant(KeyValue(basis::Value(token.text)));
        break;
      case TokenType::Number:
        result = Expression::constant(KeyValue(numberValue(token.text, false, token.position)));
        break;
      case TokenType::Minus: {
        const Token& number = take();
        if (number.type != TokenType::Number)
          failAt(QStringLiteral("expected a number after '-'"), token.position);
        result = Expression::constant(KeyValue(numberValue(number.text, true, token.position)));
        break;
      }
      case TokenType::Variable:
        result = Expression::variable(token.text);
        break;
      case TokenType::LeftBrace:
        result = aggregate();
        break;
      case TokenType::End:
        failAt(QStringLiteral("unexpected end of the format, expected an expression"),
               token.position);
      default:
        failAt(QLatin1String("expected an expression, found '") + token.text + QLatin1Char('\''),
               token.position);
    }
    while (peek().type == TokenType::Dot) {
      take();
      const Token& component = take();
      QString next;
      if (component.type == TokenType::Identifier)
        next = component.text;
      else if (component.type == TokenType::Specifier && component.text == QLatin1String("K"))
        next = keyPathArgument(component.position);
      else
        failAt(QStringLiteral("expected a key after '.'"), component.position);
      path = path.isEmpty() ? next : path + QLatin1Char('.') + next;
    }
    if (path.isEmpty()) return result;
    try {
      return result ? Expression::keyPath(result, path) : Expression::keyPath(path);
    } catch (const basis::InvalidArgument& error) {
      failAt(QString::fromUtf8(error.what()), token.position);
    }
  }

  ExpressionPtr keywordExpression(const Token& token) {
    const QString word = token.text.toUpper();
    if (word == QLatin1String("SELF")) return Expression::evaluatedObject();
    if (word == QLatin1String("NIL") || word == QLatin1String("NULL"))
      return Expression::constant(KeyValue());
    if (word == QLatin1String("TRUE") || word == QLatin1String("YES"))
      return Expression::constant(KeyValue(basis::Value(true)));
    if (word == QLatin1String("FALSE") || word == QLatin1String("NO"))
      return Expression::constant(KeyValue(basis::Value(false)));
    if (word == QLatin1String("SUBQUERY")) return subquery();
    if (word == QLatin1String("FUNCTION")) return function(token.position);
    if (word == QLatin1String("CAST")) return cast(token.position);
    failAt(
        QLatin1String("the keyword ") + token.text + QLatin1String(" where an expression belongs"),
        token.position);
  }

  ExpressionPtr specifierExpression(const Token& token) {
    const FormatArgument& arg = argument(token.position);
    if (token.text == QLatin1String("@")) {
      if (const ExpressionPtr* expression = arg.expressionIf()) {
        if (!*expression) failAt(QStringLiteral("%@ was given no expression"), token.position);
        return *expression;
      }
      return Expression::constant(*arg.valueIf());
    }
    const basis::Value* value = arg.valueIf() ? arg.valueIf()->valueIf() : nullptr;
    if (token.text == QLatin1String("d")) {
      if (value && value->isBool())
        return Expression::constant(KeyValue(basis::Value(*value->toBool() ? 1 : 0)));
      if (!value || !value->isInteger())
        failAt(QStringLiteral("an integer specifier needs an integer argument"), token.position);
      return Expression::constant(KeyValue(*value));
    }
    if (!value || !value->isNumber())
      failAt(QStringLiteral("%f needs a number argument"), token.position);
    return Expression::constant(KeyValue(basis::Value(*value->toDouble())));
  }

  basis::Value numberValue(const QString& text, bool negative, qsizetype position) {
    bool ok = false;
    if (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"))) {
      const qulonglong u = text.mid(2).toULongLong(&ok, 16);
      if (!ok) failAt(QStringLiteral("a hexadecimal number out of range"), position);
      if (!negative) return basis::Value(u);
      if (u > 9223372036854775808ull) failAt(QStringLiteral("a number out of range"), position);
      return basis::Value(static_cast<long long>(0 - u));
    }
    const bool real = text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')) ||
                      text.contains(QLatin1Char('E'));
    const QString signedText = negative ? QLatin1Char('-') + text : text;
    if (!real) {
      const qlonglong s = signedText.toLongLong(&ok);
      if (ok) return basis::Value(s);
      if (!negative) {
        const qulonglong u = text.toULongLong(&ok);
        if (ok) return basis::Value(u);
      }
    }
    // QString::toDouble reads the C locale's form whatever the application's locale is.
    const double d = signedText.toDouble(&ok);
    if (!ok && !std::isinf(d)) failAt(QStringLiteral("a malformed number"), position);
    return basis::Value(d);
  }

  ExpressionPtr aggregate() {
    QList<ExpressionPtr> elements;
    if (peek().type != TokenType::RightBrace) {
      elements.append(expression());
      while (peek().type == TokenType::Comma) {
        take();
        elements.append(expression());
      }
    }
    expect(TokenType::RightBrace, "'}'");
    // A list of constants is one constant, as an array argument of %@ is.
    bool constants = true, values = true;
    for (const ExpressionPtr& element : elements) {
      constants = constants && element->type() == ExpressionType::ConstantValue;
      values = values && constants && element->constantValue().toValue().has_value();
    }
    if (!constants) return Expression::aggregate(std::move(elements));
    if (values) {
      basis::Value::Array array;
      for (const ExpressionPtr& element : elements)
        array.append(*element->constantValue().toValue());
      return Expression::constant(KeyValue(basis::Value(std::move(array))));
    }
    KeyValue::List list;
    for (const ExpressionPtr& element : elements) list.append(element->constantValue());
    return Expression::constant(KeyValue(std::move(list)));
  }

  ExpressionPtr subquery() {
    expect(TokenType::LeftParen, "'(' after SUBQUERY");
    ExpressionPtr collection = expression();
    expect(TokenType::Comma, "',' after the subquery's collection");
    if (peek().type != TokenType::Variable)
      fail(QStringLiteral("expected the subquery's $variable"));
    const QString variable = take().text;
    expect(TokenType::Comma, "',' after the subquery's variable");
    PredicatePtr predicate = orPredicate();
    expect(TokenType::RightParen, "')' closing SUBQUERY");
    return Expression::subquery(std::move(collection), variable, std::move(predicate));
  }

  // FUNCTION(operand, 'valueForKeyPath:', "path"): the written form of a key path whose
  // keys are not plain names.
  ExpressionPtr function(qsizetype position) {
    expect(TokenType::LeftParen, "'(' after FUNCTION");
    ExpressionPtr operand = expression();
    expect(TokenType::Comma, "','");
    if (peek().type != TokenType::String || peek().text != QLatin1String("valueForKeyPath:"))
      failAt(QStringLiteral("FUNCTION supports only 'valueForKeyPath:'"), position);
    take();
    expect(TokenType::Comma, "','");
    if (peek().type != TokenType::String) fail(QStringLiteral("expected the key path string"));
    const QString path = take().text;
    expect(TokenType::RightParen, "')' closing FUNCTION");
    try {
      return Expression::keyPath(operand, path);
    } catch (const basis::InvalidArgument& error) {
      failAt(QString::fromUtf8(error.what()), position);
    }
  }

  // CAST(seconds, "NSDate"): a date constant.
  ExpressionPtr cast(qsizetype position) {
    expect(TokenType::LeftParen, "'(' after CAST");
    ExpressionPtr operand = expression();
    expect(TokenType::Comma, "','");
    if (peek().type != TokenType::String || peek().text != QLatin1String("NSDate"))
      failAt(QStringLiteral("CAST supports only \"NSDate\""), position);
    take();
    expect(TokenType::RightParen, "')' closing CAST");
    const basis::Value* value = operand->type() == ExpressionType::ConstantValue
                                    ? operand->constantValue().valueIf()
                                    : nullptr;
    if (!value || !value->isNumber())
      failAt(QStringLiteral("CAST to a date needs a number of seconds"), position);
    return Expression::constant(KeyValue(basis::Value(basis::Date(*value->toDouble()))));
  }

  QList<Token> tokens_;
  const QList<FormatArgument>& arguments_;
  qsizetype end_;
  qsizetype index_ = 0;
  qsizetype argument_ = 0;
  int depth_ = 0;
};

} // namespace

PredicatePtr Predicate::withFormat(const QString& format, const QList<FormatArgument>& arguments) {
  return Parser(format, arguments).parse();
}

} // namespace predicate
