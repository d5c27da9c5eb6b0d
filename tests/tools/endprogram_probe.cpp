// Helper of tst_endprogram: writes a line to stdout without a line end
// being forced out, optionally drops a block of memory, and ends through
// EndProgramNow with status 3.

#include <cstdio>
#include <cstring>

#include "tools/EndProgram.h"

namespace {
// Not inlined, so no copy of the pointer stays in main's frame.
[[gnu::noinline]] void dropBlock() {
  char *volatile block = new char[4096];
  block[0] = 1;
  block = nullptr;
}
}  // namespace

int main(int argc, char **argv) {
  std::fputs("probe ran", stdout);
  if (argc > 1 && std::strcmp(argv[1], "leak") == 0) dropBlock();
  EndProgramNow(3);
}
