// SPDX-License-Identifier: GPL-3.0-or-later
// Ogg Vorbis recordings that the mixer's tests make themselves, with
// libvorbisenc: a tone of any rate and number of channels.
#pragma once

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace fixture {

// `seconds` of a `hz` tone at `amplitude` (of full scale), the same on
// every channel, as an Ogg Vorbis file's bytes.
inline std::string ogg_tone(int rate, int channels, double seconds, double hz = 441.0, double amplitude = 0.5) {
  vorbis_info info;
  vorbis_info_init(&info);
  // An encoder that refuses this rate and channel count yields an empty string, which callers can
  // test for; only `info` is set up by then, so only it is cleared.
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.6f) != 0) {
    vorbis_info_clear(&info);
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  std::string out;
  ogg_page page;
  // Without `flush`, a page comes out only once enough packets have gathered to fill it; with it,
  // whatever is waiting is forced out.
  auto pages = [&](bool flush) {
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
      out.append(reinterpret_cast<const char*>(page.header), std::size_t(page.header_len));
      out.append(reinterpret_cast<const char*>(page.body), std::size_t(page.body_len));
    }
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  // Vorbis wants the audio to begin on a fresh page, so the headers are flushed first.
  pages(true);
  auto encoded = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      // No packet is asked for here: the block goes through the bitrate manager, which hands the
      // packets out below.
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        pages(false);
      }
    }
  };
  // 1.5 s at 22050 Hz is 33075 frames: 32 chunks of 1024, then one of 307.
  const long frames = std::lround(seconds * rate);
  for (long at = 0; at < frames;) {
    const int n = int(std::min(1024L, frames - at));
    float** buffer = vorbis_analysis_buffer(&dsp, n);
    for (int i = 0; i < n; ++i) {
      // The phase comes from the frame's place in the whole tone, so chunks join without a click.
      const float v = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(at + i) / rate));
      for (int ch = 0; ch < channels; ++ch) buffer[ch][i] = v;
    }
    vorbis_analysis_wrote(&dsp, n);
    encoded();
    at += n;
  }
  // Zero frames marks the end of the input, letting the encoder release its last blocks.
  vorbis_analysis_wrote(&dsp, 0);
  encoded();
  pages(true);
  // `info` goes last, since the encoder state points to it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace fixture
