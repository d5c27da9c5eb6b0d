#pragma once
// libasound, loaded when the first tone sounds rather than when the program
// starts: linked in, it is mapped and relocated in every run (about 0.3 MB
// of touched pages), and a monitor with sounds off never plays a tone.

#include <alsa/asoundlib.h>

#include <QString>

struct AlsaLibrary {
  int (*pcm_open)(snd_pcm_t **, const char *, snd_pcm_stream_t, int) = nullptr;
  int (*pcm_close)(snd_pcm_t *) = nullptr;
  int (*pcm_set_params)(snd_pcm_t *, snd_pcm_format_t, snd_pcm_access_t, unsigned int, unsigned int,
                        int, unsigned int) = nullptr;
  snd_pcm_sframes_t (*pcm_writei)(snd_pcm_t *, const void *, snd_pcm_uframes_t) = nullptr;
  int (*pcm_wait)(snd_pcm_t *, int) = nullptr;
  int (*pcm_recover)(snd_pcm_t *, int, int) = nullptr;
  int (*pcm_delay)(snd_pcm_t *, snd_pcm_sframes_t *) = nullptr;

  // The library, loaded on the first call (from any thread) with its error
  // messages silenced; nullptr when it cannot be loaded, and loadError()
  // says why.
  static const AlsaLibrary *get();
  static QString loadError();
};
