// SPDX-License-Identifier: GPL-3.0-or-later
// The lengths of the library sounds, held against a full decode of each file:
// every sample counted, so a wrong rate, a wrong total or a file that does not
// decode shows up here.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "artwork/embedded.h"
#include "platform/headless.h"
#include "platform/sound_lengths.h"

namespace {

struct Decoded {
  long long frames = 0;  // samples per channel
  long rate = 0;
};

// Decodes the whole stream through a temporary file, with ov_read: a second
// way to the length, independent of the totals the lengths come from.
Decoded decode(std::string_view bytes) {
  Decoded d;
  std::FILE* tmp = std::tmpfile();
  if (!tmp) return d;
  std::fwrite(bytes.data(), 1, bytes.size(), tmp);
  std::rewind(tmp);
  OggVorbis_File vf;
  if (ov_open_callbacks(tmp, &vf, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
    std::fclose(tmp);
    return d;
  }
  d.rate = ov_info(&vf, -1)->rate;
  char buffer[8192];
  int section = 0;
  for (;;) {
    long n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
    if (n <= 0) break;
    d.frames += n / (2 * ov_info(&vf, section)->channels);
  }
  ov_clear(&vf);  // closes tmp
  return d;
}

class LibrarySound : public ::testing::TestWithParam<std::string_view> {};

TEST_P(LibrarySound, LastsAsLongAsItsDecodedSamples) {
  const std::string name(GetParam());
  const artwork::EmbeddedFile* file = artwork::embedded_file("sounds/" + name + ".ogg");
  ASSERT_NE(file, nullptr) << name;
  Decoded d = decode(file->data);
  ASSERT_GT(d.rate, 0) << name << " does not decode";
  ASSERT_GT(d.frames, 0) << name;
  const double exact_ms = double(d.frames) * 1000.0 / double(d.rate);

  std::optional<long long> ms = platform::sound_length_ms(name);
  ASSERT_TRUE(ms.has_value()) << name;
  EXPECT_LE(std::abs(double(*ms) - exact_ms), 0.5) << name << ": " << *ms << " ms, decoded " << exact_ms;
  EXPECT_EQ(platform::HeadlessPlatform::sound_length(name), *ms) << "the virtual sound lasts as long";
}

INSTANTIATE_TEST_SUITE_P(Each, LibrarySound, ::testing::ValuesIn(platform::kLibrarySounds),
                         [](const auto& info) { return std::string(info.param); });

TEST(SoundLengths, StreamsThatAreNotOggVorbisHaveNoLength) {
  const artwork::EmbeddedFile* benar = artwork::embedded_file("sounds/benar.ogg");
  ASSERT_NE(benar, nullptr);
  const std::string_view cases[] = {
      "",
      "not a sound at all",
      benar->data.substr(0, 20),  // cut inside the first page
  };
  for (std::string_view bytes : cases)
    EXPECT_FALSE(platform::ogg_length_ms(bytes).has_value()) << bytes.size() << " bytes";
}

TEST(SoundLengths, CutStreamIsShorterThanTheWhole) {
  const artwork::EmbeddedFile* opening = artwork::embedded_file("sounds/opening.ogg");
  ASSERT_NE(opening, nullptr);
  std::optional<long long> whole = platform::ogg_length_ms(opening->data);
  std::optional<long long> half = platform::ogg_length_ms(opening->data.substr(0, opening->data.size() / 2));
  ASSERT_TRUE(whole && half);
  EXPECT_LT(*half, *whole - 2000);
  EXPECT_GT(*half, 0);
}

TEST(SoundLengths, UnknownSoundHasNoLengthAndLastsOneFrameHeadless) {
  EXPECT_FALSE(platform::sound_length_ms("gamelan").has_value());
  EXPECT_FALSE(platform::sound_length_ms("sounds/benar").has_value());
  EXPECT_EQ(platform::HeadlessPlatform::sound_length("gamelan"), shell::kFrameMs);
}

}  // namespace
