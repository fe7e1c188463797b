// SPDX-License-Identifier: GPL-3.0-or-later
// What the game's C++ calls in the page: each forwards to the page object
// (page.js) that was handed to the module as Module.page.
mergeInto(LibraryManager.library, {
  dapur_now: function () { return Module.page.now(); },
  dapur_play: function (id, sound, kind) { return Module.page.play(id, UTF8ToString(sound), kind) ? 1 : 0; },
  dapur_set_volume: function (kind, percent) { Module.page.setVolume(kind, percent); },
  dapur_set_voice_language: function (code) { Module.page.setVoiceLanguage(UTF8ToString(code)); },
  dapur_print: function (page) { Module.page.print(UTF8ToString(page)); },
  dapur_download: function (name, type, bytes, length) {
    Module.page.download(UTF8ToString(name), UTF8ToString(type), HEAPU8.slice(bytes, bytes + length));
  },
  dapur_stop_all: function () { Module.page.stopAll(); },
  dapur_stop: function (id) { Module.page.stop(id); },
  dapur_open_sound: function () { Module.page.openSound(); },
  dapur_set_muted: function (muted) { Module.page.setMuted(muted !== 0); },
  dapur_picture_ready: function (file, w, h) { return Module.page.pictureReady(UTF8ToString(file), w, h) ? 1 : 0; },
  dapur_begin_frame: function (w, h, ox, oy, scale) { Module.page.beginFrame(w, h, ox, oy, scale); },
  dapur_picture: function (file, w, h, x, y, dw, dh, opacity, hover, pressed, angle, smooth) {
    Module.page.picture(UTF8ToString(file), w, h, x, y, dw, dh, opacity, hover, pressed, angle, smooth);
  },
  dapur_text_ready: function (s, bold) { return Module.page.textReady(UTF8ToString(s), bold) ? 1 : 0; },
  dapur_text_size: function (s, px, bold, color, wrap, align, out) {
    var size = Module.page.textSize(UTF8ToString(s), px, bold, UTF8ToString(color), wrap, align);
    if (!size) return 0;
    HEAP32[out >> 2] = size[0];
    HEAP32[(out >> 2) + 1] = size[1];
    return 1;
  },
  dapur_text: function (s, px, bold, color, wrap, align, x, y, dw, dh, opacity, hover, pressed) {
    Module.page.text(UTF8ToString(s), px, bold, UTF8ToString(color), wrap, align, x, y, dw, dh, opacity, hover, pressed);
  },
  dapur_ring: function (x, y, w, h, radius, width, r, g, b) { Module.page.ring(x, y, w, h, radius, width, r, g, b); },
  dapur_end_frame: function () { Module.page.endFrame(); },
  dapur_cursor: function (hand) { Module.page.cursor(hand); },
  dapur_ended: function (code) { Module.page.ended(code); },
  dapur_keep: function (record) { return Module.page.keep(UTF8ToString(record)) ? 1 : 0; },
  dapur_wall_now: function () { return Date.now(); },
  dapur_utc_offset: function (at) { return -new Date(at).getTimezoneOffset(); },
  dapur_page_language: function (out, size) {
    const wish = (typeof navigator !== 'undefined' && navigator.language) || document.documentElement.lang || '';
    const bytes = new TextEncoder().encode(String(wish)).slice(0, Math.max(0, size - 1));
    HEAPU8.set(bytes, out);
    HEAPU8[out + bytes.length] = 0;
  },
});
