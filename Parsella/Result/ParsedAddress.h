#pragma once
// ParsedAddress: one postal address split into components. An immutable value with
// equality (canonical equivalence of each component); any thread.
//
// The single-line form is the address's identity in a parse result (the payload of the
// addresses range key) and its form in debug lines; the multi-line form is for display.

#include <QString>

#include <optional>

namespace zentact {

class ParsedAddress {
public:
  using Component = std::optional<QString>;
  enum class AddressFormattingStyle { singleLine, multiLine };

  ParsedAddress() = default;
  // Stores the six components as given (no trimming, no re-casing).
  ParsedAddress(Component street, Component subLocality, Component city, Component state,
                Component postalCode, Component country)
      : street_(std::move(street)),
        subLocality_(std::move(subLocality)),
        city_(std::move(city)),
        state_(std::move(state)),
        postalCode_(std::move(postalCode)),
        country_(std::move(country)) {}

  const Component& street() const { return street_; }
  // The district or neighbourhood within the city.
  const Component& subLocality() const { return subLocality_; }
  const Component& city() const { return city_; }
  // The region, province or state.
  const Component& state() const { return state_; }
  const Component& postalCode() const { return postalCode_; }
  const Component& country() const { return country_; }

  // singleLine: "street, subLocality, city, state postalCode, country" without the empty
  // entries; multiLine: the lines the address's country writes (DisplayFormatter.h).
  QString localizedString(AddressFormattingStyle style) const;

  // Each component merged with the other's (mergedComponent), this address's first.
  ParsedAddress merged(const ParsedAddress& other) const;
  // Two readings of one component: the trimmed one that contains the other (locale-aware,
  // ignoring case), else the longer, else this one; none when both are blank.
  static Component mergedComponent(const Component& a, const Component& b);

  bool operator==(const ParsedAddress& other) const;
  bool operator!=(const ParsedAddress& other) const { return !(*this == other); }

private:
  Component street_;
  Component subLocality_;
  Component city_;
  Component state_;
  Component postalCode_;
  Component country_;
};

} // namespace zentact
