#pragma once

#include <thread>

// Reads the font configuration and the font caches (fontconfig's start, a
// few milliseconds of files) on a thread of its own. Made before the
// application object, it runs while that object loads its platform plugin
// and talks to the display, which mostly waits; the first text the program
// lays out then finds the configuration loaded instead of loading it.
// fontconfig makes its configuration once whichever thread asks first, so
// nothing the program sees depends on which one did.
class FontConfigWarmUp {
 public:
  FontConfigWarmUp();
  ~FontConfigWarmUp();
  FontConfigWarmUp(const FontConfigWarmUp &) = delete;
  FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

  // Returns once the configuration is loaded; again at once.
  void wait();

 private:
  std::thread thread_;
};
