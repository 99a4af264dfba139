// The bare reference for start-up: SDL2 opens a window (or, with
// "offscreen", SDL's offscreen surface) with an OpenGL ES 3 context, draws
// one textured full-screen quad, finishes, shows it and exits. Prints the
// microseconds from main to that first frame; /usr/bin/time gives the rest.
// Linked with SDL2 and GLES only, as the barest program that shows a frame.
// Usage: bare_window [offscreen] [samples N] - N samples a pixel as the
// game's window asks for (none by default), so that memory compares fairly.
#include "bench/ReferenceQuad.h"

#include <SDL.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    auto start = std::chrono::steady_clock::now();
    bool offscreen = false;
    int samples = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "offscreen") == 0)
            offscreen = true;
        else if (std::strcmp(argv[i], "samples") == 0 && i + 1 < argc)
            samples = std::atoi(argv[++i]);
    }
    if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 1170, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "GL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    {
        bench::ReferenceQuad quad;
        quad.Draw(w, h);
        SDL_GL_SwapWindow(window);
    }
    auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("first frame %.0f us\n", us);
    std::fflush(stdout);
    // As the game's launch benchmark: the first frame is the end, not the teardown.
    _exit(0);
}
