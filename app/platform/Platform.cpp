/*
 * Opens an SDL window or an offscreen surface with an OpenGL ES 3.0 context, and turns SDL's
 * events into PlatformEvents. Create sets hints and GL attributes before the steps that read them,
 * and hands out a Platform only once window and context both exist. PollEvents then drains SDL's
 * queue, using the button and finger state that Impl keeps between calls: the mouse is pointer 0
 * and fingers count from 1. The clock at the end needs no Platform.
 */
#include "app/platform/Platform.h"

#include "engine/core/Log.h"
#include "engine/core/StartupTrace.h"

#include <SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

namespace app {

// Owns the SDL handles. Either can be null while Create is still trying, and the destructor allows
// for that.
struct Platform::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Holds just the fingers now on the screen, each with its small pointer id.
    std::map<SDL_FingerID, int> fingers;
    // True from the first button press until the last held button is released.
    bool mouseDown = false;

    // The context goes before the window it belongs to, and the subsystems last. SDL counts their
    // initialisations, so this undoes just the one made in Create.
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    glm::ivec2 WindowSize() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {w, h};
    }
    glm::ivec2 DrawableSize() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {w, h};
    }
    // Gives the position twice: in window units from the top left, and in drawable pixels from the
    // bottom left. In a 540x1170 window with a 1080x2340 drawable, (100, 200) is scaled by 2 and
    // becomes (200, 2340 - 400) = (200, 1940).
    PlatformEvent Pointer(PlatformEventType type, int id, glm::vec2 windowPos) const {
        PlatformEvent e;
        e.type = type;
        e.pointerId = id;
        e.position = windowPos;
        glm::vec2 ws = WindowSize(), ds = DrawableSize();
        // A window without area would divide by zero, so the scale falls back to 1.
        glm::vec2 k = ws.x > 0 && ws.y > 0 ? ds / ws : glm::vec2(1);
        e.screenPosition = {windowPos.x * k.x, ds.y - windowPos.y * k.y};
        return e;
    }
    // A new finger gets the lowest free id from 1 up, 0 being the mouse. If fingers 1 and 2 are
    // down and 1 lifts, the next to land is 1 again.
    int FingerId(SDL_FingerID finger) {
        auto it = fingers.find(finger);
        if (it != fingers.end()) return it->second;
        int id = 1;
        while (std::any_of(fingers.begin(), fingers.end(), [&](auto& p) { return p.second == id; })) ++id;
        fingers[finger] = id;
        return id;
    }
};

namespace {

// Returns false so that a caller can fail and return in one statement. Call it right after the SDL
// call that failed, before another one replaces the error text. `error` may be null.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return false;
}

// A phone-shaped window must fit the desktop: shrink it, keeping its shape.
void FitToDisplay(int& w, int& h) {
    SDL_Rect usable;
    // With no usable bounds to go by, the requested size is kept.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) return;
    // The cap of 1 means a window is never enlarged. For 540x1170 on a usable 1920x1040, the
    // height allows 936 / 1170 = 0.8 and the width more, so the window becomes about 432x936.
    float k = std::min(1.0f, std::min(usable.w * 0.95f / w, usable.h * 0.9f / h));
    w = std::max(1, static_cast<int>(std::floor(w * k)));
    h = std::max(1, static_cast<int>(std::floor(h * k)));
}

}  // namespace

Platform::Platform(std::unique_ptr<Impl> impl, bool offscreen) : _impl(std::move(impl)), _offscreen(offscreen) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Platform::~Platform() = default;

