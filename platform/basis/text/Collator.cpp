#include "basis/text/Collator.h"

#include "basis/core/Error.h"
#include "basis/text/IcuText.h"

#include <unicode/coll.h>

#include <mutex>
#include <vector>

namespace basis {

// Holds the configured collator and a pool of clones. A comparison takes a clone from the
// pool (or makes one) and puts it back, so concurrent callers never share an ICU collator
// and a single-threaded caller reuses the same clone every time.
class Collator::Impl {
public:
  explicit Impl(std::unique_ptr<icu::Collator> prototype) : prototype_(std::move(prototype)) {}

  std::unique_ptr<icu::Collator> take() const {
    {
      std::lock_guard lock(mutex_);
      if (!pool_.empty()) {
        auto collator = std::move(pool_.back());
        pool_.pop_back();
        return collator;
      }
    }
    std::unique_ptr<icu::Collator> clone(prototype_->clone());
    if (!clone)
      throw basis::Exception(QStringLiteral("basis::Collator: out of memory cloning a collator"));
    return clone;
  }

  void give(std::unique_ptr<icu::Collator> collator) const {
    std::lock_guard lock(mutex_);
    pool_.push_back(std::move(collator));
  }

private:
  std::unique_ptr<icu::Collator> prototype_; // never used for comparing, only cloned
  mutable std::mutex mutex_;
  mutable std::vector<std::unique_ptr<icu::Collator>> pool_;
};

namespace {

// The POSIX locale ("en_US_POSIX", what LANG=C gives) stands for "no locale chosen". Its
// tailoring orders ASCII by code point and keeps case primary ("Zoo" before "apple", "Élan"
// after "Zoo"), which no language does and which defeats case-insensitive strengths, so a
// localized order there is the root order.
QStringView collationLocale(QStringView locale) {
  const bool posix = locale.compare(u"POSIX", Qt::CaseInsensitive) == 0 ||
                     locale.endsWith(u"_POSIX", Qt::CaseInsensitive) ||
                     locale.endsWith(u"-POSIX", Qt::CaseInsensitive);
  return posix ? QStringView() : locale;
}

} // namespace

Collator::Collator(QStringView locale, Options options) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu_text::localeFor(collationLocale(locale)), status));
  if (U_FAILURE(status) || !collator) {
    throw basis::Exception(QString::fromStdString(
        std::string("basis::Collator: no collation data for " + locale.toString().toStdString())));
  }
  icu::Collator::ECollationStrength strength = icu::Collator::TERTIARY;
  switch (options.strength) {
    case Strength::Primary:
      strength = icu::Collator::PRIMARY;
      break;
    case Strength::Secondary:
      strength = icu::Collator::SECONDARY;
      break;
    case Strength::Tertiary:
      strength = icu::Collator::TERTIARY;
      break;
    case Strength::Identical:
      strength = icu::Collator::IDENTICAL;
      break;
  }
  collator->setStrength(strength);
  // Canonically equivalent texts must compare equal whatever their normalization.
  collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  collator->setAttribute(UCOL_NUMERIC_COLLATION, options.numeric ? UCOL_ON : UCOL_OFF, status);
  if (U_FAILURE(status))
    throw basis::Exception(QStringLiteral("basis::Collator: cannot configure collator"));
  impl_ = std::make_shared<const Impl>(std::move(collator));
}

Collator Collator::caseAndDiacriticInsensitive(QStringView locale) {
  return Collator(locale, Options{Strength::Primary, false});
}

Collator Collator::standard(QStringView locale) {
  return Collator(locale, Options{Strength::Tertiary, true});
}

int Collator::compare(QStringView a, QStringView b) const {
  auto collator = impl_->take();
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result =
      collator->compare(icu_text::uchars(a), static_cast<int32_t>(a.size()), icu_text::uchars(b),
                        static_cast<int32_t>(b.size()), status);
  impl_->give(std::move(collator));
  if (U_FAILURE(status))
    throw basis::Exception(QStringLiteral("basis::Collator: comparison failed"));
  return static_cast<int>(result);
}

} // namespace basis
