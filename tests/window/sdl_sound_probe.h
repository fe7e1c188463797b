// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's sound tests see of an SdlSound's mixer while it is open.
#pragma once

#include "platform/mixer.h"
#include "platform/sdl_sound.h"
#include "platform/sound_lengths.h"

namespace platform {

struct SdlSoundProbe {
  static Mixer& mixer(SdlSound& sound) { return *sound.mixer_; }
  static bool streaming(SdlSound& sound) { return sound.mixer_ && sound.mixer_->streaming(); }
  // The stream playing plays on from `before_ms` before the title tune's
  // end, so that its real end comes soon.
  static void near_the_end(SdlSound& sound, long long before_ms) {
    sound.mixer_->seek_stream(*sound_length_ms("opening") - before_ms);
  }
};

}  // namespace platform
