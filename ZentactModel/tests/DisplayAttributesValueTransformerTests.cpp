#include "ZentactModel/Shared/Utilities/DisplayAttributesValueTransformer.h"

#include "Fundex/AttributedStrings/TextAttributes.h"
#include "ModelTestSupport.h"
#include "ZentactModel/Shared/Utilities/NotesAutoLinkifier.h"

#include <gtest/gtest.h>

namespace zentact {
namespace {

using attributed::kFontAttribute;
using attributed::kLinkAttribute;

class NotesTransformerTest : public ::testing::Test {
protected:
  void SetUp() override { modeltest::ensureGuiApplication(); }

  // Display, then store what was displayed.
  std::optional<basis::AttributedString> roundTrip(const basis::AttributedString& stored) {
    return transformer.reverseTransformedValue(transformer.transformedValue(stored));
  }
  std::vector<QString> links(const basis::AttributedString& text) {
    std::vector<QString> found;
    text.enumerateAttribute(kLinkAttribute, text.fullRange(),
                            [&](const basis::Value& v, basis::TextRange r, bool&) {
                              if (!v.isNull())
                                found.push_back(text.string().mid(r.location, r.length) +
                                                QStringLiteral(" => ") + *v.stringIf());
                            });
    return found;
  }

  DisplayAttributesValueTransformer transformer;
};

TEST_F(NotesTransformerTest, PassesNothingAndEmptyTextThrough) {
  EXPECT_FALSE(transformer.transformedValue(std::nullopt));
  EXPECT_EQ(transformer.transformedValue(basis::AttributedString()), basis::AttributedString());
  EXPECT_FALSE(transformer.reverseTransformedValue(std::nullopt));
  EXPECT_FALSE(transformer.reverseTransformedValue(basis::AttributedString()));
}

TEST_F(NotesTransformerTest, DerivedLinksAndDefaultsAreNeverStored) {
  transformer.configureForDisplayText(false);
  transformer.font = QStringLiteral("r/14");
  transformer.color = QStringLiteral("#FF112233");
  basis::AttributedString stored(
      QStringLiteral("See www.example.com or call +1 415 555 0132. Jane"));
  // The user's own link on a name stays a link.
  stored.addAttribute(kLinkAttribute, QStringLiteral("mailto:jane@example.com"), {45, 4});
  stored.addAttribute(attributed::kOriginalFontAttribute, QStringLiteral("r/9"), {0, 3});

  const auto shown = transformer.transformedValue(stored);
  ASSERT_TRUE(shown);
  EXPECT_EQ(links(*shown), (std::vector<QString>{"www.example.com => http://www.example.com",
                                                 "+1 415 555 0132 => tel:+14155550132",
                                                 "Jane => mailto:jane@example.com"}));
  EXPECT_EQ(shown->attribute(kFontAttribute, 10), basis::Value(QStringLiteral("r/14")));
  // Shown again (as if the display had been stored): the same links once more.
  EXPECT_EQ(links(*transformer.transformedValue(*shown)), links(*shown));

  const auto back = transformer.reverseTransformedValue(shown);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->string(), stored.string());
  EXPECT_EQ(links(*back), (std::vector<QString>{"Jane => mailto:jane@example.com"}));
  EXPECT_TRUE(back->attribute(kFontAttribute, 10).isNull());
  EXPECT_TRUE(back->attribute(attributed::kForegroundColorAttribute, 10).isNull());
  EXPECT_TRUE(back->attribute(attributed::kOriginalFontAttribute, 0).isNull());
}

TEST_F(NotesTransformerTest, LinksThatRepeatTheirTextAreDroppedWhenStored) {
  const struct {
    const char* text;
    const char* link;
    bool kept;
  } cases[] = {
      {"www.example.com", "https://www.example.com", false},
      {"www.example.com", "www.example.com", false},
      {"www.example.com", "https://www.other.com", true},
      {"+1 (415) 555-0132", "tel:+14155550132", false},
      {"Jane", "tel:+14155550132", true},
      {"https://example.com/a", "https://example.com/a", false},
      {"ftp://example.com/a", "ftp://example.com/a", true},
  };
  for (const auto& c : cases) {
    basis::AttributedString text(QString::fromUtf8(c.text));
    text.addAttribute(kLinkAttribute, QString::fromUtf8(c.link), text.fullRange());
    const auto stored = transformer.reverseTransformedValue(text);
    EXPECT_EQ(!stored->attribute(kLinkAttribute, 0).isNull(), c.kept) << c.text << " " << c.link;
  }
}

TEST_F(NotesTransformerTest, FriendlyMailLinksComeBackRawUnlessTheEditedLabelIsKept) {
  transformer.makeFriendlyKnownDoviLinks = true;
  transformer.friendlyLinkDisplayStringProvider = [](const QString& link) {
    return link.startsWith(QLatin1String("message:")) ? QStringLiteral("Mail from Jane") : link;
  };
  const basis::AttributedString stored(QStringLiteral("Re: message:<abc@example.com> ok"));
  const auto shown = transformer.transformedValue(stored);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->string(), QStringLiteral("Re: Mail from Jane ok"));
  EXPECT_FALSE(shown->attribute(kFriendlyLinkRestorationAttribute, 5).isNull());
  EXPECT_EQ(transformer.reverseTransformedValue(shown)->string(), stored.string());

