#include "ui/pasteboard/RichText.h"

#include "Fundex/AttributedStrings/TextAttributes.h"

#include <QColor>
#include <QFont>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

namespace ui {

namespace attr = zentact::attributed;

namespace {

// --- writing

QByteArray escapeText(const QString& text) {
  QByteArray out;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += char(u);
    } else if (u == '\n' || u == 0x2029) {
      out += "\\par\n";
    } else if (u == 0x2028) {
      out += "\\line ";
    } else if (u == '\t') {
      out += "\\tab ";
    } else if (u >= 0x20 && u < 0x80) {
      out += char(u);
    } else if (u >= 0x80) {
      // Signed 16 bits, as RTF readers expect; "?" for readers without Unicode.
      out += "\\u" + QByteArray::number(static_cast<int>(static_cast<int16_t>(u))) + '?';
    }
  }
  return out;
}

QByteArray alignmentWord(const basis::Value& style) {
  const auto parsed = attr::paragraphStyleFromValue(style);
  if (!parsed) return "\\ql";
  switch (parsed->alignment) {
    case attr::TextAlignment::right:
      return "\\qr";
    case attr::TextAlignment::center:
      return "\\qc";
    case attr::TextAlignment::justified:
      return "\\qj";
    default:
      return "\\ql";
  }
}

} // namespace

QByteArray rtfFromAttributedString(const basis::AttributedString& text) {
  std::vector<QString> fonts{QStringLiteral("Helvetica")};
  std::vector<QColor> colors;
  const auto fontIndex = [&](const QString& family) {
    for (std::size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i] == family) return static_cast<int>(i);
    fonts.push_back(family);
    return static_cast<int>(fonts.size() - 1);
  };
  const auto colorIndex = [&](const QColor& color) {
    for (std::size_t i = 0; i < colors.size(); ++i)
      if (colors[i].rgb() == color.rgb()) return static_cast<int>(i + 1);
    colors.push_back(color);
    return static_cast<int>(colors.size());
  };

  QByteArray body;
  bool paragraphStart = true;
  text.enumerateAttributes(text.fullRange(), [&](const basis::AttributedString::Attributes& a,
                                                 basis::TextRange range, bool&) {
    QByteArray run = "{";
    const auto get = [&](const QString& name) -> const basis::Value* {
      const auto it = a.find(name);
      return it == a.end() ? nullptr : &it.value();
    };
    if (const basis::Value* v = get(attr::kFontAttribute)) {
      if (const auto font = attr::fontFromValue(*v)) {
        run += "\\f" + QByteArray::number(fontIndex(font->family()));
        run += "\\fs" + QByteArray::number(std::lround(font->pointSizeF() * 2));
        if (font->bold()) run += "\\b";
        if (font->italic()) run += "\\i";
      }
    }
    if (const basis::Value* v = get(attr::kForegroundColorAttribute)) {
      if (const auto color = attr::colorFromValue(*v))
        run += "\\cf" + QByteArray::number(colorIndex(*color));
    }
    if (const basis::Value* v = get(attr::kUnderlineStyleAttribute); v && v->toInt() != 0)
      run += "\\ul";
    if (const basis::Value* v = get(attr::kStrikethroughStyleAttribute); v && v->toInt() != 0)
      run += "\\strike";
    if (run.size() > 1) run += ' '; // ends the last control word
    const QString piece = text.string().mid(range.location, range.length);
    // Paragraph alignment goes at the start of each paragraph the run begins.
    const basis::Value* style = get(attr::kParagraphStyleAttribute);
    QString rest = piece;
    QByteArray escaped;
    while (!rest.isEmpty()) {
      if (paragraphStart) {
        escaped += "\\pard" + (style ? alignmentWord(*style) : QByteArray("\\ql")) + ' ';
        paragraphStart = false;
      }
      const qsizetype end = rest.indexOf(QLatin1Char('\n'));
      const QString part = end < 0 ? rest : rest.left(end + 1);
      escaped += escapeText(part);
      if (end >= 0) paragraphStart = true;
      rest = rest.mid(part.size());
    }
    if (const basis::Value* v = get(attr::kLinkAttribute); v && v->stringIf()) {
      QString url = *v->stringIf();
      url.replace(QLatin1Char('"'), QStringLiteral("%22"));
      run += "{\\field{\\*\\fldinst{HYPERLINK \"" + escapeText(url) + "\"}}{\\fldrslt " + escaped +
             "}}";
    } else {
      run += escaped;
    }
    body += run + "}";
  });

  QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
  for (std::size_t i = 0; i < fonts.size(); ++i)
    out +=
        "{\\f" + QByteArray::number(static_cast<int>(i)) + "\\fnil " + escapeText(fonts[i]) + ";}";
  out += "}\n{\\colortbl;";
  for (const QColor& c : colors)
    out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
           "\\blue" + QByteArray::number(c.blue()) + ";";
  out += "}\n" + body + "\n}";
  return out;
}

