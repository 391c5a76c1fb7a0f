/*
 * Runs the built program through run_child with bytes on handle 0, and gives tests whole-file
 * reading and a temporary folder shared by the process.
 */
#include "support/run_program.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/platform.hpp"

namespace tempconv::testing {

Outcome run_program(const std::string& input) {
  ChildOptions options;
  options.handles[0] = Handle::fed(input);
  return run_child(options);
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  // A file that cannot be opened reads as an empty string.
  content << file.rdbuf();
  return content.str();
}

namespace {

// A private folder under the system's folder for temporary files.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() : path(make_private_folder()) {}
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::string temp_path(const std::string& name) {
  // Made on the first call and then kept, so the same name gives the same path again.
  static const TempFolder folder;
  return (folder.path / name).string();
}

}  // namespace tempconv::testing
