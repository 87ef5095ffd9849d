/* The smallest honest SDL2 program of the app's kind, for comparisons: a 1280x720 window with
 * the software renderer, 40 filled rectangles and 20 text labels rendered once into textures,
 * drawn at the start and on each window event, otherwise asleep in SDL_WaitEvent. Links SDL2 and
 * SDL2_ttf only.
 *
 *   bare_sdl [FONT.ttf]      (default: the app's main font, Andika) */
#include <SDL.h>
#include <SDL_ttf.h>
#include <stdio.h>

/* Enum constants are true constant expressions in C, so they can size the initialised label array
   in main. The counts fit the grids below: 40 boxes are 8 by 5, 20 labels 5 by 4. */
enum { kWidth = 1280, kHeight = 720, kRects = 40, kLabels = 20 };

static const char* const kDefaultFont = "/usr/share/fonts/truetype/andika/Andika-Regular.ttf";

/* Repaints the whole frame each time, because the back buffer can't be relied on to keep its
   contents after a present. */
static void draw(SDL_Renderer* r, SDL_Texture* const* labels, const SDL_Rect* labelRects) {
    SDL_SetRenderDrawColor(r, 250, 244, 230, 255);
    SDL_RenderClear(r);
    for (int i = 0; i < kRects; ++i) {
        const int col = i % 8, row = i / 8;
        /* The last column ends at 40 + 7 * 152 + 136 = 1240, leaving the same 40 margin as on the
           left. The last row ends at 474, above the labels, which start at 500. */
        SDL_FRect box = {40.0f + col * 152.0f, 40.0f + row * 90.0f, 136.0f, 74.0f};
        /* Over 8 columns and 5 rows the channels peak at 228, 210 and 200 and the blue falls no
           lower than 74, so no cast wraps. */
        SDL_SetRenderDrawColor(r, (Uint8)(60 + 24 * col), (Uint8)(90 + 30 * row), (Uint8)(200 - 18 * col), 255);
        SDL_RenderFillRectF(r, &box);
    }
    for (int i = 0; i < kLabels; ++i) {
        if (labels[i]) SDL_RenderCopy(r, labels[i], NULL, &labelRects[i]);
    }
    SDL_RenderPresent(r);
}

int main(int argc, char** argv) {
    const char* fontPath = argc > 1 ? argv[1] : kDefaultFont;
    /* Has to come before the window's framebuffer is made, or the setting would have no effect on
       it. */
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare SDL2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                          kHeight, SDL_WINDOW_RESIZABLE);
    /* Each step runs only if the one before it succeeded, so the single test of font covers
       window, renderer and font. */
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : NULL;
    TTF_Font* font = renderer ? TTF_OpenFont(fontPath, 36) : NULL;
    if (!font) {
        fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    /* Drawing coordinates stay 1280x720 when the window is resized; SDL scales the result and
       keeps its proportions. */
    SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);

    SDL_Texture* labels[kLabels] = {0};
    SDL_Rect labelRects[kLabels];
    const SDL_Color ink = {30, 30, 40, 255};
    for (int i = 0; i < kLabels; ++i) {
        char text[32];
        snprintf(text, sizeof text, "Tahap %d", i + 1);
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, ink);
        /* The entry stays null and its rectangle unset, which is why draw tests the texture before
           using either. */
        if (!s) continue;
        labels[i] = SDL_CreateTextureFromSurface(renderer, s);
        const int col = i % 5, row = i / 5;
        /* The size is read before the surface is freed, and using it unchanged means the text is
           copied unscaled. */
        labelRects[i] = (SDL_Rect){60 + col * 240, 500 + row * 52, s->w, s->h};
        SDL_FreeSurface(s);
    }

    draw(renderer, labels, labelRects);
    SDL_Event e;
    int running = 1;
    while (running && SDL_WaitEvent(&e)) {
        int dirty = 0;
        /* Empties the queue before drawing, so a burst of window events, as during a resize, costs
           one repaint. */
        do {
            if (e.type == SDL_QUIT) running = 0;
            if (e.type == SDL_WINDOWEVENT) dirty = 1;
        } while (SDL_PollEvent(&e));
        if (running && dirty) draw(renderer, labels, labelRects);
    }

    /* Textures belong to the renderer, so they go before it. */
    for (int i = 0; i < kLabels; ++i) SDL_DestroyTexture(labels[i]);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
