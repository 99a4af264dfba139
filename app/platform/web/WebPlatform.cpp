// The browser backend of the platform seam: a WebGL 2 context on the page's
// canvas at the device pixel ratio, touches and the mouse as pointer events,
// the page clock. Only the browser build compiles it.
#include "app/platform/web/WebPlatform.h"
#include "app/platform/Platform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace app {
namespace {

// A CSS selector for the Emscripten calls. poseway_canvas_rect looks the same element up by its
// id, so the two must be changed together.
constexpr const char* kCanvas = "#canvas";

// The canvas's place in the viewport, in CSS pixels: left, top, width, height.
EM_JS(void, poseway_canvas_rect, (double* out), {
    var c = document.getElementById('canvas');
    var r = c ? c.getBoundingClientRect() : {left : 0, top : 0, width : 0, height : 0};
    HEAPF64[(out >> 3) + 0] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
});

// env(safe-area-inset-*) read back through a hidden probe's padding, in CSS pixels.
EM_JS(void, poseway_safe_area_css, (double* out), {
    var p = document.getElementById('poseway-safe-area');
    if (!p) {
        // Made on the first call and found by its id afterwards. The env() values exist only
        // inside CSS, so they are applied as padding and read back from the computed style, which
        // gives them in pixels.
        p = document.createElement('div');
        p.id = 'poseway-safe-area';
        p.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
                          'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) ' +
                          'env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
        document.body.appendChild(p);
    }
    var s = getComputedStyle(p);
    HEAPF64[(out >> 3) + 0] = parseFloat(s.paddingLeft) || 0;
    HEAPF64[(out >> 3) + 1] = parseFloat(s.paddingTop) || 0;
    HEAPF64[(out >> 3) + 2] = parseFloat(s.paddingRight) || 0;
    HEAPF64[(out >> 3) + 3] = parseFloat(s.paddingBottom) || 0;
});

struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
};

Rect CanvasRect() {
    double r[4];
    poseway_canvas_rect(r);
    return {r[0], r[1], r[2], r[3]};
}

// The page clock stands still while the game is held (the page hidden, the
// phone turned or the GL context lost), so that the game resumes where it
// stopped instead of jumping ahead.
struct PageClock {
    bool hidden = false;
    bool turned = false;
    bool lost = false;
    bool restored = false;  // since the game last asked
    double heldSince = -1;  // milliseconds, or -1 while running
    double heldTotal = 0;

    PageClock() {
        EmscriptenVisibilityChangeEvent v;
        hidden = emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden;
        Update();
        emscripten_set_visibilitychange_callback(this, true, &PageClock::OnVisibility);
    }
    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
        auto* c = static_cast<PageClock*>(user);
        c->hidden = e->hidden;
        c->Update();
        return EM_FALSE;
    }
    // Cancelled, so that the browser gives the context back when it can.
    static EM_BOOL OnContextLost(int, const void*, void* user) {
        auto* c = static_cast<PageClock*>(user);
        c->lost = true;
        c->Update();
        return EM_TRUE;
    }
    static EM_BOOL OnContextRestored(int, const void*, void* user) {
        auto* c = static_cast<PageClock*>(user);
        c->lost = false;
        c->restored = true;
        c->Update();
        return EM_TRUE;
    }
    void Update() {
        double now = emscripten_get_now();
        bool held = hidden || turned || lost;
        if (held && heldSince < 0) heldSince = now;
        if (!held && heldSince >= 0) {
            heldTotal += now - heldSince;
            heldSince = -1;
        }
    }
    double Seconds() const {
        double now = heldSince >= 0 ? heldSince : emscripten_get_now();
        return (now - heldTotal) / 1000.0;
    }
};

PageClock& Clock() {
    static PageClock clock;
    return clock;
}

}  // namespace

struct Platform::Impl {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::vector<PlatformEvent> events;
    std::map<long, int> fingers;
    bool mouseDown = false;
    // The framebuffer size last set by FitCanvas, which pointer scaling and GetDrawableSize read
    // instead of asking the page again.
    glm::ivec2 drawable{1};

