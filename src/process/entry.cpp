// The process entry: returning from here is the normal end (exit runs the
// end-of-process flush registered at start).
#include "process/lifecycle.hpp"

int main() { return tempconv::process::run(); }
