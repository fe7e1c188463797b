// SPDX-License-Identifier: GPL-3.0-or-later
// How long each library sound lasts, read from its Ogg Vorbis file built into
// the binary (assets/sounds/NAME.ogg, or another language's recording of it). The headless twin ends its virtual
// sounds after these lengths, and the window does the same for the sounds it
// cannot play aloud, so both hear the game as the speakers would.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The sounds the games play, by library name.
inline constexpr std::array<std::string_view, 6> kLibrarySounds{
    "opening", "audiobahan", "benar", "salah", "timeout", "winning"};

// Length in ms, rounded, of the Ogg Vorbis stream in `bytes`; nothing when the
// bytes are not a readable Ogg Vorbis stream.
std::optional<long long> ogg_length_ms(std::string_view bytes);

// Why `bytes` cannot be played whole as an Ogg Vorbis sound ("cut short: ...",
// "damaged: ...", "not an Ogg Vorbis sound: ..."), or empty when every page
// is there, whole, ends with the stream's last page and decodes to as many
// samples as the stream says. Reads every byte: the build asks it of each
// sound once, the programs never.
std::string ogg_problem(std::string_view bytes);

// Length in ms of library sound `sound`, decoded once and kept; nothing when
// the artwork has no such sound. A recording of another language is named
// as sound_recording() names it ("en/audiobahan").
std::optional<long long> sound_length_ms(std::string_view sound);

// The recording that library sound `sound` plays while the voices speak
// language `code`: "CODE/SOUND" when the game was built with one in that
// language (sounds/CODE/SOUND.ogg, made by tools/make-voices), else the
// sound's own name, its Indonesian recording (sounds/SOUND.ogg). "id" is
// the game's own language.
std::string sound_recording(std::string_view sound, std::string_view code);

}  // namespace platform
