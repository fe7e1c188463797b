#include "shell/progress.h"

namespace shell {

namespace {
struct Named {
  const char* name;
  int value;
};
constexpr Named kGameKinds[] = {{"quiz", int(GameKind::Quiz)}, {"kitchen", int(GameKind::Kitchen)}};
constexpr Named kOutcomes[] = {
    {"won", int(Outcome::Won)}, {"timed_out", int(Outcome::TimedOut)}, {"left", int(Outcome::Left)}};

template <typename E, std::size_t N>
const char* name_of(const Named (&table)[N], E value) {
  for (const Named& n : table)
    if (n.value == int(value)) return n.name;
  return "";
}
template <typename E, std::size_t N>
std::optional<E> value_of(const Named (&table)[N], const std::string& name) {
  for (const Named& n : table)
    if (name == n.name) return E(n.value);
  return std::nullopt;
}
}  // namespace

const char* game_kind_name(GameKind kind) { return name_of(kGameKinds, kind); }
const char* outcome_name(Outcome outcome) { return name_of(kOutcomes, outcome); }
std::optional<GameKind> game_kind_from_name(const std::string& name) { return value_of<GameKind>(kGameKinds, name); }
std::optional<Outcome> outcome_from_name(const std::string& name) { return value_of<Outcome>(kOutcomes, name); }

}  // namespace shell