    // The handlers hold a raw pointer to this object, so they are removed before it goes away.
    // Each target must match the one used in Create. This also runs when Create fails before
    // registering any.
    ~Impl() {
        emscripten_set_touchstart_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_touchmove_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_touchend_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_touchcancel_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_mousedown_callback(kCanvas, nullptr, true, nullptr);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        if (context) emscripten_webgl_destroy_context(context);
    }

    // Sizes the canvas's framebuffer to its CSS box at the device pixel ratio; true when that changed it.
    bool FitCanvas() {
        Rect r = CanvasRect();
        double k = emscripten_get_device_pixel_ratio();
        // A CSS box of 390x844 at a pixel ratio of 3 gives 1170x2532. A collapsed canvas still
        // gets 1x1, so the framebuffer is never empty.
        glm::ivec2 size{std::max(1, static_cast<int>(std::lround(r.width * k))),
                        std::max(1, static_cast<int>(std::lround(r.height * k)))};
        // Setting a canvas's size clears it even when the size is the same, so an unchanged size
        // stops here.
        if (size == drawable) return false;
        drawable = size;
        emscripten_set_canvas_element_size(kCanvas, size.x, size.y);
        return true;
    }

    glm::ivec2 WindowSize() const {
        Rect r = CanvasRect();
        return {static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
    }

    // `client` is a viewport point in CSS pixels.
    PlatformEvent Pointer(PlatformEventType type, int id, double clientX, double clientY) const {
        Rect r = CanvasRect();
        PlatformEvent e;
        e.type = type;
        e.pointerId = id;
        e.position = {static_cast<float>(clientX - r.left), static_cast<float>(clientY - r.top)};
        glm::vec2 k =
            r.width > 0 && r.height > 0 ? glm::vec2(drawable.x / r.width, drawable.y / r.height) : glm::vec2(1);
        e.screenPosition = {e.position.x * k.x, drawable.y - e.position.y * k.y};
        return e;
    }

    // Numbers touches from 1 with the smallest free number, leaving 0 to the mouse. It adds
    // unknown identifiers, so only a touch start may call it; the other touch events look the
    // finger up themselves.
    int FingerId(long identifier) {
        auto it = fingers.find(identifier);
        if (it != fingers.end()) return it->second;
        int id = 1;
        while (std::any_of(fingers.begin(), fingers.end(), [&](auto& p) { return p.second == id; })) ++id;
        fingers[identifier] = id;
        return id;
    }

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
        auto& im = *static_cast<Impl*>(user);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                im.events.push_back(
                    im.Pointer(PlatformEventType::PointerDown, im.FingerId(t.identifier), t.clientX, t.clientY));
                continue;
            }
            auto it = im.fingers.find(t.identifier);
            if (it == im.fingers.end()) continue;
            bool up = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
            im.events.push_back(im.Pointer(up ? PlatformEventType::PointerUp : PlatformEventType::PointerMove,
                                           it->second, t.clientX, t.clientY));
            if (up) im.fingers.erase(it);
        }
        // Not cancelled here: Emscripten would cancel touches that cannot be (in fullscreen Chromium sends
        // them so), and warn. The page's own handler blocks scrolls, zooms and the mouse events after a touch.
        return EM_FALSE;
    }

    // Follows one drag from the first button down to the last one up. Returning EM_TRUE consumes
    // the event; moves and releases outside a drag return EM_FALSE and are left to the page.
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
        auto& im = *static_cast<Impl*>(user);
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                // A further button during a drag is consumed without a second PointerDown.
                if (im.mouseDown) return EM_TRUE;
                im.mouseDown = true;
                im.events.push_back(im.Pointer(PlatformEventType::PointerDown, 0, e->clientX, e->clientY));
                return EM_TRUE;
            case EMSCRIPTEN_EVENT_MOUSEMOVE:
                if (!im.mouseDown) return EM_FALSE;
                im.events.push_back(im.Pointer(PlatformEventType::PointerMove, 0, e->clientX, e->clientY));
                return EM_TRUE;
            case EMSCRIPTEN_EVENT_MOUSEUP:
                // The drag ends with the last button, wherever the mouse is by then.
                if (!im.mouseDown || e->buttons != 0) return EM_FALSE;
                im.mouseDown = false;
                im.events.push_back(im.Pointer(PlatformEventType::PointerUp, 0, e->clientX, e->clientY));
                return EM_TRUE;
            default: return EM_FALSE;
        }
    }

    static EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
        auto& im = *static_cast<Impl*>(user);
        // A browser resize that leaves the framebuffer the same size produces no event.
        if (!im.FitCanvas()) return EM_FALSE;
        PlatformEvent e;
        e.type = PlatformEventType::Resized;
        e.windowSize = im.WindowSize();
        e.drawableSize = im.drawable;
        im.events.push_back(e);
        return EM_FALSE;
    }
};

