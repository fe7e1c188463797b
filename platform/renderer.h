// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the stage with SDL2: SVG pictures rasterised by SDL2_image at the
// real pixel size (sharp at any window size; a keyed picture that scales once,
// at its largest, and filtered down), texts with SDL2_ttf in Andika,
// both cached until the scale changes, within a memory budget. Pictures a
// frame needs anew are rasterised on several threads at once. The window and
// the driver's shot use this one renderer, so a shot is what the window shows.
//
// The one class is written in files of one concern each:
//   renderer.cpp         the frame (update()), the caches' trimming, the shot
//   painting.cpp         what a frame puts on the output, its damage, the focus ring
//   picture_raster.cpp   SVG to pixels, a big picture in bands side by side
//   picture_cache.cpp    the pictures' textures, packed pictures, stand-ins
//   picture_workers.cpp  the pictures made ahead on worker threads
//   text.cpp             texts and their fonts
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/stage_walk.h"
#include "shell/stage.h"

namespace platform {

class BuiltInPictures;
class PictureDiskCache;

// The stage's size (shell/stage.h) in pixels at scale 1.
inline constexpr int kStageWidth = int(shell::kStageUnitsWide);
inline constexpr int kStageHeight = int(shell::kStageUnitsHigh);
static_assert(kStageWidth == shell::kStageUnitsWide && kStageHeight == shell::kStageUnitsHigh,
              "the stage is a whole number of pixels at scale 1");

// The walk over the stage lives in stage_walk; this class paints with SDL2.
class Renderer : private Painter {
 public:
  explicit Renderer(SDL_Renderer* sdl);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the stage into the rectangle of the output with its top-left at
  // (ox, oy) and `scale` pixels per stage unit; the caller clears and presents.
  void draw(const shell::Stage& stage, double scale, double ox, double oy) {
    update(stage, scale, ox, oy);
    paint(nullptr);
  }

  // The same in two halves, so that a window which keeps its last picture
  // paints again only what changed. update() works out what the stage shows
  // (making the pictures it needs) and answers where, in output pixels, that
  // differs from what it showed at the last update: everything after a
  // change of scale or place, nothing when the stage looks as it did.
  struct Damage {
    bool all = false;
    std::vector<SDL_Rect> rects;  // when not all: apart from each other
  };
  Damage update(const shell::Stage& stage, double scale, double ox, double oy);
  // Paints what the last update() found: everything, or only what reaches
  // into `region` (the caller clips the output to it).
  void paint(const SDL_Rect* region);
  // Whether what the last update() found to paint covers `r` (output
  // pixels) with a picture nothing shows through: paper under it would
  // never be seen.
  bool covers(const SDL_Rect& r) const;

  // What the caches may hold before they let go of what the last frame did
  // not use: every picture of the game at full-HD scale comes to some 180 MB,
  // and score and timer boxes leave a new text behind at every change.
  static constexpr long long kPictureBudget = 64ll << 20;  // bytes of pixels in textures
  static constexpr size_t kTextBudget = 256;                // texts
  // The pictures made ahead wait packed, at a twentieth of their pixels or
  // less: the screens ahead may come to this many bytes of pixels.
  static constexpr long long kAheadBudget = 256ll << 20;
  // The budgets at the scale drawn: pictures in textures three stages'
  // worth of pixels (16 MiB at least, kPictureBudget at most), and no more
  // than a sixteenth of the machine's memory; texts one stage's worth (4
  // MiB at least: a lesson's pages of text at full HD come to a few); those
  // made ahead, kAheadBudget or an eighth of the machine's memory. A
  // picture's texture let go over budget keeps its packed copy, so a screen
  // come back to is unpacked, not rasterised again.
  long long picture_budget() const;
  long long text_budget() const;
  long long ahead_budget() const;
  // Pictures are rasterised at no more than this scale (the screen's, so
  // that a window larger than the screen costs no more pictures than one
  // of its size), and drawn filtered up beyond it. 0: no limit.
  void limit_raster_scale(double scale) { raster_limit_ = scale; }
  double raster_scale() const { return raster_limit_ > 0 && scale_ > raster_limit_ ? raster_limit_ : scale_; }
  long long cached_picture_bytes() const { return picture_bytes_; }  // in textures
  // The pixels of the pictures made ahead and waiting packed, unpacked.
  long long prepared_picture_bytes() const;
  // What pictures take in memory: the textures, and the packed ones (those
  // made ahead, and the copies beside textures) as packed.
  long long resident_picture_bytes() const;
  size_t cached_texts() const { return texts_.size(); }
  long long cached_text_bytes() const { return text_bytes_; }
  // How many pictures the last draw had to rasterise itself.
  int pictures_made() const { return pictures_made_; }
  // Whether a picture at that pixel size has its texture.
  bool has_picture(const std::string& name, int w, int h) const;

