#pragma once
// Fonts the user picks, stored in preferences as short texts, and a font's line
// height, weight label and display label.
//
// Stored text: a name, then optionally "/" and the point size ("%.0f", halves to even).
// The name is a one-letter weight code when the font is the system font at one of the
// nine standard weights ("r", "u", "t", "l", "m", "s", "b", "h", "k"), else the font's
// name: its family, followed by "-" and its style when it has a style name of its own.
// The size is written only when it differs from the default size (the system font's
// size raised to a whole number). So the system font at the default size is "r", the
// bold system font at 15 points "b/15". These texts stay readable by every later
// version. Reading never fails: whatever is not understood falls back to the system
// font and the default size.
//
// Fonts need the application's QGuiApplication (font database); call from the thread
// that owns it.

#include <QFont>
#include <QString>

#include <optional>

namespace zentact::fonts {

// The nine standard weights, in the order a font is compared with them.
enum class SystemFontWeight {
  regular,
  ultraLight,
  thin,
  light,
  medium,
  semibold,
  bold,
  heavy,
  black
};

// The system's general font at the size and weight.
QFont systemFont(double pointSize, SystemFontWeight weight = SystemFontWeight::regular);
// The system font's point size, not rounded.
double systemFontSize();
// The size written as no size: the system font size raised to a whole number.
double defaultFontSize();

QString stringRepresentation(const QFont& font);
// The font a stored text names; the system font at the default size for none.
QFont fontWithStringRepresentation(const std::optional<QString>& text);
// The name and point size a stored text gives, the size being the default size where the
// text gives none (or none that reads).
struct StoredFont {
  QString name;
  double pointSize = 0;
};
StoredFont parseStringRepresentation(const std::optional<QString>& text);
// The font a stored name stands for on this system: the system font for a weight code,
// else the installed font of that name; none when there is no such font here.
std::optional<QFont> namedFont(const QString& name, double pointSize);
// The font's name in the stored form (family, or family "-" style).
QString fontName(const QFont& font);
// The installed font of that name at the size; none when no such font is installed.
std::optional<QFont> installedFont(const QString& name, double pointSize);
// The PostScript name in the name table of the face the font is drawn with; empty when
// that face has none.
QString postScriptName(const QFont& font);
// What a font claims to be, as far as its name and the font database tell (a font drawn
// bold or slanted by the system for want of such a face still counts as asked).
struct FontTraits {
  int weight = QFont::Normal;
  // Italic or oblique.
  bool italic = false;
  bool condensed = false;
  bool monospace = false;
  bool operator==(const FontTraits&) const = default;
};
FontTraits fontTraits(const QFont& font);
// Height of one line holding an emoji in the font, leading included, raised to a whole number.
double lineHeight(const QFont& font);
// The localized weight label ("Regular", "Semi-Bold", …); "Regular" for any font that is
// not the system font at a standard weight.
std::optional<QString> displayType(const QFont& font);
// The display name ("System" without one) and the size: "DejaVu Sans 12".
QString displayNameAndSize(const QFont& font);

} // namespace zentact::fonts
