#include "tools/EndProgram.h"

#include <cstdio>
#include <cstdlib>

void EndProgramNow(int status) {
  std::fflush(nullptr);
  // _Exit runs no destructors or exit handlers: nothing of the program's
  // state can run again on the way out.
  std::_Exit(status);
}
