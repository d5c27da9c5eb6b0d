#include "platform/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace {

constexpr const char *kSoname = "libcurl.so.4";

struct Loaded {
  CurlLibrary library;
  bool ok = false;
  QString error;
};

template <typename F>
bool resolve(void *handle, const char *name, F &into) {
  into = reinterpret_cast<F>(dlsym(handle, name));
  return into != nullptr;
}

Loaded load() {
  Loaded l;
  // Kept for the rest of the run: sessions may end on their own threads.
  void *handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    l.error = QStringLiteral("The mail library %1 could not be loaded: %2")
                  .arg(QLatin1String(kSoname), QString::fromLocal8Bit(dlerror()));
    return l;
  }
  CURLcode (*globalInit)(long) = nullptr;
  CurlLibrary &c = l.library;
  if (!resolve(handle, "curl_global_init", globalInit) ||
      !resolve(handle, "curl_easy_init", c.easy_init) ||
      !resolve(handle, "curl_easy_setopt", c.easy_setopt) ||
      !resolve(handle, "curl_easy_perform", c.easy_perform) ||
      !resolve(handle, "curl_easy_cleanup", c.easy_cleanup) ||
      !resolve(handle, "curl_easy_strerror", c.easy_strerror) ||
      !resolve(handle, "curl_slist_append", c.slist_append) ||
      !resolve(handle, "curl_slist_free_all", c.slist_free_all)) {
    l.error = QStringLiteral("The mail library %1 lacks a function").arg(QLatin1String(kSoname));
    return l;
  }
  if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    l.error =
        QStringLiteral("The mail library %1 could not be initialised").arg(QLatin1String(kSoname));
    return l;
  }
  l.ok = true;
  return l;
}

const Loaded &loaded() {
  static Loaded l;
  static std::once_flag once;
  std::call_once(once, [] { l = load(); });
  return l;
}

}  // namespace

const CurlLibrary *CurlLibrary::get() {
  const Loaded &l = loaded();
  return l.ok ? &l.library : nullptr;
}

QString CurlLibrary::loadError() { return loaded().error; }
