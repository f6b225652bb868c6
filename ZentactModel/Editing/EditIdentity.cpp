#include "EditIdentity.h"

namespace zentact {

namespace {
QString resolverErrorText(EditIdentityTransitionResolverError error) {
  switch (error) {
    case EditIdentityTransitionResolverError::emptyRetiredSet:
      return QStringLiteral("emptyRetiredSet");
    case EditIdentityTransitionResolverError::emptyIntroducedSet:
      return QStringLiteral("emptyIntroducedSet");
    case EditIdentityTransitionResolverError::continuationNotIntroduced:
      return QStringLiteral("continuationNotIntroduced");
    case EditIdentityTransitionResolverError::ambiguousRetirement:
      return QStringLiteral("ambiguousRetirement");
    case EditIdentityTransitionResolverError::cycle:
      return QStringLiteral("cycle");
  }
  return {};
}
} // namespace

EditIdentityTransitionResolverException::EditIdentityTransitionResolverException(
    EditIdentityTransitionResolverError error)
    : basis::Exception(resolverErrorText(error)), error_(error) {}

} // namespace zentact
