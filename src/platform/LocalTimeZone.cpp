#include "platform/LocalTimeZone.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

void PinLocalTimeZone() {
  if (std::getenv("TZ") != nullptr) return;
  if (::access("/etc/localtime", R_OK) != 0) return;
  ::setenv("TZ", ":/etc/localtime", 0);
  ::tzset();
}
