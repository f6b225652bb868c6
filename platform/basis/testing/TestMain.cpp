// main() of every test program. Before anything reads them: ZENTACT_TESTING=1 (code
// that must behave differently under tests checks it) and a private ZENTACT_HOME,
// so no test touches the user's files or another test program's.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
std::string g_home;

struct HomeCleaner : testing::Environment {
  void TearDown() override {
    if (!std::getenv("ZENTACT_KEEP_TEST_HOME") && !g_home.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(g_home, ec);
    }
  }
};
} // namespace

int main(int argc, char** argv) {
  setenv("ZENTACT_TESTING", "1", 1);
  std::string tmpl = (std::filesystem::temp_directory_path() / "zentact-test-XXXXXX").string();
  if (char* made = mkdtemp(tmpl.data())) {
    g_home = made;
    setenv("ZENTACT_HOME", made, 1);
  }
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new HomeCleaner);
  return RUN_ALL_TESTS();
}
