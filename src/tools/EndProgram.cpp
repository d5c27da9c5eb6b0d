#include "tools/EndProgram.h"

#include <cstdio>
#include <cstdlib>

#ifdef LOOKOUT_SANITIZE
#include <sanitizer/lsan_interface.h>
#endif

void EndProgramNow(int status) {
  std::fflush(nullptr);
#ifdef LOOKOUT_SANITIZE
  // _Exit skips the leak check LeakSanitizer runs at a normal exit; run it
  // here, with everything the program still uses reachable. A leak ends the
  // program with the sanitizer's report and status instead of `status`.
  __lsan_do_leak_check();
#endif
  // _Exit runs no destructors or exit handlers: nothing of the program's
  // state can run again on the way out.
  std::_Exit(status);
}
