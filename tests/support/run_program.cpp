#include "support/run_program.hpp"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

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

struct TempFolder {
  std::filesystem::path path;
  // A folder no one else has: creating it fails when the name is taken.
  TempFolder() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    do {
      path = base / ("tempconv-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path));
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