  // Pictures made ahead of time, on worker threads, so that a tap or a new
  // window size never waits for them: the pictures of the screens that may
  // come next (global numbers, likeliest first; the screen shown may be
  // among them, for what its clips show on later frames), at the scale of the last
  // update, as many as fit in the budget beside what the shown screen uses.
  // Pictures prepared for screens no longer ahead are let go. After a change
  // of scale the screen shown is drawn from its pictures at the old size,
  // scaled, while its new ones are made the same way.
  void prepare_screens(const shell::Library& library, const std::vector<int>& screens);
  // Takes what the workers finished, packed, to be unpacked into textures
  // when a draw needs them; true when any came.
  bool adopt_prepared() { return adopt_prepared(nullptr); }
  // After a change of scale the texts of the old size stand in, scaled,
  // for the frame: this makes their own on this thread, and answers whether
  // any were made (the next update() draws them).
  bool make_texts();
  bool texts_stood_in() const { return !texts_wanted_.empty(); }
  // Waits until the workers have nothing left to do (packing what was
  // shown among it), then adopts.
  void finish_preparing();
  // Called on a worker thread whenever pictures are ready to adopt (the
  // window wakes itself with an event).
  void on_prepared(std::function<void()> notify);
  // The pictures a screen of the library shows when it is entered, at the
  // pixel sizes they are rasterised at for this scale; with later_frames,
  // also those on every frame of its clips and controls.
  using PictureKey = std::tuple<std::string, int, int>;  // name, pixel width, pixel height
  // Rasterises the pictures side by side on `threads` threads (the caller's
  // among them), a big one in bands: the surfaces, in the order of the keys
  // (null where a picture could not be made). Needs no renderer.
  static std::vector<SDL_Surface*> rasterise_all(const std::vector<PictureKey>& keys, unsigned threads);
  // A picture's SVG, as built in; empty for a name that has none.
  static std::string_view picture_source(const std::string& name);
  // Pictures kept on disk (picture_disk_cache.h): what is rasterised is
  // stored there, and what is there is unpacked rather than rasterised.
  void use_disk_cache(std::shared_ptr<PictureDiskCache> cache) { disk_cache_ = std::move(cache); }
  // Pictures made when the game was built (built_in_pictures.h): taken
  // before the disk's, and never stored there.
  void use_built_in_pictures(std::shared_ptr<const BuiltInPictures> pictures) { built_in_ = std::move(pictures); }
  // How many pictures the last draw unpacked from the disk's or the build's.
  int pictures_from_disk() const { return pictures_from_disk_; }
  // A picture made ahead waits packed (LZ4): flat illustration packs to a
  // twentieth of its pixels or less and unpacks in well under a millisecond,
  // so the screens ahead cost little memory until a tap shows them.
  struct Packed {
    int w = 0, h = 0;
    std::uint64_t id = 0;  // of a picture shown before, whose texture rested: its texture's
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    std::string bytes;  // empty: the picture could not be made
    // Its pixels unpacked already, waiting for their texture: the title's,
    // unpacked while the window opened (unpack_ahead()).
    std::shared_ptr<SDL_Surface> unpacked;
  };
  static Packed pack(SDL_Surface* surface);  // frees the surface
  // Unpacks into w * h * 4 bytes; false if the packed bytes do not make them exactly.
  static bool unpack_pixels(const Packed& packed, char* into);
  // Unpacks into Packed::unpacked, on any thread: the texture is then a copy.
  static void unpack_ahead(Packed& packed);
  // Takes pictures made before this renderer was (the title's, made and
  // packed while the window opened), at the scale they were made for:
  // unpacked as a frame at that scale shows them.
  void take_pictures(const std::vector<PictureKey>& keys, std::vector<Packed> pictures, double scale);
  static std::vector<PictureKey> screen_pictures(const shell::Library& library, int global, double scale,
                                                 bool later_frames = false);

