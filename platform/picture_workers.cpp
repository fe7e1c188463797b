// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures made ahead on two low-priority workers: the screen shown's first,
// then those of the screens its controls can lead to, left packed until a
// draw takes them.
#include "platform/renderer.h"

#include "platform/cores.h"
#include "platform/picture_disk_cache.h"

#include <algorithm>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform {

// ---- pictures made ahead ----------------------------------------------------

std::vector<Renderer::PictureKey> Renderer::screen_pictures(const shell::Library& library, int global, double scale,
                                                           bool later_frames) {
  std::vector<PictureKey> out;
  // A screen enters with every clip and control on its frame 1; scripts and
  // taps may move them to their other frames.
  auto walk = [&](auto&& self, const std::vector<shell::Placement>& placements, int frame, int depth) -> void {
    for (const shell::Placement& p : placements) {
      if (frame > 0 && !p.covers(frame)) continue;
      if (p.type == shell::PlacementType::Picture) {
        out.emplace_back(p.ref, raster_w(p, scale), raster_h(p, scale));
      } else if (p.type == shell::PlacementType::Symbol && depth < 16) {
        if (const shell::Symbol* s = library.symbol(p.ref)) self(self, s->placements, later_frames ? 0 : 1, depth + 1);
      }
    }
  };
  walk(walk, library.stage.placements, global, 0);
  return out;
}

void Renderer::on_prepared(std::function<void()> notify) {
  std::lock_guard lock(mutex_);
  notify_ = std::move(notify);
}

void Renderer::start_workers() {
  if (!workers_.empty()) return;
  // Two at most, and behind the window's own thread, so that drawing the
  // screen shown keeps its pace while they work.
  const unsigned cores = std::max(2u, usable_cores());
  for (unsigned i = 0; i < std::min(cores - 1, 2u); ++i) workers_.emplace_back([this] {
#ifdef __linux__
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
    work();
  });
}

void Renderer::stop_workers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    urgent_.clear();
    ahead_.clear();
  }
  work_cv_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  done_.clear();
  for (auto& [key, surface] : to_pack_) SDL_FreeSurface(surface);
  to_pack_.clear();
  to_pack_bytes_ = 0;
}

void Renderer::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_cv_.wait(lock, [this] { return stopping_ || !urgent_.empty() || !ahead_.empty() || !to_pack_.empty(); });
    if (stopping_) return;
    if (urgent_.empty() && !to_pack_.empty()) {  // a shown picture's pixels, packed for rest()
      auto [key, surface] = to_pack_.front();
      to_pack_.pop_front();
      to_pack_bytes_ -= 4ll * surface->w * surface->h;
      ++packing_;
      lock.unlock();
      Packed packed = pack(surface);
      if (disk_cache_) disk_cache_->store(key, packed);
      lock.lock();
      --packing_;
      done_.push_back({std::move(key), std::move(packed)});
      done_cv_.notify_all();
      continue;
    }
    const bool urgent = !urgent_.empty();
    std::deque<PictureKey>& queue = urgent ? urgent_ : ahead_;
    PictureKey key = std::move(queue.front());
    queue.pop_front();
    in_flight_.insert(key);
    lock.unlock();
    std::optional<Packed> packed = load_made(key);
    if (!packed) {
      packed = pack(rasterise_all({key}, 1).front());
      if (disk_cache_) disk_cache_->store(key, *packed);
    }
    lock.lock();
    in_flight_.erase(key);
    done_.push_back({std::move(key), std::move(*packed)});
    done_cv_.notify_all();
    // The window hears once the shown screen's pictures are all there, and
    // once everything is.
    const bool idle = in_flight_.empty() && urgent_.empty() && ahead_.empty();
    if (notify_ && ((urgent && urgent_.empty()) || idle)) notify_();
  }
}

void Renderer::queue_urgent(const std::vector<PictureKey>& keys) {
  if (keys.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (const PictureKey& key : keys) {
      std::erase(ahead_, key);
      if (!in_flight_.count(key) && std::find(urgent_.begin(), urgent_.end(), key) == urgent_.end())
        urgent_.push_back(key);
    }
  }
  start_workers();
  work_cv_.notify_all();
}

