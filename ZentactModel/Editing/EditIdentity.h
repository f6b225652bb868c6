#pragma once
// The generic vocabulary for identities that an edit can replace: a domain names what
// identifies one of its entities (IdentityPayload), where an edit came from
// (OriginPayload) and what it attaches to a change of identities (TransitionPayload).
// EditIdentityTransition records one such change; EditIdentityTransitionResolver indexes
// the transitions of one publication and answers what became of an identity.
//
// Everything here is an immutable value, usable on any thread. The resolver checks its
// transitions when built and throws EditIdentityTransitionResolverException for the
// first broken rule; resolving never fails.

#include "basis/core/Error.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <concepts>
#include <optional>

namespace zentact {

template <class D>
concept EditPipelineDomain = requires {
  typename D::IdentityPayload;
  typename D::OriginPayload;
  typename D::TransitionPayload;
}
&&std::equality_comparable<typename D::IdentityPayload>;

template <EditPipelineDomain Domain>
struct EditIdentity {
  typename Domain::IdentityPayload payload;
  bool operator==(const EditIdentity& other) const { return payload == other.payload; }
};

template <EditPipelineDomain Domain>
size_t qHash(const EditIdentity<Domain>& identity, size_t seed = 0) {
  return qHash(identity.payload, seed);
}

template <EditPipelineDomain Domain>
struct EditIdentityTransition {
  QSet<EditIdentity<Domain>> retired;
  QSet<EditIdentity<Domain>> introduced;
  // The introduced identity that holders of any retired one follow; none when the
  // change has no single successor.
  std::optional<EditIdentity<Domain>> continuation;
  typename Domain::TransitionPayload payload;
};

template <EditPipelineDomain Domain>
class EditIdentityResolution {
public:
  enum class Kind { unchanged, resolved, unresolved };
  using Identity = EditIdentity<Domain>;

  static EditIdentityResolution unchanged(Identity identity) {
    return {Kind::unchanged, std::move(identity), {}};
  }
  static EditIdentityResolution resolved(Identity identity) {
    return {Kind::resolved, std::move(identity), {}};
  }
  static EditIdentityResolution unresolved(Identity retired, QSet<Identity> introduced) {
    return {Kind::unresolved, std::move(retired), std::move(introduced)};
  }

  Kind kind() const { return kind_; }
  // The identity asked about (unchanged), the final one (resolved) or the retired one
  // whose transition has no continuation (unresolved).
  const Identity& identity() const { return identity_; }
  // Only for unresolved: that transition's introduced identities.
  const QSet<Identity>& introduced() const { return introduced_; }

  bool operator==(const EditIdentityResolution& other) const {
    return kind_ == other.kind_ && identity_ == other.identity_ && introduced_ == other.introduced_;
  }

private:
  EditIdentityResolution(Kind kind, Identity identity, QSet<Identity> introduced)
      : kind_(kind), identity_(std::move(identity)), introduced_(std::move(introduced)) {}
  Kind kind_;
  Identity identity_;
  QSet<Identity> introduced_;
};

enum class EditIdentityTransitionResolverError {
  emptyRetiredSet,
  emptyIntroducedSet,
  continuationNotIntroduced,
  ambiguousRetirement,
  cycle
};

class EditIdentityTransitionResolverException : public basis::Exception {
public:
  explicit EditIdentityTransitionResolverException(EditIdentityTransitionResolverError error);
  EditIdentityTransitionResolverError error() const { return error_; }

private:
  EditIdentityTransitionResolverError error_;
};

template <EditPipelineDomain Domain>
class EditIdentityTransitionResolver {
public:
  using Identity = EditIdentity<Domain>;
  using Transition = EditIdentityTransition<Domain>;
  using Resolution = EditIdentityResolution<Domain>;
  using Error = EditIdentityTransitionResolverError;

  explicit EditIdentityTransitionResolver(const QList<Transition>& transitions) {
    for (const auto& transition : transitions) {
      if (transition.retired.isEmpty()) fail(Error::emptyRetiredSet);
      if (transition.introduced.isEmpty()) fail(Error::emptyIntroducedSet);
      if (transition.continuation && !transition.introduced.contains(*transition.continuation))
        fail(Error::continuationNotIntroduced);
      for (const auto& identity : transition.retired) {
        if (transitionByRetiredIdentity_.contains(identity)) fail(Error::ambiguousRetirement);
        transitionByRetiredIdentity_.insert(identity, transition);
      }
    }
    // Each chain is walked afresh; a chain that meets an identity twice never ends.
    for (auto it = transitionByRetiredIdentity_.cbegin(); it != transitionByRetiredIdentity_.cend();
         ++it) {
      QSet<Identity> visited;
      Identity current = it.key();
      for (auto found = transitionByRetiredIdentity_.constFind(current);
           found != transitionByRetiredIdentity_.cend();
           found = transitionByRetiredIdentity_.constFind(current)) {
        if (!found->continuation) break;
        if (visited.contains(current)) fail(Error::cycle);
        visited.insert(current);
        current = *found->continuation;
      }
    }
  }

  const QHash<Identity, Transition>& transitionByRetiredIdentity() const {
    return transitionByRetiredIdentity_;
  }

  Resolution resolve(const Identity& identity) const {
    if (!transitionByRetiredIdentity_.contains(identity)) return Resolution::unchanged(identity);
    Identity current = identity;
    for (;;) {
      const Transition& transition = transitionByRetiredIdentity_[current];
      if (!transition.continuation) return Resolution::unresolved(current, transition.introduced);
      current = *transition.continuation;
      if (!transitionByRetiredIdentity_.contains(current)) return Resolution::resolved(current);
    }
  }

private:
  [[noreturn]] static void fail(Error error) {
    throw EditIdentityTransitionResolverException(error);
  }
  QHash<Identity, Transition> transitionByRetiredIdentity_;
};

} // namespace zentact