  // A screen left alone gives its pictures' memory back: each texture whose
  // picture is kept packed goes, and its packed copy waits to be unpacked
  // by the next frame that draws it (a few milliseconds, once). That frame
  // paints only what changed, as any other does. Answers how many bytes of
  // pixels went.
  long long rest();

 private:
  // Painter (painting.cpp; text() and text_size() in text.cpp)
  void picture(const shell::Placement& p, int w, int h, const shell::Rect& r, const Look& look, double angle,
               bool smooth) override;
  bool text_size(const shell::Placement& p, const std::string& s, int px, int wrap_px, int& w, int& h) override;
  void text(const shell::Placement& p, const std::string& s, int px, int wrap_px, const shell::Rect& r,
            const Look& look) override;
  void ring(const shell::Rect& r, double radius, double width, Colour c) override;
  // A band `width` wide just outside r, its corners rounded by `radius`.
  void fill_ring(const shell::Rect& r, double radius, double width, SDL_Color c);
  // angle: degrees clockwise about r's centre; smooth: filter when scaling.
  void draw_texture(SDL_Texture* t, std::uint64_t source, const shell::Rect& r, Look look, double angle = 0,
                    bool smooth = false);
  // One texture as a draw puts it on the output.
  struct Item {
    SDL_Texture* texture;
    // What the texture shows: the same for a picture's texture unpacked
    // again after a rest, never the same for two that differ (or for a
    // texture at an address another had before). 0: a shape of its own.
    std::uint64_t source;
    SDL_FRect dst;
    double angle;
    bool smooth;
    Look look;
    SDL_Rect bounds;  // every pixel it may touch
    std::vector<SDL_Vertex> geometry = {};  // instead of a texture: triangles of their own colour
    bool operator==(const Item& o) const;
  };
  void emit(const Item& item);
  Damage damage_since_last() const;
  static Damage merged(std::vector<SDL_Rect> rects);
  // The caches (picture_cache.cpp, text.cpp; trimmed in renderer.cpp).
  struct PictureTexture {
    SDL_Texture* texture;
    std::uint64_t id;  // Item::source
    long long bytes;
    unsigned long used;  // the draw that used it last
    double scale;        // the scale it was rasterised at
    Packed packed;  // its pixels packed, once they are (rest() lets the texture go then)
  };
  struct TextTexture {
    SDL_Texture* texture;
    std::uint64_t id;  // Item::source
    int w, h;
    unsigned long used;
  };
  // The picture's texture, and what it shows (Item::source).
  std::pair<SDL_Texture*, std::uint64_t> picture(const std::string& name, int w, int h, bool* stood_in = nullptr);
  // A texture of the same picture at another size, to draw scaled meanwhile.
  const PictureTexture* stand_in(const std::string& name);
  std::uint64_t next_source_ = 0;
  std::map<PictureKey, PictureTexture>::iterator keep_picture(const PictureKey& key, SDL_Texture* texture,
                                                             Packed packed);
  // A picture rasterised on this thread becomes a texture at once; its
  // surface goes to a worker, which packs it for rest().
  void keep_rasterised(const PictureKey& key, SDL_Surface* surface);
  void find_missing(const shell::Element& e, std::vector<PictureKey>& missing) const;
  void rasterise_missing(const shell::Stage& stage);
  // Textures for those of the keys that wait packed (packed_) or are kept
  // on disk, unpacked side by side (unpack_all()); the keys left are those
  // still to be rasterised.
  void take_packed(std::vector<PictureKey>& keys);
  void take_from_disk(std::vector<PictureKey>& keys);
  void unpack_all(std::vector<PictureKey>& keys, std::vector<std::optional<Packed>>& packed, int* counted);
  // The text's texture and its size; `source`, if asked for: what it shows (Item::source).
  SDL_Texture* text_texture(const shell::Placement& p, const std::string& s, int px, int w, int& tw, int& th,
                            std::uint64_t* source = nullptr);
  TTF_Font* font(bool bold, int px);
  void clear_cache();
  // Textures are destroyed only once update() has compared the lists.
  void discard(SDL_Texture* t);
  void destroy_discarded();
  std::vector<SDL_Texture*> discarded_;
  void trim_cache();  // after a draw, when over budget: drops what it did not use
  // Destroys a picture's texture, its packed copy kept in packed_ if it
  // has one at the scale they are made for; the next entry.
  std::map<PictureKey, PictureTexture>::iterator let_go(std::map<PictureKey, PictureTexture>::iterator it,
                                                         bool now);

