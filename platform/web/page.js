// SPDX-License-Identifier: GPL-3.0-or-later
// The page around the game: the canvas letterboxed to the window at the
// device's pixel ratio, SVG pictures rasterised by the browser and kept at
// the size they are shown, texts in Andika, the sounds through Web Audio
// (the voices in the language chosen),
// pointer input (mouse, pen and touch alike), the page's clock, and full
// screen. The game itself is the C++ in dapur.wasm (platform/web/main.cpp).
(function () {
  'use strict';

  const canvas = document.getElementById('stage');
  const ctx = canvas.getContext('2d', { alpha: false });
  const BARS = '#2B1A0E', PAPER = '#FFF4DC';
  const SOUNDS = ['opening', 'audiobahan', 'benar', 'salah', 'timeout', 'winning'];
  const PICTURE_BUDGET = 64 * 1024 * 1024;  // bytes of pixels kept beyond one frame's
  const TEXT_BUDGET = 256;                   // texts kept beyond one frame's
  let game = null;     // the module, once it runs
  let drawing = 0;     // frames drawn so far
  let scale = 1;

  // ---- the clock and the game's pulse ------------------------------------------
  let timer = 0, frameAsked = false;
  function after() {
    if (!game) return;
    clearTimeout(timer);
    timer = setTimeout(tick, game._web_pump());
    if (!frameAsked && game._web_wants_draw()) {
      frameAsked = true;
      requestAnimationFrame(draw);
    }
  }
  function tick() { after(); }
  function draw() {
    frameAsked = false;
    if (!game) return;
    if (game._web_draw()) {
      if (++drawing === 1) { hook.firstFrameMs = performance.now(); setTimeout(afterTitle, 0); }
    }
    after();
  }
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden && game) { game._web_shown(); after(); }
  });

  // ---- the canvas ---------------------------------------------------------------
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
    const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
    if (game) { game._web_resized(w, h); after(); }
    placeFullButton();
  }
  // The full-screen button sits in a bar beside or below the stage when
  // there is room; otherwise small, in the stage's bottom-left corner.
  function placeFullButton() {
    const b = document.getElementById('layar');
    if (!b) return;
    const cw = canvas.clientWidth, ch = canvas.clientHeight;
    const s = Math.min(cw / 1280, ch / 720);
    const side = (cw - 1280 * s) / 2, below = (ch - 720 * s) / 2;
    let size = 64, right = null, left = null, bottom;
    if (side >= 72) { right = (side - size) / 2; bottom = 8; }
    else if (below >= 72) { right = 8; bottom = (below - size) / 2; }
    else { size = 44; left = Math.floor(side) + 4; bottom = Math.floor(below) + 4; }
    Object.assign(b.style, { width: size + 'px', height: size + 'px', bottom: bottom + 'px',
                             right: right === null ? 'auto' : right + 'px', left: left === null ? 'auto' : left + 'px' });
  }
  window.addEventListener('resize', fit);
  // A new pixel ratio (zoom, another screen) without a new window size.
  (function watchRatio() {
    const m = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    m.addEventListener('change', () => { fit(); watchRatio(); }, { once: true });
  })();

  // ---- pictures: rasterised by the browser, kept at the size they are shown -------
  const images = new Map();   // file -> { img, state: 'loading' | 'ready' | 'failed' }
  // "file|w|h" -> { canvas, bytes, used }, and for a picture of the title's
  // sheet where in it the picture lies: { canvas: the sheet, x, y, ... }.
  const rasters = new Map();
  let rasterBytes = 0, loading = 0;  // loading: pictures and fonts on their way
  // One more picture or font is there: once none is on its way, the game draws.
  function arrived() {
    if (--loading === 0 && game) { game._web_pictures_arrived(); after(); }
  }
  function loadImage(file) {
    const entry = { img: new Image(), state: 'loading' };
    images.set(file, entry);
    ++loading;
    entry.img.decoding = 'async';
    // A picture of title.svg comes from it, through its view: no file of its own.
    const view = sheet.views.get(file);
    entry.img.src = view ? sheet.file + '#' + view : file;
    entry.img.decode().then(() => { entry.state = 'ready'; }, () => { entry.state = 'failed'; }).then(arrived);
  }
  function keepRaster(key, c, x = 0, y = 0, w = c.width, h = c.height) {
    rasters.set(key, { canvas: c, x, y, w, h, bytes: 4 * w * h, used: drawing });
    rasterBytes += 4 * w * h;
  }
  function pictureReady(file, w, h) {
    const key = file + '|' + w + '|' + h;
    if (rasters.has(key)) return true;
    if (sheet.at.has(key) && sheet.state === 'loading') {
      if (!sheet.asked) { sheet.asked = true; ++loading; }
      return false;
    }
    let entry = images.get(file);
    if (!entry) { loadImage(file); return false; }
    if (entry.state === 'loading') return false;
    const c = document.createElement('canvas');
    c.width = w; c.height = h;
    if (entry.state === 'ready') c.getContext('2d').drawImage(entry.img, 0, 0, w, h);
    keepRaster(key, c);
    return true;
  }

  // ---- the title's pictures: one file, one drawing ----------------------------------
  // index.html names title.svg (finish_site.mjs writes it): the pictures the
  // title shows, each at the size it has on a stage drawn at its own size,
  // and where each lies in it. It comes as one file rather than one for each
  // picture; on a stage of that size one drawing of it, cut up, makes every
  // one of their rasters (the same pixels as one drawing each). At any other
  // size each picture is drawn from its view in the same file.
  const sheet = (() => {
    const link = document.querySelector('link[rel="preload"][as="image"][data-pictures]');
    const at = new Map(), views = new Map();  // "file|w|h" -> [x, y]; file -> its view
    if (!link) return { at, views, state: 'none' };
    const [width, height] = link.dataset.size.split(' ').map(Number);
    link.dataset.pictures.split('|').forEach((entry, n) => {
      const [file, x, y, w, h] = entry.split(' ');
      at.set(file + '|' + w + '|' + h, [+x, +y]);
      if (!views.has(file)) views.set(file, 'p' + n);
    });
    return { file: link.getAttribute('href'), width, height, at, views, state: 'loading', asked: false };
  })();
  // The browser rasterises the whole file as an ImageBitmap mostly off the
  // page's thread, while the engine starts; a browser that cannot draws it on
  // a canvas. Each picture is then drawn straight from its place in it,
  // pixel for pixel (nothing is cut out: the sheet stays while any of its
  // pictures does).
  function drawSheet() {
    if (sheet.state !== 'loading') return;
    const img = new Image();
    img.decoding = 'async';
    img.src = sheet.file;
    const placeAll = (whole) => {
      for (const [key, [x, y]] of sheet.at) {
        const [, w, h] = key.split('|').map(Number);
        if (!rasters.has(key)) keepRaster(key, whole, x, y, w, h);
      }
    };
    const onCanvas = () => {
      const whole = document.createElement('canvas');
      whole.width = sheet.width; whole.height = sheet.height;
      whole.getContext('2d').drawImage(img, 0, 0, sheet.width, sheet.height);
      placeAll(whole);
    };
    const asBitmap = () => createImageBitmap(img, { resizeWidth: sheet.width, resizeHeight: sheet.height }).then(placeAll);
    img.decode().then(() => {
      const s = Math.min(canvas.width / 1280, canvas.height / 720);
      if (s !== 1) return undefined;  // another size: the views, one at a time
      return typeof createImageBitmap === 'function' ? asBitmap().catch(onCanvas) : onCanvas();
    }).catch((e) => console.warn('Dapur Nusantara: ' + sheet.file + ' did not load:', e && e.message))
      .then(() => {
        sheet.state = 'done';  // what it did not make, each picture's own drawing makes
        if (sheet.asked) arrived();
      });
  }

  // ---- fonts: Andika, each weight whole once a text asks for it ----------------------
  // No frame shows a text before a font with every one of its characters is
  // there (the game asks first). The title's texts come first from fonts of
  // their characters and the alphabet alone (index.html names them with
  // their characters; tools/build-web makes them from the same fonts: the
  // same glyphs, half the size), asked for at once. Each weight comes whole
  // once the title shows, or as soon as a text has a character the title's
  // font lacks.
  const WHOLE = 'Andika', TITLE = 'Andika Judul';
  const fontStates = new Map();  // bold -> 'loading' | 'ready': the whole font of that weight
  const titleFonts = new Map();  // bold -> { chars, state: 'loading' | 'ready' | 'failed' }
  const warnFont = (e) => console.warn('Dapur Nusantara: no font:', e && e.message);
  function wholeFont(bold) {
    if (fontStates.has(bold)) return;
    fontStates.set(bold, 'loading');
    ++loading;
    // A font that cannot be had leaves the browser's own in its place.
    document.fonts.load(fontOf(24, bold, WHOLE)).catch(warnFont).then(() => { fontStates.set(bold, 'ready'); arrived(); });
  }
  function titleFont(bold, file, chars) {
    const entry = { chars: new Set(chars), state: 'loading' };
    titleFonts.set(bold, entry);
    ++loading;
    const face = new FontFace(TITLE, 'url("' + file + '")', { weight: bold ? 'bold' : 'normal' });
    document.fonts.add(face);
    face.load().then(() => { entry.state = 'ready'; }, (e) => { warnFont(e); entry.state = 'failed'; }).then(arrived);
  }
  const titleHas = (entry, s) => [...s].every((c) => entry.chars.has(c));
  function familyOf(s, bold) {
    if (fontStates.get(bold) === 'ready') return WHOLE;
    const t = titleFonts.get(bold);
    return t && t.state === 'ready' && titleHas(t, s) ? TITLE : null;
  }
  function textReady(s, bold) {
    bold = !!bold;
    if (familyOf(s, bold)) return true;
    const t = titleFonts.get(bold);
    if (!(t && t.state === 'loading' && titleHas(t, s))) wholeFont(bold);
    return false;
  }

  // ---- texts in Andika, wrapped as the desktop game wraps them -------------------
  // One line at its own width when it fits; otherwise lines broken at spaces
  // and hyphens (a word too long for a line at a character) in a box exactly
  // as wide as the wrap width, each line aligned within it.
  const layouts = new Map();  // key -> { lines, w, h, ascent, lineHeight, font }
  const texts = new Map();    // key -> { canvas, used }
  function fontOf(px, bold, family) { return (bold ? 'bold ' : '') + px + 'px "' + family + '"'; }
  function breakLine(words, wrap, measure) {
    const lines = [];
    let line = '';
    for (const word of words) {
      const tried = line + word;
      if (line === '' || measure(tried.trimEnd()) <= wrap) {
        if (line === '' && measure(word.trimEnd()) > wrap) {
          // A word wider than the line: as many characters as fit, at a time.
          let rest = word;
          while (measure(rest.trimEnd()) > wrap && rest.length > 1) {
            let n = 1;
            while (n < rest.length && measure(rest.slice(0, n + 1)) <= wrap) ++n;
            lines.push(rest.slice(0, n));
            rest = rest.slice(n);
          }
          line = rest;
        } else {
          line = tried;
        }
      } else {
        lines.push(line.trimEnd());
        line = word.trimStart();
      }
    }
    lines.push(line.trimEnd());
    return lines;
  }
  function layout(s, px, bold, wrap) {
    const family = familyOf(s, !!bold) || WHOLE;
    const key = s + '\u0000' + px + '|' + bold + '|' + wrap + '|' + family;
    let l = layouts.get(key);
    if (l) return l;
    ctx.save();
    ctx.font = fontOf(px, bold, family);
    const m = ctx.measureText('Hg');
    const ascent = Math.ceil(m.fontBoundingBoxAscent), descent = Math.ceil(m.fontBoundingBoxDescent);
    const measure = (t) => ctx.measureText(t).width;
    const paragraphs = s.split('\n');
    let lines, w;
    if (paragraphs.length === 1 && Math.ceil(measure(s)) <= wrap) {
      lines = [s];
      w = Math.max(1, Math.ceil(measure(s)));
    } else {
      lines = [];
      for (const p of paragraphs) lines.push(...breakLine(p.match(/[^ -]*[ -]*|[ -]+/g).filter((x) => x), wrap, measure));
      w = wrap;
    }
    ctx.restore();
    l = { lines, w, h: lines.length * (ascent + descent), ascent, lineHeight: ascent + descent, font: fontOf(px, bold, family) };
    layouts.set(key, l);
    return l;
  }
  function textCanvas(s, px, bold, color, wrap, align) {
    const key = s + '\u0000' + px + '|' + bold + '|' + color + '|' + wrap + '|' + align + '|' + (familyOf(s, !!bold) || WHOLE);
    let t = texts.get(key);
    if (!t) {
      const l = layout(s, px, bold, wrap);
      const c = document.createElement('canvas');
      c.width = l.w; c.height = l.h;
      const g = c.getContext('2d');
      g.font = l.font;
      g.fillStyle = color;
      g.textBaseline = 'alphabetic';
      l.lines.forEach((line, i) => {
        const lw = g.measureText(line).width;
        const x = align === 0 ? 0 : align === 2 ? l.w - lw : (l.w - lw) / 2;
        g.fillText(line, x, i * l.lineHeight + l.ascent);
      });
      t = { canvas: c };
      texts.set(key, t);
    }
    t.used = drawing;
    return t.canvas;
  }

  // ---- drawing --------------------------------------------------------------------
  // Pressed controls sink a little and darken; controls under the pointer
  // brighten (the same picture once more, added), as on the desktop.
  // `from`: the part of src to draw, [x, y, w, h] (the whole of it when none).
  function blit(src, x, y, w, h, opacity, hover, pressed, angle, smooth, from) {
    if (pressed) y += 3 * scale;
    const [sx, sy, sw, sh] = from || [0, 0, src.width, src.height];
    const put = () => {
      if (angle) {
        ctx.save();
        ctx.translate(x + w / 2, y + h / 2);
        ctx.rotate(angle * Math.PI / 180);
        ctx.drawImage(src, sx, sy, sw, sh, -w / 2, -h / 2, w, h);
        ctx.restore();
      } else {
        ctx.drawImage(src, sx, sy, sw, sh, x, y, w, h);
      }
    };
    ctx.imageSmoothingEnabled = !!smooth;
    ctx.globalAlpha = opacity;
    if (pressed) ctx.filter = 'brightness(0.843)';
    put();
    if (pressed) ctx.filter = 'none';
    if (hover && !pressed) {
      ctx.globalCompositeOperation = 'lighter';
      ctx.globalAlpha = opacity * 50 / 255;
      put();
      ctx.globalCompositeOperation = 'source-over';
    }
    ctx.globalAlpha = 1;
  }
  function beginFrame(w, h, ox, oy, s) {
    scale = s;
    ctx.save();
    ctx.fillStyle = BARS;
    ctx.fillRect(0, 0, w, h);
    const pw = Math.round(1280 * s), ph = Math.round(720 * s);
    ctx.fillStyle = PAPER;
    ctx.fillRect(ox, oy, pw, ph);
    ctx.beginPath();
    ctx.rect(ox, oy, pw, ph);
    ctx.clip();  // a tool dragged off the stage stays off the bars
  }
  // The focus ring's bands: the space between two rounded outlines.
  function ring(x, y, w, h, radius, width, r, g, b) {
    const outline = (l, t, rw, rh, rad) => {
      ctx.moveTo(l + rad, t);
      ctx.arcTo(l + rw, t, l + rw, t + rh, rad);
      ctx.arcTo(l + rw, t + rh, l, t + rh, rad);
      ctx.arcTo(l, t + rh, l, t, rad);
      ctx.arcTo(l, t, l + rw, t, rad);
      ctx.closePath();
    };
    ctx.beginPath();
    outline(x - width, y - width, w + 2 * width, h + 2 * width, radius + width);
    outline(x, y, w, h, radius);
    ctx.fillStyle = `rgb(${r}, ${g}, ${b})`;
    ctx.fill('evenodd');
  }
  function endFrame() {
    ctx.restore();
    // Over budget: let go of what this frame did not use.
    if (rasterBytes > PICTURE_BUDGET) {
      for (const [key, r] of rasters) if (r.used !== drawing) { rasters.delete(key); rasterBytes -= r.bytes; }
    }
    if (texts.size > TEXT_BUDGET) for (const [key, t] of texts) if (t.used !== drawing) texts.delete(key);
    if (layouts.size > 4 * TEXT_BUDGET) layouts.clear();
  }

  // ---- sound: Web Audio, opened by the first tap ------------------------------------
  // The context is made once the title shows (or when a sound is asked for
  // sooner), not while the title is on its way: making it starts the
  // browser's audio thread, time the first frame would wait for.
  const AudioCtx = window.AudioContext || window.webkitAudioContext;
  let audio = null, audioTried = false;
  // Every playback goes through one gain: the sound switch turns it to 0 and
  // back, and the playbacks run their course unheard meanwhile. And before
  // it, one gain per kind of sound (music, voice, effects: the game's
  // order), which a grown-up's volumes set. What the game sets before the
  // context is there is kept for it.
  let out = null, kinds = [], muted = false;
  const volumes = [1, 1, 1];
  function soundContext() {
    if (audioTried) return audio;
    audioTried = true;
    try { audio = AudioCtx ? new AudioCtx() : null; } catch (e) { audio = null; }
    if (!audio) return null;
    out = audio.createGain();
    out.gain.value = muted ? 0 : 1;
    out.connect(audio.destination);
    kinds = volumes.map((v) => { const g = audio.createGain(); g.gain.value = v; g.connect(out); return g; });
    return audio;
  }
  function setMuted(m) {
    muted = m;
    if (out) out.gain.value = muted ? 0 : 1;
  }
  function setVolume(kind, percent) {
    if (!(kind in volumes)) return;
    volumes[kind] = Math.max(0, Math.min(100, percent)) / 100;
    if (kinds[kind]) kinds[kind].gain.value = volumes[kind];
  }
  const buffers = new Map();  // recording -> AudioBuffer | 'failed'
  const waitingForBuffer = [];  // [id, recording] asked for while its recording was still decoding
  const live = new Map();       // playback id -> source
  const log = [];               // the latest playbacks: { id, sound, asked, started, ended, how }
  const logged = new Map();     // playback id -> its entry in the log
  const LOG_KEPT = 2000;
  // Fetched and decoded once the title shows (no sound can play before the
  // first tap); a sound asked for earlier starts them at once.
  let soundsAsked = false;
  // One sound fetched and decoded, once; those asked for meanwhile start when it is ready.
  const fetching = new Set();
  // A recording is a sound's name (its Indonesian one) or "CODE/NAME".
  function fetchSound(name) {
    if (!soundContext() || buffers.has(name) || fetching.has(name)) return;
    fetching.add(name);
    files.bytes('sounds/' + name + '.ogg')
      .then((bytes) => audio.decodeAudioData(bytes))
      .then((b) => { buffers.set(name, b); }, () => { buffers.set(name, 'failed'); })
      .then(() => {
        fetching.delete(name);
        for (let i = 0; i < waitingForBuffer.length;) {
          const [id, sound] = waitingForBuffer[i];
          if (sound === name) { waitingForBuffer.splice(i, 1); startSource(id, sound); } else ++i;
        }
      });
  }
  // The game's own sounds come once the title shows; a text read aloud
  // (baca_...) only when a child asks for it, so that hundreds of them cost
  // nothing on a slow line.
  function decodeSounds() {
    if (!soundContext() || soundsAsked) return;
    soundsAsked = true;
    for (const name of SOUNDS) fetchSound(name);
    fetchVoices();
  }

  // ---- the voices in another language --------------------------------------------------
  // The narration and the read-aloud sounds have recordings in each language
  // the game was built with (sounds/CODE/NAME.ogg, listed in
  // sounds/CODE/voices.txt); a sound without one plays its Indonesian
  // recording. A language's list comes only once the game chooses it (and
  // never before the title shows), and with it that language's narration;
  // its read-aloud sounds, as the Indonesian ones, when a child asks.
  // A playback that sounds goes on in the language it started in.
  let voice = 'id';
  const voiceLists = new Map();  // code -> Set of the sounds it has recordings of, or the promise of it
  const waitingForList = [];     // [id, sound] asked for while the voices' list was on its way
  function setVoiceLanguage(code) {
    voice = code;
    if (soundsAsked) fetchVoices();
  }
  function fetchVoices() {
    const code = voice;
    if (!soundContext() || code === 'id' || voiceLists.has(code)) return;
    voiceLists.set(code, files.bytes('sounds/' + code + '/voices.txt')
      .then((bytes) => new Set(new TextDecoder().decode(bytes).split('\n').filter((l) => l)),
            (e) => { console.warn('Dapur Nusantara: no voices in ' + code + ':', e.message); return new Set(); })
      .then((list) => {
        voiceLists.set(code, list);
        for (const name of SOUNDS) if (list.has(name)) fetchSound(code + '/' + name);
        const waiting = waitingForList.splice(0);
        for (const [id, sound] of waiting) startRecording(id, recordingOf(sound, code));
      }));
  }
  function recordingOf(sound, code) {
    const list = voiceLists.get(code);
    return code !== 'id' && list instanceof Set && list.has(sound) ? code + '/' + sound : sound;
  }
  function entryOf(id) { return logged.get(id); }
  const kindOf = new Map();  // playback id -> kind of sound
  function startSource(id, recording) {
    const b = buffers.get(recording);
    const entry = entryOf(id);
    if (!(b instanceof AudioBuffer)) {
      // Could not be decoded after all: it ends now, heard by nobody.
      if (entry) { entry.ended = performance.now(); entry.how = 'failed'; }
      if (game) { game._web_sound_ended(id); after(); }
      return;
    }
    const src = audio.createBufferSource();
    src.buffer = b;
    src.connect(kinds[kindOf.get(id)] || out);
    src.onended = () => {
      if (live.get(id) !== src) return;  // stopped: never an end
      live.delete(id);
      if (entry) { entry.ended = performance.now(); entry.how = 'completed'; }
      if (game) { game._web_sound_ended(id); after(); }
    };
    live.set(id, src);
    if (entry) { entry.started = performance.now(); entry.length = b.duration * 1000; }
    src.start();
  }
  function play(id, sound, kind) {
    if (!soundContext()) return false;
    const listing = voice !== 'id' && !(voiceLists.get(voice) instanceof Set);
    const recording = listing ? null : recordingOf(sound, voice);
    if (recording !== null && buffers.get(recording) === 'failed') return false;
    kindOf.set(id, kind);
    if (kindOf.size > LOG_KEPT) kindOf.delete(kindOf.keys().next().value);
    const entry = { id, sound, recording, asked: performance.now(), started: null, ended: null, how: null };
    log.push(entry);
    logged.set(id, entry);
    if (log.length > LOG_KEPT) logged.delete(log.shift().id);
    if (listing) { waitingForList.push([id, sound]); decodeSounds(); fetchVoices(); } else startRecording(id, recording);
    return true;
  }
  function startRecording(id, recording) {
    const entry = entryOf(id);
    if (entry) entry.recording = recording;
    if (buffers.has(recording)) startSource(id, recording);
    else { waitingForBuffer.push([id, recording]); decodeSounds(); fetchSound(recording); }
  }
  function stop(id) {
    const now = performance.now();
    const entry = entryOf(id);
    const src = live.get(id);
    if (src) {
      live.delete(id);  // before the stop: its end is never reported
      try { src.stop(); } catch (e) { /* never started */ }
    }
    const waiting = waitingForBuffer.findIndex(([w]) => w === id);
    if (waiting >= 0) waitingForBuffer.splice(waiting, 1);
    const listing = waitingForList.findIndex(([w]) => w === id);
    if (listing >= 0) waitingForList.splice(listing, 1);
    if ((src || waiting >= 0 || listing >= 0) && entry) { entry.ended = now; entry.how = 'stopped'; }
  }
  function stopAll() {
    const now = performance.now();
    for (const [id, src] of live) {
      const entry = entryOf(id);
      if (entry) { entry.ended = now; entry.how = 'stopped'; }
      try { src.stop(); } catch (e) { /* never started */ }
    }
    for (const [id] of waitingForBuffer.concat(waitingForList)) {
      const entry = entryOf(id);
      if (entry) { entry.ended = now; entry.how = 'stopped'; }
    }
    live.clear();
    waitingForBuffer.length = 0;
    waitingForList.length = 0;
  }
  // The game opens the sound on the first press. A mouse press lets the page
  // sound at once; a finger or pen only once it is lifted (browsers count
  // the end of a touch as the gesture), so every lift, click and key tries
  // again until the sound runs.
  let soundWanted = false;
  function openSound() {
    soundWanted = true;
    resumeSound();
  }
  function resumeSound() {
    if (soundWanted && soundContext() && audio.state !== 'running' && audio.state !== 'closed') audio.resume().catch(() => {});
  }
  for (const type of ['pointerup', 'touchend', 'click', 'keydown'])
    document.addEventListener(type, resumeSound, { capture: true, passive: true });

  // ---- pointer: mouse, pen and touch alike; one pointer at a time ------------------
  let pointer = null;  // the id of the pointer that is down
  function at(e) {
    const r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * canvas.width / r.width, (e.clientY - r.top) * canvas.height / r.height];
  }
  const touchy = (e) => (e.pointerType === 'mouse' ? 0 : 1);
  canvas.addEventListener('pointerdown', (e) => {
    if (!game || pointer !== null || !e.isPrimary || (e.pointerType === 'mouse' && e.button !== 0)) return;
    e.preventDefault();
    pointer = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    const [x, y] = at(e);
    game._web_pointer(0, touchy(e), x, y);
    after();
  });
  canvas.addEventListener('pointermove', (e) => {
    if (!game || (pointer !== null && e.pointerId !== pointer) || (pointer === null && !e.isPrimary)) return;
    const [x, y] = at(e);
    game._web_pointer(1, touchy(e), x, y);
    after();
  });
  function lift(e) {
    if (!game || e.pointerId !== pointer) return;
    pointer = null;
    const [x, y] = at(e);
    game._web_pointer(2, touchy(e), x, y);
    after();
  }
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);
  canvas.addEventListener('pointerleave', (e) => {
    if (!game || pointer !== null || e.pointerType !== 'mouse') return;
    game._web_pointer(3, 0, 0, 0);
    after();
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  function cursor(hand) { canvas.style.cursor = hand ? 'pointer' : 'default'; }

  // ---- full screen: F11 and the button -----------------------------------------------
  const fullButton = document.getElementById('layar');
  function toggleFull() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }
  fullButton.addEventListener('click', toggleFull);
  document.addEventListener('fullscreenchange', () => {
    fullButton.title = document.fullscreenElement ? 'Keluar dari layar penuh' : 'Layar penuh';
    fullButton.setAttribute('aria-label', fullButton.title);
  });
  // The keyboard plays as on the desktop (F11 is the page's own).
  const KEYS = { Tab: 0, Enter: 2, ' ': 3, m: 4, M: 4 };
  window.addEventListener('keydown', (e) => {
    if (e.key === 'F11' && !e.repeat) { e.preventDefault(); toggleFull(); return; }
    // On the screen that takes a name, letters (and a space) are text.
    if (game && !e.ctrlKey && !e.altKey && !e.metaKey && game._web_wants_text()) {
      if (e.key === 'Backspace') { e.preventDefault(); game._web_key(5); after(); return; }
      if ([...e.key].length === 1) {
        e.preventDefault();
        game.ccall('web_text', null, ['string'], [e.key]);
        after();
        return;
      }
    }
    if (!(e.key in KEYS) || e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();  // no scrolling on Space, no leaving the canvas on Tab
    if (e.repeat && e.key !== 'Tab') return;
    if (game) { game._web_key(e.key === 'Tab' && e.shiftKey ? 1 : KEYS[e.key]); after(); }
  });
  if (!document.documentElement.requestFullscreen) fullButton.hidden = true;

  // ---- the end, and messages ------------------------------------------------------------
  const message = document.getElementById('pesan');
  function say(text, again, advice = '', button = 'Main lagi') {
    document.getElementById('pesan-teks').textContent = text;
    document.getElementById('pesan-saran').textContent = advice;
    const b = document.getElementById('lagi');
    b.hidden = !again;
    b.textContent = button;
    b.onclick = () => location.reload();
    message.style.display = 'flex';
  }
  // When the game cannot start, the child (and the grown-up beside them)
  // reads what to do in plain words; what went wrong goes to the console.
  const CANNOT = 'Permainan tidak bisa dimuat.';
  const ADVICE = {
    old: 'Browser ini terlalu lama. Buka permainan di Chrome, Firefox atau Edge versi baru.',
    missing: 'Ada berkas permainan yang hilang. Unduh atau salin lagi seluruh folder permainan, lalu buka lagi.',
    broken: 'Ada berkas permainan yang rusak. Unduh atau salin lagi seluruh folder permainan, lalu buka lagi.',
    network: 'Jaringan terputus sebelum permainan selesai dimuat. Periksa sambungan, lalu tekan Coba lagi.',
    disk: 'Browser ini tidak mau membuka permainan langsung dari disk. Buka folder lewat server web sekolah, ' +
          'atau pakai Chrome atau Firefox versi baru.',
  };
  class LoadError extends Error {
    constructor(why, detail) { super(detail); this.why = why; }
  }
  function cannotLoad(e) {
    if (game || hook.failure) return;
    const why = e instanceof LoadError ? e.why : 'broken';
    console.error('Dapur Nusantara could not start (' + why + '):', e && e.message ? e.message : e);
    hook.failure = why;
    say(CANNOT, why !== 'old' && why !== 'disk', ADVICE[why], 'Coba lagi');
  }
  function ended(code) {
    clearTimeout(timer);
    hook.exitCode = code;
    game = null;
    stopAll();
    soundWanted = false;
    if (audio) audio.suspend();
    canvas.style.cursor = 'default';
    say('Terima kasih sudah bermain! Sampai jumpa.', true);
  }

  // ---- the test hook: what the browser test reads -------------------------------------
  function ask(fn, arg) {
    if (!module) return '';
    return arg === undefined ? module.UTF8ToString(module['_' + fn]()) : module.ccall(fn, 'string', ['string'], [arg]);
  }
  let module = null;
  const hook = {
    firstFrameMs: null,
    failure: null,     // why the game could not start: old, missing, broken, network, disk
    offlineReady: null,  // once the service worker keeps every file: true
    exitCode: null,
    screen: () => ask('web_screen'),
    sounds: () => ask('web_sounds'),
    soundOpen: () => !!(module && module._web_sound_open()),
    // The voices alone in another language, as the game's language control asks.
    voiceLanguage: (code) => { if (module) module.ccall('web_voice_language', null, ['string'], [code]); },
    audioState: () => (audio ? audio.state : 'none'),
    playbacks: () => log.map((e) => Object.assign({}, e)),
    framesDrawn: () => drawing,
    gameNow: () => (module ? module._web_game_now() : 0),
    wasmBytes: () => (module ? module.HEAPU8.length : 0),
    // The element's hit box in stage units, and the same box in page pixels.
    box(name) {
      const a = ask('web_box', name);
      if (!a) return null;
      const [l, t, r, b, visible, frame, ...text] = a.split(' ');
      return { l: +l, t: +t, r: +r, b: +b, visible: visible === '1', frame: +frame, text: text.join(' ') };
    },
    // A stage point in the page's CSS pixels.
    toPage(x, y) {
      const rect = canvas.getBoundingClientRect();
      const s = Math.min(canvas.width / 1280, canvas.height / 720);
      const ox = Math.floor((canvas.width - 1280 * s) / 2), oy = Math.floor((canvas.height - 720 * s) / 2);
      return [rect.left + (ox + x * s) * rect.width / canvas.width, rect.top + (oy + y * s) * rect.height / canvas.height];
    },
    // Drawn, with nothing on its way: what the canvas shows is the stage as it is.
    settled: () => !!module && drawing > 0 && loading === 0 && !frameAsked && !module._web_wants_draw(),
  };
  window.dapur = hook;

  // ---- the game's files: fetched from a server, or read from the disk ------------------
  // Served (http, https), the page fetches its files; a service worker
  // (sw.js) keeps them all after the first visit. Opened from a folder
  // (file://), browsers refuse fetch(): the build wrote the wasm, the pack and
  // the sounds also as scripts in disk/ that hand their bytes to dapurDisk()
  // (the Indonesian sounds in disk/sounds.js, each other language's voices in
  // disk/sounds-CODE.js). What a script holds beyond what was asked for is
  // kept until it is asked for: a read-aloud sound, say.
  const fromDisk = location.protocol === 'file:';
  const files = (() => {
    if (!fromDisk) {
      return {
        // As index.html's preloads ask (a same-origin answer reads as any
        // other), so that the wasm and the pack they fetched early are used.
        response(path) {
          return fetch(path, { mode: 'no-cors', credentials: 'include' }).then((r) => {
            if (!r.ok) throw new LoadError(r.status === 404 ? 'missing' : 'network', path + ': HTTP ' + r.status);
            return r;
          }, (e) => { throw new LoadError('network', path + ': ' + e.message); });
        },
        bytes(path) { return this.response(path).then((r) => r.arrayBuffer()); },
      };
    }
    const waiting = new Map();  // path -> { resolve, reject }
    const scripts = new Map();  // disk script -> its promise
    const held = new Map();     // path -> its bytes in base64, not asked for yet
    window.dapurDisk = (path, base64) => {
      const w = waiting.get(path);
      if (!w) { held.set(path, base64); return; }
      held.delete(path);
      try {
        const text = atob(base64), bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        w.resolve(bytes.buffer);
      } catch (e) { w.reject(new LoadError('broken', path + ': ' + e.message)); }
    };
    const load = (script) => {
      if (!scripts.has(script)) {
        scripts.set(script, new Promise((resolve, reject) => {
          const tag = document.createElement('script');
          tag.src = script;
          tag.onload = resolve;
          tag.onerror = () => reject(new LoadError('missing', script + ' is missing'));
          document.head.appendChild(tag);
        }));
      }
      return scripts.get(script);
    };
    return {
      bytes(path) {
        const p = new Promise((resolve, reject) => waiting.set(path, { resolve, reject }));
        if (held.has(path)) window.dapurDisk(path, held.get(path));
        const language = /^sounds\/([^/]+)\//.exec(path);
        const script = language ? 'disk/sounds-' + language[1] + '.js'
          : path.startsWith('sounds/') ? 'disk/sounds.js' : 'disk/' + path + '.js';
        load(script).then(() => {
          const w = waiting.get(path);
          if (w) w.reject(new LoadError('broken', script + ' did not hold ' + path));
        }, (e) => waiting.get(path).reject(e));
        return p.finally(() => waiting.delete(path));
      },
    };
  })();

  // The wasm: compiled as it streams in when served (a server that names it
  // other than application/wasm gets it compiled from its bytes).
  function instantiate(imports) {
    if (typeof WebAssembly !== 'object') return Promise.reject(new LoadError('old', 'no WebAssembly'));
    const compileError = (e) => {
      throw e instanceof LoadError ? e : new LoadError('broken', 'dapur.wasm: ' + (e && e.message ? e.message : e));
    };
    if (fromDisk || !WebAssembly.instantiateStreaming) {
      return files.bytes('dapur.wasm').then((bytes) => WebAssembly.instantiate(bytes, imports)).catch(compileError);
    }
    return files.response('dapur.wasm').then((r) => {
      const again = r.clone();
      return WebAssembly.instantiateStreaming(r, imports).catch((e) => {
        if (e instanceof WebAssembly.CompileError || e instanceof WebAssembly.LinkError) throw e;
        return again.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports));
      });
    }).catch(compileError);
  }

  // ---- start-up --------------------------------------------------------------------------
  fit();
  // The title's pictures and fonts (index.html names them) come while the
  // engine starts.
  drawSheet();
  for (const meta of document.querySelectorAll('meta[name="dapur-title-font"]')) {
    const bold = meta.content === 'bold';
    if (meta.dataset.file) titleFont(bold, meta.dataset.file, meta.dataset.text || '');
    else wholeFont(bold);
  }
  const pack = files.bytes('library.pack');

  // Once the title shows: the sounds, then every other picture in the
  // background (from the service worker's store once it keeps them), and the
  // service worker itself.
  function afterTitle() {
    const icon = document.querySelector('link[rel="icon"][data-whole]');
    if (icon) {
      icon.type = 'image/svg+xml';
      icon.removeAttribute('sizes');
      icon.href = icon.dataset.whole;
    }
    decodeSounds();
    wholeFont(false), wholeFont(true);  // the other screens' fonts
    if (fromDisk || !('serviceWorker' in navigator)) { hook.offlineReady = false; return; }
    navigator.serviceWorker.register('sw.js').then((reg) => {
      const done = () => { hook.offlineReady = true; };
      if (reg.active && !reg.installing && !reg.waiting) { done(); return; }
      navigator.serviceWorker.ready.then(done);
    }, (e) => { console.warn('Dapur Nusantara: no service worker:', e.message); hook.offlineReady = false; });
  }
  // A new version takes over once the service worker has kept it whole. If
  // that happens while this page is still starting, the page starts again on
  // it; a game already running plays on, and the next start is the new one.
  const newVersion = fromDisk || !navigator.serviceWorker || !navigator.serviceWorker.controller
    ? Promise.resolve(false)
    : new Promise((resolve) => {
      navigator.serviceWorker.addEventListener('controllerchange', () => {
        if (!game && !hook.failure) { location.reload(); resolve(true); }
      });
      resolve(false);
    });
  // ---- progress: the game's journal of records, kept in IndexedDB ----------------------
  // Each record is added in a transaction of its own as the game hands it
  // over, and all come back in order on the next visit. A browser without
  // the storage (or one that refuses it) plays on: the game says it cannot save.
  // On a first visit there is nothing to read: the game starts without
  // waiting for the store to be made, and what it hands over meanwhile is
  // added, in order, once the store is there.
  const STORE_NAME = 'dapur-nusantara';
  let progressDb = null;
  let waitingRecords = null;  // records handed over before the store was there
  let storeRefused = false;    // the store could not be made after all
  function openStore() {
    return new Promise((resolve) => {
      let open;
      try { open = indexedDB.open(STORE_NAME, 1); } catch (e) { resolve(null); return; }
      open.onupgradeneeded = () => open.result.createObjectStore('catatan', { autoIncrement: true });
      open.onerror = () => resolve(null);
      open.onblocked = () => resolve(null);
      open.onsuccess = () => {
        const db = open.result;
        let read;
        try { read = db.transaction('catatan', 'readonly').objectStore('catatan').getAll(); } catch (e) { resolve(null); return; }
        read.onsuccess = () => { progressDb = db; resolve(read.result.map((r) => (typeof r === 'string' ? r : '?'))); };
        read.onerror = () => resolve(null);
      };
    });
  }
  const firstVisit = typeof indexedDB === 'object' && indexedDB && typeof indexedDB.databases === 'function'
    ? indexedDB.databases().then((dbs) => !dbs.some((d) => d.name === STORE_NAME), () => false)
    : Promise.resolve(false);
  const progress = firstVisit.then((first) => {
    if (!first) return openStore();
    waitingRecords = [];
    openStore().then((records) => {
      const waiting = waitingRecords;
      waitingRecords = null;
      // Another page made the store meanwhile: what it holds came too late for this game.
      if (records && records.length) console.warn('Dapur Nusantara: the progress store was made by another page');
      if (!records) { storeRefused = true; if (game) game._web_cannot_save(); return; }
      for (const record of waiting) keep(record);
    });
    return [];
  });
  // A page to print (a recipe card, a certificate): lines "KIND\tTEXT" set
  // out as text in #cetak, the one thing the page prints (page.css).
  function printPage(lines) {
    const sheet = document.getElementById('cetak');
    sheet.replaceChildren();
    let list = null;
    for (const line of lines.split('\n')) {
      const tab = line.indexOf('\t');
      if (tab < 0) continue;
      const kind = line.slice(0, tab), text = line.slice(tab + 1);
      if (kind === 'gambar') {
        const img = document.createElement('img');
        img.src = text;
        img.alt = '';
        sheet.appendChild(img);
        continue;
      }
      const listed = kind === 'bahan' || kind === 'langkah';
      if (listed && (!list || list.dataset.kind !== kind)) {
        list = document.createElement(kind === 'langkah' ? 'ol' : 'ul');
        list.dataset.kind = kind;
        sheet.appendChild(list);
      } else if (!listed) {
        list = null;
      }
      const el = document.createElement(listed ? 'li' : kind === 'judul' ? 'h1' : kind === 'kepala' ? 'h2' : 'p');
      el.className = kind;
      el.textContent = text;
      (listed ? list : sheet).appendChild(el);
    }
    setTimeout(() => window.print(), 0);
  }
  // A file the game made (the grown-ups' results) comes down as a download.
  function download(name, type, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }
  function keep(record) {
    if (waitingRecords) { waitingRecords.push(record); return true; }
    if (!progressDb) return false;
    try {
      const t = progressDb.transaction('catatan', 'readwrite');
      t.objectStore('catatan').add(record);
      t.onerror = t.onabort = () => { if (game) game._web_cannot_save(); };
      return true;
    } catch (e) {
      return false;
    }
  }
  const page = {
    now: () => performance.now(),
    play, stop, stopAll, openSound, setMuted, setVolume, setVoiceLanguage, download, print: printPage, pictureReady, textReady, ring, beginFrame, endFrame, cursor, ended, keep,
    picture(file, w, h, x, y, dw, dh, opacity, hover, pressed, angle, smooth) {
      const r = rasters.get(file + '|' + w + '|' + h);
      if (!r) return;
      r.used = drawing;
      blit(r.canvas, x, y, dw, dh, opacity, hover, pressed, angle, smooth, [r.x, r.y, r.w, r.h]);
    },
    textSize(s, px, bold, color, wrap) {
      const l = layout(s, px, bold, wrap);
      return [l.w, l.h];
    },
    text(s, px, bold, color, wrap, align, x, y, dw, dh, opacity, hover, pressed) {
      blit(textCanvas(s, px, bold, color, wrap, align), x, y, dw, dh, opacity, hover, pressed, 0, false);
    },
  };
  if (typeof createDapur !== 'function' || typeof Promise.prototype.finally !== 'function') {
    cannotLoad(new LoadError(typeof createDapur !== 'function' ? 'missing' : 'old', 'dapur.js did not load'));
    return;
  }
  const engine = createDapur({
    page,
    // The engine's own words go to the console, never to the child.
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => cannotLoad(new LoadError('broken', 'the engine stopped: ' + what)),
    instantiateWasm(imports, receive) {
      instantiate(imports).then((r) => receive(r.instance, r.module), cannotLoad);
      return {};
    },
  });
  // The pack is read as soon as it and the engine are there; the game starts
  // once the progress is there too.
  const loaded = Promise.all([engine, pack]).then(([m, bytes]) => {
    const n = bytes.byteLength;
    const at = m._malloc(n);
    m.HEAPU8.set(new Uint8Array(bytes), at);
    const failed = m._web_load(at, n);
    m._free(at);
    if (failed) throw new LoadError('broken', m.UTF8ToString(m._web_answer()));
    return m;
  });
  Promise.all([loaded, progress, newVersion]).then(([m, records, replaced]) => {
    if (replaced || hook.failure) return;
    module = m;
    m.ccall('web_progress', null, ['string', 'number'], [records ? records.join('\n') : '', records ? 1 : 0]);
    const failed = m._web_start(0, canvas.width, canvas.height);
    if (failed) { cannotLoad(new LoadError('broken', m.UTF8ToString(m._web_answer()))); return; }
    game = m;
    if (storeRefused) m._web_cannot_save();
    after();
  }).catch(cannotLoad);
})();