// --- reading

namespace {

// Windows-1252 for the bytes RTF writes as \'hh (its code page 1252 default).
char16_t fromCp1252(unsigned char byte) {
  static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  return (byte >= 0x80 && byte < 0xA0) ? high[byte - 0x80] : char16_t(byte);
}

enum class Destination { text, fontTable, colorTable, fieldInstruction, skip };

struct State {
  Destination destination = Destination::text;
  int font = -1;
  double size = 12;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int color = 0;
  int unicodeSkip = 1;
  attr::TextAlignment alignment = attr::TextAlignment::natural;
  QString link;
  bool operator==(const State&) const = default;
};

class Reader {
public:
  explicit Reader(const QByteArray& in) : in_(in) {}

  std::optional<basis::AttributedString> read() {
    if (!in_.startsWith("{\\rtf")) return std::nullopt;
    std::vector<State> stack;
    State state;
    int skipFallback = 0;
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        if (stack.size() >= static_cast<std::size_t>(kMaxRtfDepth)) return std::nullopt;
        stack.push_back(state);
        groupStart_ = true;
        continue;
      }
      if (c == '}') {
        ++pos_;
        if (stack.empty()) return std::nullopt;
        endGroup(state, stack.back());
        state = stack.back();
        stack.pop_back();
        if (stack.empty()) return finish(); // the document's group closed
        continue;
      }
      const bool atGroupStart = groupStart_;
      groupStart_ = false;
      if (c == '\\') {
        ++pos_;
        if (pos_ >= in_.size()) return std::nullopt;
        const char n = in_[pos_];
        if (n == '\\' || n == '{' || n == '}') {
          ++pos_;
          emitChar(state, char16_t(n), skipFallback);
        } else if (n == '\'') {
          if (pos_ + 2 >= in_.size()) return std::nullopt;
          bool ok = false;
          const int byte = in_.mid(pos_ + 1, 2).toInt(&ok, 16);
          if (!ok) return std::nullopt;
          pos_ += 3;
          emitChar(state, fromCp1252(static_cast<unsigned char>(byte)), skipFallback);
        } else if (n == '*') {
          ++pos_;
          ignorable_ = true;
        } else if (n == '~') {
          ++pos_;
          emitChar(state, u'\u00A0', skipFallback);
        } else if (n == '-' || n == '_' || n == '\n' || n == '\r') {
          ++pos_;
          if (n == '_') emitChar(state, u'\u2011', skipFallback);
          if (n == '\n' || n == '\r') emitChar(state, u'\n', skipFallback);
        } else if (std::isalpha(static_cast<unsigned char>(n))) {
          controlWord(state, skipFallback, atGroupStart);
        } else {
          ++pos_; // an unknown control symbol
        }
        continue;
      }
      ++pos_;
      if (c == '\r' || c == '\n') continue;
      emitChar(state, fromCp1252(static_cast<unsigned char>(c)), skipFallback);
    }
    return std::nullopt; // ended inside the document's group
  }

