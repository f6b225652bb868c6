#include "ZentactModel/GroupDovi/GroupDoviStoreError.h"

#include <gtest/gtest.h>

using namespace zentact;
using Error = GroupDoviStoreError;
using Kind = GroupDoviStoreError::Kind;

TEST(GroupDoviStoreError, TextsNameTheFieldConcerned) {
  EXPECT_EQ(Error(Kind::invalidPlaceholderKey, QStringLiteral("custom.x")).errorDescription(),
            QStringLiteral("The fill-in field “custom.x” is not valid."));
  EXPECT_EQ(Error(Kind::invalidAlternateNameFields, QStringLiteral("recipient.firstName"))
                .errorDescription(),
            QStringLiteral("The alternate names for “recipient.firstName” are not valid."));
  EXPECT_EQ(Error(Kind::missingEntity, QStringLiteral("GroupDoviSendRun")).errorDescription(),
            QStringLiteral(
                "Dorid Udode’s saved data couldn’t be opened. Quit Zentact and open it again."));
  EXPECT_EQ(
      Error(Kind::renderedBatchDoesNotMatchTemplate).errorDescription(),
      QStringLiteral(
          "The template changed after the preview was created. Review the messages again before "
          "continuing."));
  EXPECT_EQ(Error(Kind::invalidRunTransition,
                  std::pair{GroupDoviRunStatus::completed, GroupDoviRunStatus::dispatching})
                .errorDescription(),
            Error(Kind::handoffAttemptDoesNotMatch).errorDescription());
  for (int kind = 0; kind <= int(Kind::invalidHistoryRecord); ++kind)
    EXPECT_FALSE(Error(Kind(kind)).errorDescription().isEmpty()) << kind;
}

TEST(GroupDoviStoreError, EqualityComparesThePayload) {
  EXPECT_EQ(Error(Kind::unsupportedSyntaxVersion, std::int16_t(2)),
            Error(Kind::unsupportedSyntaxVersion, std::int16_t(2)));
  EXPECT_NE(Error(Kind::unsupportedSyntaxVersion, std::int16_t(2)),
            Error(Kind::unsupportedSyntaxVersion, std::int16_t(3)));
  EXPECT_NE(Error(Kind::duplicatePlaceholderKey, QStringLiteral("a")),
            Error(Kind::invalidPlaceholderKey, QStringLiteral("a")));
  EXPECT_NE(Error(Kind::invalidRecipientTransition,
                  std::pair{GroupDoviRecipientStatus::ready, GroupDoviRecipientStatus::failed}),
            Error(Kind::invalidRecipientTransition,
                  std::pair{GroupDoviRecipientStatus::ready, GroupDoviRecipientStatus::excluded}));
}