Platform::Platform(std::unique_ptr<Impl> impl, bool offscreen) : _impl(std::move(impl)), _offscreen(offscreen) {}
Platform::~Platform() = default;

std::unique_ptr<Platform> Platform::Create(const PlatformOptions& options, std::string* error) {
    Clock();
    auto impl = std::make_unique<Impl>();
    impl->drawable = {0, 0};
    impl->FitCanvas();

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    // Samples over the whole canvas at a phone's pixel ratio cost more than the rest of the frame: the
    // canvas takes none, and the 3D view takes its own at a render scale of 1 (the overlay needs none).
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    impl->context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (impl->context <= 0) {
        if (error) *error = "WebGL 2 context: the browser gave none";
        impl->context = 0;
        return nullptr;
    }
    emscripten_webgl_make_context_current(impl->context);
    emscripten_set_webglcontextlost_callback(kCanvas, &Clock(), true, &PageClock::OnContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, &Clock(), true, &PageClock::OnContextRestored);

    void* user = impl.get();
    emscripten_set_touchstart_callback(kCanvas, user, true, &Impl::OnTouch);
    emscripten_set_touchmove_callback(kCanvas, user, true, &Impl::OnTouch);
    emscripten_set_touchend_callback(kCanvas, user, true, &Impl::OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, user, true, &Impl::OnTouch);
    emscripten_set_mousedown_callback(kCanvas, user, true, &Impl::OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, true, &Impl::OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, true, &Impl::OnMouse);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, true, &Impl::OnResize);
    auto platform = std::unique_ptr<Platform>(new Platform(std::move(impl), false));
    platform->SetViewTakesSamples(options.samples.value_or(4) > 1);
    return platform;
}

std::vector<PlatformEvent> Platform::PollEvents() {
    std::vector<PlatformEvent> out;
    // Hands over the whole queue and leaves an empty one for the handlers, so each event is
    // returned once.
    out.swap(_impl->events);
    return out;
}

// In CSS pixels and measured afresh on each call, unlike the drawable size, which is the stored
// one.
glm::ivec2 Platform::GetWindowSize() const { return _impl->WindowSize(); }
glm::ivec2 Platform::GetDrawableSize() const { return _impl->drawable; }

// The browser presents the canvas when the frame's callback returns.
void Platform::SwapBuffers() {}

// Leaves out the time the page was hidden, so the first frame after coming back sees no long gap.
double GetTime() { return Clock().Seconds(); }

namespace web {

// Returns left, top, right and bottom in framebuffer pixels. A top inset of 47 CSS pixels at a
// ratio of 3 becomes 141.
glm::vec4 GetSafeAreaInsets() {
    double css[4];
    poseway_safe_area_css(css);
    float k = static_cast<float>(emscripten_get_device_pixel_ratio());
    return glm::vec4(css[0], css[1], css[2], css[3]) * k;
}

bool IsPageTurned() {
    return EM_ASM_INT({ return window.poseway && window.poseway.turned ? 1 : 0; }) != 0;
}

bool IsPagePaused() {
    auto& clock = Clock();
    bool turned = IsPageTurned();
    if (turned != clock.turned) {
        clock.turned = turned;
        clock.Update();
    }
    return clock.heldSince >= 0;
}

bool IsContextLost() { return Clock().lost; }

bool TakeContextRestored() {
    bool restored = Clock().restored;
    Clock().restored = false;
    return restored;
}

void Vibrate(int milliseconds) {
    // JavaScript, which the formatter would break.
    // clang-format off
    EM_ASM({
        if (typeof navigator.vibrate === 'function') navigator.vibrate($0);
    }, milliseconds);
    // clang-format on
}

}  // namespace web
}  // namespace app
