/* A Windows program that waits the given number of seconds and ends: the
   smallest Wine process, for tests/tools/wine_session_stderr.sh. */
#include <stdlib.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc > 1) Sleep((DWORD)atoi(argv[1]) * 1000);
  return 0;
}
