#pragma once
// The hash behind the index bar's cache signatures: values enter rounded to whole
// numbers (ties to even; 0 when not finite or out of range), so sub-pixel noise does not
// change a signature. FNV-1a over each value's bytes; signatures are compared only
// within one run.

#include <cmath>
#include <cstdint>

namespace zentact::fastscroll {

inline long long roundedForHash(double value) {
  if (!std::isfinite(value)) return 0;
  const double r = std::nearbyint(value);
  if (r < -9.2e18 || r > 9.2e18) return 0;
  return (long long)r;
}

class SignatureHasher {
public:
  SignatureHasher& add(long long value) {
    for (int i = 0; i < 8; ++i) {
      h_ ^= (std::uint64_t(value) >> (8 * i)) & 0xff;
      h_ *= 1099511628211ull;
    }
    return *this;
  }
  SignatureHasher& addRounded(double value) { return add(roundedForHash(value)); }
  long long value() const { return (long long)h_; }

private:
  std::uint64_t h_ = 14695981039346656037ull;
};

} // namespace zentact::fastscroll
