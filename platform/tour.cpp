#include "platform/tour.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool to_int(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out > 0;
}

}  // namespace

std::optional<std::vector<TourStep>> parse_tour(std::string_view text) {
  std::vector<TourStep> steps;
  while (!text.empty()) {
    size_t end = text.find(';');
    std::string_view part = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (part.empty()) continue;
    TourStep step;
    if (part == "quit") {
      step.kind = TourStep::Kind::Quit;
    } else if (size_t slash = part.rfind('/'); slash != std::string_view::npos) {
      step.scene = std::string(trim(part.substr(0, slash)));
      if (step.scene.empty() || !to_int(part.substr(slash + 1), step.number)) return std::nullopt;
    } else if (size_t x = part.find('x'); x != std::string_view::npos) {
      step.kind = TourStep::Kind::Size;
      if (!to_int(part.substr(0, x), step.w) || !to_int(part.substr(x + 1), step.h)) return std::nullopt;
    } else {
      return std::nullopt;
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

Tour::Due Tour::poll(long long now) {
  if (start_ < 0) start_ = last_step_ = now - kStepMs;  // the first step at once
  if (redraw_due_ && now >= last_step_ + kStepMs / 2) {
    redraw_due_ = false;
    return {nullptr, true};
  }
  if (next_ < steps_.size() && now >= last_step_ + kStepMs) {
    last_step_ = now;
    redraw_due_ = true;
    return {&steps_[next_++], false};
  }
  return {};
}

long long Tour::ms_until_due(long long now) const {
  if (!active()) return -1;
  if (start_ < 0) return 0;
  long long at = redraw_due_ ? last_step_ + kStepMs / 2 : last_step_ + kStepMs;
  return std::max(0ll, at - now);
}

}  // namespace platform
