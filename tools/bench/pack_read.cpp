// SPDX-License-Identifier: GPL-3.0-or-later
// How long the programs take to read their built-in artwork: the first
// artwork::load_built_in() of a fresh process (fresh pages for everything it
// makes, the pack's own pages read in), then the median of the next ones,
// with the page faults and allocations of the first.
//
//   dapur-bench-pack [RUNS]      (default 200)
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "artwork/built_in.h"

namespace {

std::atomic<long> g_allocations{0};

long minor_faults() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_minflt;
}

}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char* argv[]) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  if (runs < 1) {
    std::fprintf(stderr, "usage: dapur-bench-pack [RUNS]\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  std::vector<double> us;
  long faults = 0, allocations = 0;
  std::size_t symbols = 0;
  for (int i = 0; i < runs; ++i) {
    const long f0 = minor_faults(), a0 = g_allocations.load();
    const auto start = Clock::now();
    shell::Library lib = artwork::load_built_in();
    const auto end = Clock::now();
    if (i == 0) faults = minor_faults() - f0, allocations = g_allocations.load() - a0;
    symbols += lib.symbols.size();
    us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  const double first = us.front();
  std::vector<double> rest(us.begin() + 1, us.end());
  std::sort(rest.begin(), rest.end());
  std::printf("first %.0f us (%ld page faults, %ld allocations)", first, faults, allocations);
  if (!rest.empty()) std::printf(", then median %.0f us over %zu", rest[rest.size() / 2], rest.size());
  std::printf(" [%zu symbols]\n", symbols / std::size_t(runs));
  return 0;
}
