// Objects kept in preferences through their stored forms, and the typed store helpers.

#include "Fundex/Font/FontStringForm.h"
#include "Fundex/UserDefaults/UserDefault.h"
#include "Fundex/UserDefaults/UserDefaultStoredObjects.h"
#include "GuiTestSupport.h"
#include "predicate/SortDescriptor.h"

#include <gtest/gtest.h>

#include <QUuid>

using namespace zentact;
using basis::Value;

namespace {

struct Window {
  QString title;
  int width = 0;
};
void jsonEncode(basis::JsonEncoder& out, const Window& w) {
  out.set("title", w.title);
  out.set("width", w.width);
}
void jsonDecode(const basis::JsonDecoder& in, Window& w) {
  w.title = in.get<QString>("title");
  w.width = in.get<int>("width");
}

std::shared_ptr<basis::UserDefaults> freshSuite() {
  return basis::UserDefaults::suite(QStringLiteral("com.ostrel.tests.stored.") +
                                    QUuid::createUuid().toString(QUuid::WithoutBraces));
}

TEST(UserDefaultWrappedObject, FontsAndSortDescriptorsRoundTripThroughTheirStoredForms) {
  ensureGuiApplication();
  const QFont bold = fonts::systemFont(15, fonts::SystemFontWeight::bold);
  UserDefaultWrappedObject<QFont> font(bold);
  const Value stored = font.wrappedValue();
  EXPECT_EQ(stored, Value(fonts::stringRepresentation(bold)));
  UserDefaultWrappedObject<QFont> rebuilt;
  rebuilt.setWrappedValue(stored);
  EXPECT_EQ(rebuilt.internalValue(), fonts::fontWithStringRepresentation(*stored.toString()));
  rebuilt.setWrappedValue(Value(12));
  EXPECT_EQ(rebuilt.internalValue(), std::nullopt) << "a number rebuilds no font";
  EXPECT_TRUE(rebuilt.wrappedValue().isNull());

  UserDefaultWrappedObject<predicate::SortDescriptor> order;
  order.setWrappedValue(Value("name 0"));
  ASSERT_TRUE(order.internalValue());
  EXPECT_EQ(order.wrappedValue(), Value("name 0"));
  order.setWrappedValue(Value(3));
  ASSERT_TRUE(order.internalValue()) << "a sort descriptor without a key";
  EXPECT_TRUE(order.internalValue()->keyPath().isEmpty());
  EXPECT_EQ(UserDefaultWrappedObject<QFont>(), UserDefaultWrappedObject<QFont>())
      << "both none are equal";
}

TEST(UserDefaultWrappedObject, WrapperKeepsAFontThroughItsConverters) {
  ensureGuiApplication();
  auto defaults = freshSuite();
  const QFont fallback = fonts::fontWithStringRepresentation(std::nullopt);
  UserDefault<QFont> font(
      QStringLiteral("listFont"), fallback,
      {.suiteName = defaults->domainName(),
       .storeAsHashable =
           [](const QFont& f) { return UserDefaultWrappedObject<QFont>(f).wrappedValue(); },
       .readFromNullableHashable =
           [fallback](const Value& v) {
             UserDefaultWrappedObject<QFont> wrapped;
             wrapped.setWrappedValue(v);
             return wrapped.internalValue().value_or(fallback);
           }});
  EXPECT_EQ(font.wrappedValue(), fallback);
  const QFont bold = fonts::systemFont(15, fonts::SystemFontWeight::bold);
  font.setWrappedValue(bold);
  EXPECT_EQ(defaults->objectForKey("listFont"), Value(fonts::stringRepresentation(bold)));
  EXPECT_EQ(font.wrappedValue(),
            fonts::fontWithStringRepresentation(fonts::stringRepresentation(bold)));
}

TEST(UserDefaultStoreHelpers, TypedReadsAndJsonValues) {
  auto defaults = freshSuite();
  defaults->set("real", Value(2.5));
  defaults->set("text", Value("2.5"));
  defaults->set("huge", Value(1e300));
  defaults->set("when", Value(basis::Date(100)));
  EXPECT_EQ(floatForKey(*defaults, "real"), 2.5f);
  EXPECT_EQ(floatForKey(*defaults, "text"), std::nullopt) << "text is no number";
  EXPECT_EQ(floatForKey(*defaults, "huge"), std::nullopt);
  EXPECT_EQ(floatForKey(*defaults, "missing"), std::nullopt);
  EXPECT_EQ(dateForKey(*defaults, "when"), basis::Date(100));
  EXPECT_EQ(dateForKey(*defaults, "real"), std::nullopt);

  setJsonObject(*defaults, Window{"Main", 640}, "window");
  const auto window = jsonObjectForKey<Window>(*defaults, "window");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title, QStringLiteral("Main"));
  EXPECT_EQ(window->width, 640);
  EXPECT_EQ(jsonObjectForKey<int>(*defaults, "window"), std::nullopt) << "JSON of another shape";
  EXPECT_EQ(jsonObjectForKey<Window>(*defaults, "real"), std::nullopt) << "not data";

  setJsonObject(*defaults, std::numeric_limits<double>::infinity(), "window");
  EXPECT_TRUE(defaults->objectForKey("window").isNull())
      << "a value the encoder rejects removes the key";
}

} // namespace
