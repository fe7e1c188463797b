// SPDX-License-Identifier: GPL-3.0-or-later
// What a store says to a grown-up when progress cannot be kept, in the same
// words wherever the progress lives.
#pragma once

#include "shell/language.h"

namespace progress {

using shell::N_;

inline constexpr const char* kCannotSaveNotice =
    N_("Kemajuan tidak bisa disimpan di komputer ini. Permainan tetap bisa dimainkan, "
       "tetapi kemajuan akan hilang saat permainan ditutup.");

}  // namespace progress