  // The workers (picture_workers.cpp): they take the shown screen's
  // pictures first, then those of the screens ahead, and leave them packed
  // in done_.
  void start_workers();
  void stop_workers();
  void work();
  void queue_urgent(const std::vector<PictureKey>& keys);
  // Takes out of the queues what this thread is about to make itself, and
  // waits for what a worker is already making.
  void claim(std::vector<PictureKey>& keys);
  bool adopt_prepared(const std::vector<PictureKey>* only);  // those keys only, or all
  struct Prepared {
    PictureKey key;
    Packed packed;
  };
  std::map<PictureKey, Packed> packed_;  // made ahead, not shown yet
  double packed_scale_ = 0;              // the scale they were made at
  void pack_for(double scale);           // lets go of packed pictures of another scale
  std::mutex mutex_;
  std::condition_variable work_cv_, done_cv_;
  std::deque<PictureKey> urgent_, ahead_;
  std::deque<std::pair<PictureKey, SDL_Surface*>> to_pack_;  // shown pictures' pixels, to pack
  long long to_pack_bytes_ = 0;                               // their pixels
  int packing_ = 0;                                           // taken from to_pack_, not done yet
  std::set<PictureKey> in_flight_;
  std::vector<Prepared> done_;
  std::function<void()> notify_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
  std::set<PictureKey> ahead_keys_;  // what the screens ahead need
  bool scaled_stand_ins_ = false;    // the last update drew some

  std::shared_ptr<PictureDiskCache> disk_cache_;  // read and written by the workers and this thread
  std::shared_ptr<const BuiltInPictures> built_in_;  // read by the workers and this thread
  // A picture as the build or an earlier run made it, if either did.
  std::optional<Packed> load_made(const PictureKey& key) const;
  int pictures_from_disk_ = 0;
  SDL_Renderer* sdl_;
  double scale_ = 0, ox_ = 0, oy_ = 0;
  double raster_limit_ = 0;
  unsigned long draws_ = 0;
  int pictures_made_ = 0;
  std::vector<Item> items_, last_items_;  // this update's and the one before
  bool placed_ = false;                   // last_items_ lie at scale_, ox_, oy_
  std::map<PictureKey, PictureTexture> pictures_;
  long long picture_bytes_ = 0;
  using TextKey = std::tuple<std::string, int, bool, std::string, int, int>;  // text, px, bold, colour, wrap, align
  std::map<TextKey, TextTexture> texts_;
  long long text_bytes_ = 0;  // the pixels of texts_
  std::map<TextKey, TextTexture> old_texts_;  // of the scale before, standing in
  struct WantedText {
    shell::Placement placement;
    std::string text;
    int px, wrap;
  };
  std::vector<WantedText> texts_wanted_;  // that the last update stood in for
  std::map<std::pair<bool, int>, TTF_Font*> fonts_;
};

// Renders the stage to a 1280 x 720 PNG with the software renderer.
bool save_shot(const shell::Stage& stage, const std::string& file, std::string& error);

}  // namespace platform
