#include <gtest/gtest.h>

#include <link.h>

#include <string>
#include <vector>

namespace {

// The model links VantoCore and runs without a display: nothing of the windowing layer
// may come in with it. This test program links VantoCore alone (and its test support), so
// any widget library loaded here came in through VantoCore's own links.
TEST(VantoCoreLinks, NoWidgetLibraryIsLoaded) {
  std::vector<std::string> loaded;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name && *info->dlpi_name)
          static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
        return 0;
      },
      &loaded);
  bool sawVantoCore = false;
  for (const std::string& path : loaded)
    sawVantoCore |= path.find("/libVantoCore.so") != std::string::npos;
  ASSERT_TRUE(sawVantoCore) << "the walk sees the libraries the program links";
  for (const std::string& path : loaded) {
    EXPECT_EQ(path.find("libQt6Widgets"), std::string::npos) << path;
    EXPECT_EQ(path.find("/libui.so"), std::string::npos) << path;
  }
}

} // namespace
