#pragma once
// Locale-aware string ordering (ICU collation).
//
// Creating a collator loads locale data and is far slower than a comparison, so callers
// that sort or compare repeatedly create one Collator and keep it. A Collator is
// immutable after construction; compare() may be called from any number of threads at
// once (each concurrent caller borrows its own clone of the underlying ICU collator).
// Copies share the same state.

#include <QString>
#include <QStringView>

#include <memory>

namespace basis {

class Collator {
public:
  enum class Strength {
    Primary,   // base letters only: ignores case, diacritics and width
    Secondary, // plus diacritics
    Tertiary,  // plus case and width (the default)
    Identical, // everything, down to code points after normalization
  };
  struct Options {
    Strength strength = Strength::Tertiary;
    // Digit sequences compare by numeric value: "file2" < "file10".
    bool numeric = false;
  };

  // A collator for the locale ("de", "sv_SE", "en-US"; empty: the root collation).
  // An unknown locale falls back to its nearest known parent, ultimately the root; the POSIX
  // locale ("en_US_POSIX") takes the root collation.
  Collator(QStringView locale, Options options);
  // Case-, diacritic- and width-insensitive localized order (equal means "same name").
  static Collator caseAndDiacriticInsensitive(QStringView locale);
  // The order a file browser uses: digit runs by numeric value ("file2" < "file10"),
  // case and diacritics only as tie-breakers after the base letters.
  static Collator standard(QStringView locale);

  // <0, 0 or >0 as a sorts before, the same as, or after b.
  int compare(QStringView a, QStringView b) const;
  bool lessThan(QStringView a, QStringView b) const { return compare(a, b) < 0; }
  bool equal(QStringView a, QStringView b) const { return compare(a, b) == 0; }

  class Impl;

private:
  std::shared_ptr<const Impl> impl_;
};

} // namespace basis
