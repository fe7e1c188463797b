// SPDX-License-Identifier: GPL-3.0-or-later
// dapur-drive-shot.so: the driver's `shot` command, which dapur-drive loads
// on the first picture a script asks for. A run without pictures then never
// loads SDL and its image, font and sound libraries, a few milliseconds of
// every start.
#include "tools/drive/driver.h"

extern "C" bool dapur_drive_shot(const shell::Stage& stage, const std::string& file, std::string& error) {
  static const drive::Driver::ShotFn shot = drive::Driver::default_shot();
  return shot(stage, file, error);
}
