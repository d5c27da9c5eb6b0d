#include "platform/AlsaLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace {

constexpr const char *kSoname = "libasound.so.2";

struct Loaded {
  AlsaLibrary library;
  bool ok = false;
  QString error;
};

template <typename F>
bool resolve(void *handle, const char *name, F &into) {
  into = reinterpret_cast<F>(dlsym(handle, name));
  return into != nullptr;
}

// ALSA prints its failures on stderr unless told otherwise; a monitor
// without a sound card would fill the terminal.
void silentAlsaErrors(const char *, int, const char *, int, const char *, ...) {}

Loaded load() {
  Loaded l;
  // Kept for the rest of the run: the tone player's thread may outlive
  // whoever asked first.
  void *handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    l.error = QStringLiteral("The sound library %1 could not be loaded: %2")
                  .arg(QLatin1String(kSoname), QString::fromLocal8Bit(dlerror()));
    return l;
  }
  int (*setErrorHandler)(snd_lib_error_handler_t) = nullptr;
  AlsaLibrary &a = l.library;
  if (!resolve(handle, "snd_lib_error_set_handler", setErrorHandler) ||
      !resolve(handle, "snd_pcm_open", a.pcm_open) ||
      !resolve(handle, "snd_pcm_close", a.pcm_close) ||
      !resolve(handle, "snd_pcm_set_params", a.pcm_set_params) ||
      !resolve(handle, "snd_pcm_writei", a.pcm_writei) ||
      !resolve(handle, "snd_pcm_wait", a.pcm_wait) ||
      !resolve(handle, "snd_pcm_recover", a.pcm_recover) ||
      !resolve(handle, "snd_pcm_delay", a.pcm_delay)) {
    l.error = QStringLiteral("The sound library %1 lacks a function").arg(QLatin1String(kSoname));
    return l;
  }
  setErrorHandler(silentAlsaErrors);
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

const AlsaLibrary *AlsaLibrary::get() {
  const Loaded &l = loaded();
  return l.ok ? &l.library : nullptr;
}

QString AlsaLibrary::loadError() { return loaded().error; }
