// The reference for bench/idle-cpu.sh: a bare SDL2 window of the game's size that clears and
// presents every 16 ms and does nothing else, so the script can compare the game with it.
//   bench_bare_window [--renderer software|accelerated] [--frames N]
// --renderer: the kind of renderer the game chose (the script reads it from the game's log);
// software draws into the window's surface as the game's software path does. --frames: exit after
// N presents, for start-up times.
#include <cstdlib>
#include <cstring>

#include <SDL.h>

int main(int argc, char** argv) {
    Uint32 flags = SDL_RENDERER_ACCELERATED;
    long frames = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--renderer") == 0 && i + 1 < argc) {
            const char* kind = argv[++i];
            if (std::strcmp(kind, "software") == 0) {
                flags = SDL_RENDERER_SOFTWARE;
            } else if (std::strcmp(kind, "accelerated") != 0) {
                SDL_Log("bare window: --renderer is software or accelerated, not %s", kind);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || frames < 1) {
                SDL_Log("bare window: --frames takes a whole number from 1");
                return 2;
            }
        } else {
            SDL_Log("usage: %s [--renderer software|accelerated] [--frames N]", argv[0]);
            return 2;
        }
    }
    if (flags == SDL_RENDERER_SOFTWARE) {
        // As the game's software path: the window's own pixels, not a texture drawn with OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        SDL_Log("bare window: %s", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, flags) : nullptr;
    if (!renderer) {
        SDL_Log("bare window: %s", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        SDL_Log("bare window: renderer %s", info.name);
    }
    SDL_RenderSetLogicalSize(renderer, 1080, 1920);
    bool running = true;
    for (long presented = 0; running && (frames == 0 || presented < frames); ++presented) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                running = false;
            }
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (frames == 0 || presented + 1 < frames) {
            SDL_Delay(16);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
