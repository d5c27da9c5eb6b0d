#pragma once
// libmicrohttpd, loaded when the first metrics server starts rather than
// with the program: the library and what it pulls in (GnuTLS, p11-kit,
// nettle, GMP ...) are some 2.5 MB of the monitor's resident memory and
// initialise themselves at load, which a monitor without --metrics never
// needs.

#include <microhttpd.h>

#include <QString>

struct HttpLibrary {
  decltype(&MHD_start_daemon) startDaemon = nullptr;
  decltype(&MHD_stop_daemon) stopDaemon = nullptr;
  decltype(&MHD_create_response_from_buffer) responseFromBuffer = nullptr;
  decltype(&MHD_create_response_from_buffer_with_free_callback_cls) responseWithFree = nullptr;
  decltype(&MHD_add_response_header) addHeader = nullptr;
  decltype(&MHD_queue_response) queueResponse = nullptr;
  decltype(&MHD_destroy_response) destroyResponse = nullptr;
  decltype(&MHD_suspend_connection) suspend = nullptr;
  decltype(&MHD_resume_connection) resume = nullptr;

  // The library, loaded on the first call; null (and the reason in *error)
  // when it cannot be loaded or lacks a function. Safe from any thread; once
  // loaded it stays.
  static const HttpLibrary *get(QString *error);
};