std::unique_ptr<Platform> Platform::Create(const PlatformOptions& options, std::string* error) {
#ifdef __GLIBC__
    // A software GL driver frees big buffers (textures, compiled shaders) and makes others all the
    // time; glibc would then raise its threshold and carve them out of the heap, which they leave
    // in pieces. Kept at its first value, every big buffer is mapped apart and handed back whole.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // SDL picks its video driver during initialisation, so this hint has to be set before
    // SDL_InitSubSystem.
    if (options.offscreen)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // an earlier offscreen surface in this process must not hide the display
    // An ES context through EGL on X11 too, the way a phone gets one.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Fingers arrive as fingers and the mouse as the mouse, never both for one touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Fail(error, "SDL video");
        return nullptr;
    }
    engine::StartupMark("video up");
    // Made only after initialisation succeeded. From here on each early return destroys it, which
    // closes what was opened and shuts the subsystems down again.
    auto impl = std::make_unique<Impl>();
    // SDL applies these attributes to windows and contexts created later, so they must precede the
    // first call of `open`.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    int w = std::max(1, options.width), h = std::max(1, options.height);
    Uint32 flags = SDL_WINDOW_OPENGL;
    // An offscreen surface keeps the size asked for, so that screenshots do not depend on the
    // desktop.
    if (!options.offscreen) {
        FitToDisplay(w, h);
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    }
    // The window's pixel format is chosen with the window, so a refused sample count needs a new window.
    auto open = [&](int samples) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
        impl->window =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!impl->window) return Fail(error, "SDL window");
        engine::StartupMark("window");
        impl->context = SDL_GL_CreateContext(impl->window);
        if (impl->context) return true;
        // Taken before the window is destroyed, while SDL's error text is still that of the
        // context.
        Fail(error, "OpenGL ES 3.0 context");
        SDL_DestroyWindow(impl->window);
        // Reset so that the destructor does not destroy the window a second time if the next
        // attempt fails too.
        impl->window = nullptr;
        return false;
    };
    int samples = options.samples.value_or(options.offscreen ? 1 : 4);
    if (!open(samples)) {
        // One sample already means no multisampling, so there is nothing less to try. If the retry
        // succeeds, `error` still holds the first failure: callers must go by the returned
        // pointer.
        if (samples <= 1) return nullptr;
        engine::Log::Info("No {0} samples a pixel here ({1}): edges are drawn without", samples, SDL_GetError());
        if (!open(1)) return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // -1 asks for adaptive sync, which shows a late frame at once instead of waiting for the next
    // refresh. Not every driver offers it, so plain sync is the fallback.
    if (options.vsync && !options.offscreen && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (options.offscreen) SDL_GL_SetSwapInterval(0);
    engine::StartupMark("GL context");
    return std::unique_ptr<Platform>(new Platform(std::move(impl), options.offscreen));
}

std::vector<PlatformEvent> Platform::PollEvents() {
    std::vector<PlatformEvent> out;
    SDL_Event ev;
    auto& im = *_impl;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: out.push_back({PlatformEventType::Quit}); break;
            case SDL_KEYDOWN:
                // A held key counts once, not at the keyboard's repeat rate.
                if (ev.key.repeat) break;
                if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) {
                    out.push_back({PlatformEventType::Escape});
                } else if (ev.key.keysym.sym >= SDLK_a && ev.key.keysym.sym <= SDLK_z) {
                    PlatformEvent k{PlatformEventType::Key};
                    // SDL's codes for a to z are the lower-case characters, with or without Shift.
                    k.key = static_cast<int>(ev.key.keysym.sym);
                    out.push_back(k);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // A second button pressed during a drag is ignored, so pointer 0 goes down once.
                if (ev.button.which == SDL_TOUCH_MOUSEID || im.mouseDown) break;
                im.mouseDown = true;
                // Keeps moves and the release coming when the drag leaves the window.
                SDL_CaptureMouse(SDL_TRUE);
                out.push_back(im.Pointer(PlatformEventType::PointerDown, 0, {ev.button.x, ev.button.y}));
                break;
            case SDL_MOUSEMOTION:
                // Movement with no button held is hovering and is not reported.
                if (ev.motion.which == SDL_TOUCH_MOUSEID || !im.mouseDown) break;
                out.push_back(im.Pointer(PlatformEventType::PointerMove, 0, {ev.motion.x, ev.motion.y}));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || !im.mouseDown) break;
                // The pointer goes up with the last button. If left and right are held and left is
                // released, the right button's bit remains and the drag goes on. The event's own
                // button is masked out of the test.
                if ((SDL_GetMouseState(nullptr, nullptr) & ~SDL_BUTTON(ev.button.button)) != 0) break;
                im.mouseDown = false;
                SDL_CaptureMouse(SDL_FALSE);
                out.push_back(im.Pointer(PlatformEventType::PointerUp, 0, {ev.button.x, ev.button.y}));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                glm::vec2 ws = im.WindowSize();
                // SDL gives touch positions as fractions of the window: (0.5, 0.25) in 540x1170 is
                // (270, 292.5).
                glm::vec2 p{ev.tfinger.x * ws.x, ev.tfinger.y * ws.y};
                if (ev.type == SDL_FINGERDOWN) {
                    out.push_back(im.Pointer(PlatformEventType::PointerDown, im.FingerId(ev.tfinger.fingerId), p));
                } else if (im.fingers.count(ev.tfinger.fingerId)) {
                    // Reached only for a finger whose landing was seen, so the lookup does not add
                    // an entry.
                    int id = im.fingers[ev.tfinger.fingerId];
                    bool up = ev.type == SDL_FINGERUP;
                    out.push_back(
                        im.Pointer(up ? PlatformEventType::PointerUp : PlatformEventType::PointerMove, id, p));
                    // Erased after the event is built, which frees the id for the next finger.
                    if (up) im.fingers.erase(ev.tfinger.fingerId);
                }
                break;
            }
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    PlatformEvent e;
                    e.type = PlatformEventType::Resized;
                    // Both sizes are asked for afresh, because SDL's event carries the window size
                    // but not the drawable one.
                    e.windowSize = im.WindowSize();
                    e.drawableSize = im.DrawableSize();
                    out.push_back(e);
                } else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                    out.push_back({PlatformEventType::Quit});
                }
                break;
            default: break;
        }
    }
    return out;
}

glm::ivec2 Platform::GetWindowSize() const { return _impl->WindowSize(); }
glm::ivec2 Platform::GetDrawableSize() const { return _impl->DrawableSize(); }

void Platform::SwapBuffers() { SDL_GL_SwapWindow(_impl->window); }

double GetTime() {
    using namespace std::chrono;
    // Set on the first call, which therefore returns about 0. A steady clock does not jump when
    // the system time is changed, so later results do not go backwards.
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

}  // namespace app
