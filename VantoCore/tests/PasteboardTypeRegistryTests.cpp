#include "VantoCore/Utilities/PasteboardTypeRegistry.h"

#include <gtest/gtest.h>

#include <thread>

using namespace zentact;

TEST(PasteboardTypeRegistry, ComposedListsAndIdentity) {
  const QStringList& all = PasteboardTypeRegistry::allTypesForView();
  EXPECT_EQ(all.count(u"com.ostrel.dxeventdata"_qs), 2);
  EXPECT_EQ(all.count(u"com.ostrel.dxtcontactdata"_qs), 1);
  QStringList expected =
      PasteboardTypeRegistry::ourPasteboardTypes() + PasteboardTypeRegistry::contactTypes() +
      PasteboardTypeRegistry::calendarTypes() + PasteboardTypeRegistry::omniFocusTypes() +
      PasteboardTypeRegistry::fileTypes() + PasteboardTypeRegistry::imageTypes() +
      PasteboardTypeRegistry::urlTypes() + PasteboardTypeRegistry::textTypes();
  EXPECT_EQ(all, expected);

  const QStringList& data = PasteboardTypeRegistry::dataObjectTypes();
  EXPECT_EQ(data.first(), u"com.ostrel.editcontroller.object");
  EXPECT_FALSE(data.contains(u"com.ostrel.datasourceobject"_qs));
  EXPECT_FALSE(data.contains(u"com.apple.ical.ics"_qs));
  EXPECT_TRUE(PasteboardTypeRegistry::textTypes().endsWith(kPasteboardTypeString));

  const QStringList* fromThread = nullptr;
  std::thread([&] { fromThread = &PasteboardTypeRegistry::allLegacyTypesForView(); }).join();
  EXPECT_EQ(fromThread, &PasteboardTypeRegistry::allLegacyTypesForView());
  EXPECT_EQ(PasteboardTypeRegistry::pureTextTypesForFieldEditor().size(), 8);
  EXPECT_TRUE(PasteboardTypeRegistry::pureTextTypesForFieldEditor().contains(kStringPboardType));
}
