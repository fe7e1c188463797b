// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's yardstick: the least an SDL2 program can do to show what
// the title shows, one SVG picture and one line of text in a 1280 x 720
// window, drawn with the same software renderer, and drawn again only when
// an event asks for it.
//
//   dapur-bench-reference PICTURE.svg FONT.ttf
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dapur-bench-reference PICTURE.svg FONT.ttf\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "dapur-bench-reference: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Dapur Referensi", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                        720, SDL_WINDOW_RESIZABLE);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_Surface* svg = IMG_Load(argv[1]);
  TTF_Font* font = TTF_OpenFont(argv[2], 48);
  SDL_Surface* line = font ? TTF_RenderUTF8_Blended(font, "Dapur Nusantara", SDL_Color{74, 44, 23, 255}) : nullptr;
  if (!renderer || !svg || !line) {
    std::fprintf(stderr, "dapur-bench-reference: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Texture* picture = SDL_CreateTextureFromSurface(renderer, svg);
  SDL_Texture* text = SDL_CreateTextureFromSurface(renderer, line);
  const SDL_Rect text_at{(1280 - line->w) / 2, 40, line->w, line->h};
  SDL_FreeSurface(svg);
  SDL_FreeSurface(line);
  for (bool draw = true;;) {
    if (draw) {
      SDL_SetRenderDrawColor(renderer, 255, 244, 220, 255);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, picture, nullptr, nullptr);
      SDL_RenderCopy(renderer, text, nullptr, &text_at);
      SDL_RenderPresent(renderer);
    }
    SDL_Event e;
    if (!SDL_WaitEvent(&e) || e.type == SDL_QUIT) break;
    draw = e.type == SDL_WINDOWEVENT;
  }
  SDL_DestroyTexture(text);
  SDL_DestroyTexture(picture);
  TTF_CloseFont(font);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
