#include "Fundex/UniformTypeIdentifiers/DocumentTypes.h"

#include <gtest/gtest.h>

using zentact::UTType;

TEST(DocumentTypes, Identifiers) {
  EXPECT_EQ(UTType::opml().identifier(), u"org.opml.opml");
  EXPECT_EQ(UTType::freemind().identifier(), u"org.freemind.mm");
  EXPECT_EQ(UTType::markdown().identifier(), u"net.daringfireball.markdown");
  EXPECT_EQ(UTType::xmind().identifier(), u"org.xmind.openformat.xmind");
  EXPECT_EQ(UTType::opml(), UTType(QStringLiteral("org.opml.opml")));
  EXPECT_NE(UTType::opml(), UTType::xmind());
}
