#pragma once
// libcurl, loaded when the first mail is sent rather than when the program
// starts: linked in, it and the libraries it pulls in (TLS, Kerberos, LDAP,
// SSH, ...) were about a third of the program's loading time at every start,
// and most runs never send mail.

#include <curl/curl.h>

#include <QString>

struct CurlLibrary {
  CURL *(*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL *, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL *) = nullptr;
  void (*easy_cleanup)(CURL *) = nullptr;
  const char *(*easy_strerror)(CURLcode) = nullptr;
  curl_slist *(*slist_append)(curl_slist *, const char *) = nullptr;
  void (*slist_free_all)(curl_slist *) = nullptr;

  // The library, loaded and initialised on the first call (from any
  // thread); nullptr when it cannot be loaded, and loadError() says why.
  static const CurlLibrary *get();
  static QString loadError();
};
