// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's yardsticks. Bare: the least an SDL2 program does to show
// a window, a 1280 x 720 window with the software renderer that clears and
// presents, and presents again only when an event asks for it. With a
// picture and a font: the same window showing one SVG picture, rasterised
// by SDL2_image, and one line of text, as the title shows.
//
//   dapur-bench-reference
//   dapur-bench-reference PICTURE.svg FONT.ttf
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 1 && argc != 3) {
    std::fprintf(stderr, "usage: dapur-bench-reference [PICTURE.svg FONT.ttf]\n");
    return 2;
  }
  const bool bare = argc == 1;
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || (!bare && TTF_Init() != 0)) {
    std::fprintf(stderr, "dapur-bench-reference: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Dapur Referensi", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                        720, SDL_WINDOW_RESIZABLE);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (bare) {
    if (!renderer) {
      std::fprintf(stderr, "dapur-bench-reference: %s\n", SDL_GetError());
      return 1;
    }
    for (bool draw = true;;) {
      if (draw) {
        SDL_SetRenderDrawColor(renderer, 255, 244, 220, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
      }
      SDL_Event e;
      if (!SDL_WaitEvent(&e) || e.type == SDL_QUIT) break;
      draw = e.type == SDL_WINDOWEVENT;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
  }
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
