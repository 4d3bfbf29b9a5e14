// The reference for the window's start: a bare SDL2 program that opens an 800 × 500 window,
// presents its frame through the window surface (as the program's host does), again whenever
// the display asks, and waits to be ended. first_frame_probe times it exactly as it times Korvana.
#include <SDL.h>

int main(void) {
    // A plain shared-memory surface, as the program uses (no GL context behind it).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 500,
                                          SDL_WINDOW_BORDERLESS);
    if (!window) return 1;
    for (int draw = 1;;) {
        if (draw) {
            SDL_Surface* surface = SDL_GetWindowSurface(window);
            SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 40, 120, 200));
            SDL_UpdateWindowSurface(window);
        }
        SDL_Event event;
        if (!SDL_WaitEvent(&event) || event.type == SDL_QUIT) break;
        draw = event.type == SDL_WINDOWEVENT &&
               (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN);
    }
    SDL_Quit();
    return 0;
}
