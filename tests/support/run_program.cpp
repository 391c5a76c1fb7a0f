#include "support/run_program.hpp"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/must.hpp"

namespace tempconv::testing {

Outcome run_program(const std::string& input) {
  ChildOptions options;
  options.handles[0] = Handle::fed(input);
  return run_child(options);
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

namespace {

// A private folder under $TMPDIR (/tmp when that is unset or empty).
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/tempconv-test-XXXXXX";
    must(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::string temp_path(const std::string& name) {
  static const TempFolder folder;
  return (folder.path / name).string();
}

}  // namespace tempconv::testing
