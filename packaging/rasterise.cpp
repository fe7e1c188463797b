// SPDX-License-Identifier: GPL-3.0-or-later
// rasterise IN.svg SIZE OUT.png: one of the game's pictures as a SIZE x SIZE
// PNG, drawn by the same SDL_image that draws it in the game (the menu icons).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: rasterise IN.svg SIZE OUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  SDL_Surface* picture = in && size > 0 ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
  if (in) SDL_RWclose(in);
  if (!picture || IMG_SavePNG(picture, argv[3]) != 0) {
    std::fprintf(stderr, "rasterise: %s: %s\n", argv[1], SDL_GetError());
    if (picture) SDL_FreeSurface(picture);
    return 1;
  }
  SDL_FreeSurface(picture);
  return 0;
}
