// The process entry: returning from here is the normal end. run() has
// already made the end-of-process flush and chosen the status from it; no
// exit handler is registered.
#include "process/lifecycle.hpp"

int main() { return tempconv::process::run(); }