  // Edited label with edits preserved: the label is stored as a link.
  transformer.preservesEditedFriendlyLinkText = true;
  auto edited = *transformer.transformedValue(stored);
  edited.replaceCharacters({4, 4}, QStringLiteral("Note"));
  const auto back = transformer.reverseTransformedValue(edited);
  EXPECT_EQ(back->string(), QStringLiteral("Re: Note from Jane ok"));
  EXPECT_EQ(back->attribute(kLinkAttribute, 5),
            basis::Value(QStringLiteral("message:<abc@example.com>")));
  EXPECT_TRUE(back->attribute(kFriendlyLinkRestorationAttribute, 5).isNull());

  // Too short to hold a mail link: not searched.
  EXPECT_EQ(transformer.transformedValue(basis::AttributedString(QStringLiteral("abc")))->string(),
            QStringLiteral("abc"));
}

TEST_F(NotesTransformerTest, LongNotesAreShownWithoutAutolinks) {
  transformer.autoLinkDisplayLinks = true;
  transformer.maximumAutoLinkedDisplayTextLength = 1000;
  const QString link = QStringLiteral("www.example.com ");
  modeltest::LogRecorder log;
  for (const qsizetype length : {999, 1000}) {
    const QString text = link + QString(length - link.size(), QLatin1Char('x'));
    const auto shown = transformer.transformedValue(basis::AttributedString(text));
    EXPECT_EQ(shown->attribute(kLinkAttribute, 0).isNull(), length == 1000) << length;
  }
  EXPECT_EQ(log.count(QStringLiteral(
                "edit: notes - skipping display linkification for large note (length: 1000)")),
            1);
}

TEST_F(NotesTransformerTest, MeetingFootersAreCutForDisplayAndPutBackWhole) {
  transformer.stripMeetingFooter = true;
  const QString marker =
      QStringLiteral("-::~:~::~") + QStringLiteral(":~").repeated(35) + QStringLiteral("::~:~::-");
  const QString footer =
      marker + QStringLiteral("\nJoin: https://meet.google.com/abc-defg-hij\n") + marker;
  const QString note = QStringLiteral("Agenda\n") + footer + QStringLiteral("\nafter");
  const auto shown = transformer.transformedValue(basis::AttributedString(note));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->string(), QStringLiteral("Agenda\n"));
  EXPECT_TRUE(shown->attribute(kMeetingFooterRestorationAttribute, 0).isData());
  const auto back = transformer.reverseTransformedValue(shown);
  EXPECT_EQ(back->string(), note);
  EXPECT_TRUE(back->attribute(kMeetingFooterRestorationAttribute, 0).isNull());

  // A footer at the very start is not cut.
  const auto whole = transformer.transformedValue(basis::AttributedString(footer));
  EXPECT_EQ(whole->string(), footer);
  EXPECT_TRUE(whole->attribute(kMeetingFooterRestorationAttribute, 0).isNull());
}

TEST_F(NotesTransformerTest, SystemRunsFollowTheDisplaySize) {
  transformer.normalizeStyledSystemRunPointSizesForDynamicFontSizing = true;
  transformer.font = QStringLiteral("r/14");
  basis::AttributedString text(QStringLiteral("aaa bbb ccc"));
  text.addAttribute(kFontAttribute, QStringLiteral("b/14.005"), {0, 3});
  text.addAttribute(kFontAttribute, QStringLiteral("b/14.02"), {4, 3});
  text.addAttribute(kFontAttribute, QStringLiteral("DejaVu Serif/20"), {8, 3});
  const auto shown = transformer.transformedValue(text);
  const auto size = [&](qsizetype at) {
    return attributed::fontFromValue(shown->attribute(kFontAttribute, at))->pointSizeF();
  };
  EXPECT_NEAR(size(0), 14.005, 1e-6);
  EXPECT_NEAR(size(4), 14, 1e-6);
  EXPECT_NEAR(size(8), 20, 1e-6);
}

} // namespace
} // namespace zentact
