// How long each library sound lasts, in ms. The headless twin lets its
// virtual sounds end after these lengths, so the driver hears the game as
// the window would.
#pragma once

#include <array>
#include <string_view>

namespace platform {

struct SoundLength {
  std::string_view sound;
  long long ms;
};

inline constexpr std::array<SoundLength, 6> kSoundLengths{{
    {"opening", 16000},
    {"audiobahan", 10795},
    {"benar", 650},
    {"salah", 450},
    {"timeout", 2200},
    {"winning", 2600},
}};

}  // namespace platform