private:
  void controlWord(State& state, int& skipFallback, bool atGroupStart) {
    const qsizetype start = pos_;
    while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
    const QByteArray word = in_.mid(start, pos_ - start);
    bool hasParam = false;
    long long param = 0;
    const qsizetype numberStart = pos_;
    if (pos_ < in_.size() &&
        (in_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(in_[pos_])))) {
      ++pos_;
      while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_])) &&
             pos_ - numberStart < 10)
        ++pos_;
      param = in_.mid(numberStart, pos_ - numberStart).toLongLong(&hasParam);
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    const bool ignorable = ignorable_;
    ignorable_ = false;

    if (atGroupStart || ignorable) {
      if (word == "fonttbl") {
        state.destination = Destination::fontTable;
        return;
      }
      if (word == "colortbl") {
        state.destination = Destination::colorTable;
        colors_.clear();
        pendingColor_ = QColor(0, 0, 0);
        return;
      }
      if (word == "fldinst") {
        state.destination = Destination::fieldInstruction;
        instruction_.clear();
        return;
      }
      if (word == "fldrslt") {
        state.destination = Destination::text;
        state.link = fieldLink_;
        return;
      }
      static const QByteArrayList skipped = {"stylesheet", "info",     "pict",        "header",
                                             "footer",     "object",   "listtable",   "themedata",
                                             "generator",  "xmlnstbl", "latentstyles"};
      if (ignorable || skipped.contains(word)) {
        if (word != "field") state.destination = Destination::skip;
        if (word == "field") fieldLink_.clear();
        return;
      }
    }
    if (word == "field") {
      fieldLink_.clear();
      return;
    }
    if (state.destination == Destination::skip) return;
    if (word == "f") {
      state.font = static_cast<int>(param);
      if (state.destination == Destination::fontTable) fontNumber_ = static_cast<int>(param);
    } else if (word == "fs") {
      if (hasParam && param > 0 && param < 4000) state.size = param / 2.0;
    } else if (word == "b") {
      state.bold = !hasParam || param != 0;
    } else if (word == "i") {
      state.italic = !hasParam || param != 0;
    } else if (word == "ul") {
      state.underline = !hasParam || param != 0;
    } else if (word == "ulnone") {
      state.underline = false;
    } else if (word == "strike") {
      state.strike = !hasParam || param != 0;
    } else if (word == "cf") {
      state.color = static_cast<int>(param);
    } else if (word == "plain") {
      state.bold = state.italic = state.underline = state.strike = false;
      state.size = 12;
      state.color = 0;
    } else if (word == "pard") {
      state.alignment = attr::TextAlignment::natural;
    } else if (word == "ql") {
      state.alignment = attr::TextAlignment::left;
    } else if (word == "qr") {
      state.alignment = attr::TextAlignment::right;
    } else if (word == "qc") {
      state.alignment = attr::TextAlignment::center;
    } else if (word == "qj") {
      state.alignment = attr::TextAlignment::justified;
    } else if (word == "red" || word == "green" || word == "blue") {
      const int v = static_cast<int>(std::clamp<long long>(param, 0, 255));
      if (word == "red") pendingColor_.setRed(v);
      if (word == "green") pendingColor_.setGreen(v);
      if (word == "blue") pendingColor_.setBlue(v);
    } else if (word == "uc") {
      if (hasParam && param >= 0 && param < 10) state.unicodeSkip = static_cast<int>(param);
    } else if (word == "u") {
      if (!hasParam) return;
      emitChar(state, char16_t(static_cast<uint16_t>(param < 0 ? param + 65536 : param)),
               skipFallback);
      skipFallback = state.unicodeSkip;
      return;
    } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
      emitChar(state, u'\n', skipFallback);
    } else if (word == "tab") {
      emitChar(state, u'\t', skipFallback);
    } else if (word == "emdash") {
      emitChar(state, u'\u2014', skipFallback);
    } else if (word == "endash") {
      emitChar(state, u'\u2013', skipFallback);
    } else if (word == "bullet") {
      emitChar(state, u'\u2022', skipFallback);
    } else if (word == "lquote" || word == "rquote") {
      emitChar(state, word == "lquote" ? u'\u2018' : u'\u2019', skipFallback);
    } else if (word == "ldblquote" || word == "rdblquote") {
      emitChar(state, word == "ldblquote" ? u'\u201C' : u'\u201D', skipFallback);
    }
  }

  void emitChar(const State& state, char16_t c, int& skipFallback) {
    if (skipFallback > 0) {
      // The fallback characters after \uN stand for the same character.
      --skipFallback;
      return;
    }
    switch (state.destination) {
      case Destination::skip:
        return;
      case Destination::fontTable:
        if (c == ';') {
          fonts_[fontNumber_] = fontName_.trimmed();
          fontName_.clear();
        } else {
          fontName_ += QChar(c);
        }
        return;
      case Destination::colorTable:
        if (c == ';') {
          colors_.push_back(pendingColor_);
          pendingColor_ = QColor(0, 0, 0);
        }
        return;
      case Destination::fieldInstruction:
        instruction_ += QChar(c);
        return;
      case Destination::text:
        break;
    }
    if (c == 0) return;
    // Fonts are costly to make, so attributes are made again only when the state changed.
    if (!attributesState_ || !(*attributesState_ == state)) {
      basis::AttributedString::Attributes a = attributesOf(state);
      attributesState_ = state;
      if (a != pendingAttributes_) {
        flush();
        pendingAttributes_ = std::move(a);
      }
    }
    pending_ += QChar(c);
  }

  basis::AttributedString::Attributes attributesOf(const State& state) const {
    basis::AttributedString::Attributes a;
    const auto family = fonts_.find(state.font);
    QFont font(family != fonts_.end() ? family->second : QStringLiteral("Helvetica"));
    font.setPointSizeF(state.size);
    font.setBold(state.bold);
    font.setItalic(state.italic);
    a[attr::kFontAttribute] = attr::fontValue(font);
    // Colour 0 is the reader's default (the table's empty first entry).
    if (state.color > 0 && state.color < static_cast<int>(colors_.size()))
      a[attr::kForegroundColorAttribute] = attr::colorValue(colors_[state.color]);
    if (state.underline) a[attr::kUnderlineStyleAttribute] = attr::kSingleLineStyle;
    if (state.strike) a[attr::kStrikethroughStyleAttribute] = attr::kSingleLineStyle;
    if (!state.link.isEmpty()) a[attr::kLinkAttribute] = state.link;
    if (state.alignment != attr::TextAlignment::natural) {
      attr::ParagraphStyle style;
      style.alignment = state.alignment;
      a[attr::kParagraphStyleAttribute] = attr::paragraphStyleValue(style);
    }
    return a;
  }

  void endGroup(const State& inner, const State&) {
    if (inner.destination == Destination::fontTable && !fontName_.trimmed().isEmpty()) {
      fonts_[fontNumber_] = fontName_.trimmed();
      fontName_.clear();
    }
    if (inner.destination == Destination::fieldInstruction) {
      // HYPERLINK "url" (switches after the address are ignored).
      const QString text = instruction_.trimmed();
      if (text.startsWith(QLatin1String("HYPERLINK"))) {
        const qsizetype open = text.indexOf(QLatin1Char('"'));
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('"'), open + 1);
        if (close > open) fieldLink_ = text.mid(open + 1, close - open - 1);
      }
    }
  }

  std::optional<basis::AttributedString> finish() {
    flush();
    return out_;
  }

  // Characters of equal attributes are gathered into one run before they are added.
  void flush() {
    if (!pending_.isEmpty()) out_.append(basis::AttributedString(pending_, pendingAttributes_));
    pending_.clear();
  }

  const QByteArray& in_;
  qsizetype pos_ = 0;
  bool groupStart_ = false;
  bool ignorable_ = false;
  std::map<int, QString> fonts_;
  int fontNumber_ = 0;
  QString fontName_;
  std::vector<QColor> colors_;
  QColor pendingColor_{0, 0, 0};
  QString instruction_;
  QString fieldLink_;
  basis::AttributedString out_;
  QString pending_;
  basis::AttributedString::Attributes pendingAttributes_;
  std::optional<State> attributesState_;
};

} // namespace

std::optional<basis::AttributedString> attributedStringFromRtf(const QByteArray& rtf) {
  return Reader(rtf).read();
}

} // namespace ui
