#pragma once
// Unicode normalization, and equality and hashing under canonical equivalence.
//
// QString's own == and qHash compare code units literally: "é" precomposed (U+00E9) and
// "e" + U+0301 differ. The functions here treat canonically equivalent texts as equal,
// which is what a user sees. Both notions stay available; pick per use. Free functions,
// any thread.

#include <QString>
#include <QStringView>

#include <cstddef>

namespace basis {

enum class NormalizationForm { NFC, NFD, NFKC, NFKD };

QString normalized(QStringView text, NormalizationForm form);
bool isNormalized(QStringView text, NormalizationForm form);

// Whether the two texts are canonically equivalent.
bool canonicallyEqual(QStringView a, QStringView b);
// A hash that is equal for canonically equivalent texts (the hash of the NFD form).
size_t canonicalHash(QStringView text, size_t seed = 0);

// Function objects for hashed containers keyed by canonical equivalence.
struct CanonicalHasher {
  size_t operator()(QStringView text) const { return canonicalHash(text); }
};
struct CanonicalEquality {
  bool operator()(QStringView a, QStringView b) const { return canonicallyEqual(a, b); }
};

} // namespace basis
