/*
 * Loads libmicrohttpd at run time and hands out a table of its functions. The first get() does the
 * work under a once flag and leaves either the filled table or a failure text in static storage;
 * later calls just read that outcome. A failed load is therefore not tried again while the process
 * runs.
 */
#include "metrics/HttpLibrary.h"

#include <dlfcn.h>

#include <mutex>

#ifndef LOOKOUT_MHD_SONAME
#error "LOOKOUT_MHD_SONAME must name the file of the library, e.g. libmicrohttpd.so.12"
#endif

namespace {

// F comes from the field, whose type is taken from microhttpd.h, so the symbol is called with the
// signature declared there.
template <typename F>
bool resolve(void *handle, const char *name, F &f) {
  f = reinterpret_cast<F>(::dlsym(handle, name));
  return f != nullptr;
}

}  // namespace

const HttpLibrary *HttpLibrary::get(QString *error) {
  static std::once_flag once;
  static HttpLibrary library;
  static bool loaded = false;
  static QString failure;
  std::call_once(once, [] {
    // RTLD_NOW makes an unresolved symbol fail here rather than at some later call; RTLD_LOCAL
    // keeps the library's names out of other libraries' lookups.
    void *handle = ::dlopen(LOOKOUT_MHD_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      failure = QString::fromLocal8Bit(::dlerror());
      return;
    }
    // Filled in a local first, so that a missing function leaves the shared table untouched.
    HttpLibrary l;
    const bool all = resolve(handle, "MHD_start_daemon", l.startDaemon) &&
                     resolve(handle, "MHD_stop_daemon", l.stopDaemon) &&
                     resolve(handle, "MHD_create_response_from_buffer", l.responseFromBuffer) &&
                     resolve(handle, "MHD_create_response_from_buffer_with_free_callback_cls",
                             l.responseWithFree) &&
                     resolve(handle, "MHD_add_response_header", l.addHeader) &&
                     resolve(handle, "MHD_queue_response", l.queueResponse) &&
                     resolve(handle, "MHD_destroy_response", l.destroyResponse) &&
                     resolve(handle, "MHD_suspend_connection", l.suspend) &&
                     resolve(handle, "MHD_resume_connection", l.resume);
    if (!all) {
      failure = QStringLiteral("%1 lacks a function the metrics server needs")
                    .arg(QLatin1String(LOOKOUT_MHD_SONAME));
      return;  // the handle stays open: whatever it started at load stays valid
    }
    library = l;
    loaded = true;
  });
  if (!loaded) {
    if (error) *error = failure;
    return nullptr;
  }
  return &library;
}