void Renderer::claim(std::vector<PictureKey>& keys) {
  if (keys.empty()) return;
  {
    std::unique_lock lock(mutex_);
    for (const PictureKey& key : keys) {
      std::erase(urgent_, key);
      std::erase(ahead_, key);
    }
    done_cv_.wait(lock, [&] {
      return std::none_of(keys.begin(), keys.end(), [&](const PictureKey& k) { return in_flight_.count(k) > 0; });
    });
  }
  adopt_prepared(&keys);
  take_packed(keys);
  std::erase_if(keys, [this](const PictureKey& k) { return pictures_.count(k) > 0; });
}

bool Renderer::adopt_prepared(const std::vector<PictureKey>* only) {
  std::vector<Prepared> ready;
  {
    std::lock_guard lock(mutex_);
    if (!only) {
      ready.swap(done_);
    } else {
      auto wanted = [only](const Prepared& p) { return std::find(only->begin(), only->end(), p.key) != only->end(); };
      auto split = std::stable_partition(done_.begin(), done_.end(), [&](const Prepared& p) { return !wanted(p); });
      ready.assign(std::make_move_iterator(split), std::make_move_iterator(done_.end()));
      done_.erase(split, done_.end());
    }
  }
  // Kept packed until a draw needs them (rasterise_missing()); a picture
  // shown already keeps its packed copy beside its texture, for rest().
  for (Prepared& p : ready) {
    if (auto shown = pictures_.find(p.key); shown != pictures_.end()) {
      if (shown->second.packed.bytes.empty() && shown->second.texture) shown->second.packed = std::move(p.packed);
      continue;
    }
    packed_.insert_or_assign(std::move(p.key), std::move(p.packed));
  }
  return !ready.empty();
}

void Renderer::pack_for(double scale) {
  if (packed_scale_ != scale) packed_.clear();
  packed_scale_ = scale;
}

void Renderer::take_pictures(const std::vector<PictureKey>& keys, std::vector<Packed> pictures, double scale) {
  pack_for(scale);
  for (size_t i = 0; i < keys.size() && i < pictures.size(); ++i)
    if (!pictures_.count(keys[i])) packed_.insert_or_assign(keys[i], std::move(pictures[i]));
}

void Renderer::finish_preparing() {
  {
    std::unique_lock lock(mutex_);
    done_cv_.wait(lock, [this] {
      return in_flight_.empty() && urgent_.empty() && ahead_.empty() && to_pack_.empty() && packing_ == 0;
    });
  }
  adopt_prepared();
}

void Renderer::prepare_screens(const shell::Library& library, const std::vector<int>& screens) {
  if (scale_ <= 0) return;
  adopt_prepared();
  std::vector<PictureKey> wanted;
  std::set<PictureKey> keys;
  // What the screens show as they are entered comes first, then what their
  // clips show on their other frames.
  for (bool later_frames : {false, true})
    for (int global : screens)
      for (PictureKey& key : screen_pictures(library, global, raster_scale(), later_frames))
        if (keys.insert(key).second) wanted.push_back(std::move(key));
  ahead_keys_ = std::move(keys);
  pack_for(raster_scale());
  std::erase_if(packed_, [this](const auto& entry) { return !ahead_keys_.count(entry.first); });
  auto bytes = [](const PictureKey& k) { return 4ll * std::get<1>(k) * std::get<2>(k); };
  {
    std::lock_guard lock(mutex_);
    ahead_.clear();
    // Room beside what waits packed and what the workers make already.
    long long room = ahead_budget();
    for (const auto& [key, p] : packed_) room -= bytes(key);
    for (const PictureKey& k : in_flight_) room -= bytes(k);
    for (const PictureKey& k : urgent_) room -= bytes(k);
    for (const PictureKey& key : wanted) {
      if (pictures_.count(key) || packed_.count(key) || in_flight_.count(key) ||
          std::find(urgent_.begin(), urgent_.end(), key) != urgent_.end())
        continue;
      if (bytes(key) > room) continue;  // a smaller one further on may still fit
      room -= bytes(key);
      ahead_.push_back(key);
    }
  }
  if (ahead_.empty()) return;
  start_workers();
  work_cv_.notify_all();
}

}  // namespace platform
