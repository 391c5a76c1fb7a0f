// The test support's temporary folder: under $TMPDIR when it is set, so that
// runs put their files where the machine keeps room for them (ctest sets it
// to a folder of the build tree for this program), under /tmp otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run_program.hpp"

namespace {

TEST(TempFolder, IsAPrivateFolderUnderTmpdir) {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::filesystem::path base = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  const std::filesystem::path path = tempconv::testing::temp_path("probe");
  EXPECT_EQ(path.filename(), "probe");
  const std::filesystem::path folder = path.parent_path();
  EXPECT_EQ(std::filesystem::canonical(folder.parent_path()), std::filesystem::canonical(base));
  EXPECT_EQ(folder.filename().string().rfind("tempconv-test-", 0), 0u) << folder;
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(tempconv::testing::temp_path("other").substr(0, folder.string().size()), folder.string())
      << "one folder for the whole test program";
}

}  // namespace
