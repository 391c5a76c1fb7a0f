// A small Windows program for the tests of the child helper: it reports
// what it was started with, one thing per argument.
//
//   child_probe copy          standard input to standard output
//   child_probe err TEXT      TEXT to standard error
//   child_probe env NAME      NAME's value, or "unset", to standard output
//   child_probe handles       for 0, 1 and 2: "-" when absent, "+" when there, to standard error
//   child_probe wait          waits for ever
//   child_probe exit N        exits with N
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void put(DWORD which, const std::string& text) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(which), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

bool present(DWORD which) {
  const HANDLE h = ::GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string what = argv[i];
    if (what == "copy") {
      char buffer[4096];
      DWORD got = 0;
      while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) != 0 && got > 0)
        put(STD_OUTPUT_HANDLE, std::string(buffer, got));
    } else if (what == "err" && i + 1 < argc) {
      put(STD_ERROR_HANDLE, argv[++i]);
    } else if (what == "env" && i + 1 < argc) {
      const char* value = std::getenv(argv[++i]);
      put(STD_OUTPUT_HANDLE, value != nullptr ? value : "unset");
    } else if (what == "handles") {
      std::string marks;
      for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        marks += present(which) ? '+' : '-';
      put(STD_ERROR_HANDLE, marks);
    } else if (what == "wait") {
      ::Sleep(INFINITE);
    } else if (what == "exit" && i + 1 < argc) {
      return std::atoi(argv[++i]);
    }
  }
  return 0;
}
