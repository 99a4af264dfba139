/*
 * Opens an offscreen app::Platform and checks what it reports and how it translates input. The
 * input tests push raw SDL events into SDL's queue, then take them back through one PollEvents
 * call and compare the count, order and fields of what comes out. The queue belongs to SDL and not
 * to the platform object, so SetUp empties it before each test. The sample count and PNG tests
 * stand apart from the fixture.
 */
#include "app/platform/Platform.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <iterator>
#include <optional>

using app::PlatformEvent;
using app::PlatformEventType;

namespace {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::PlatformOptions o;
        o.offscreen = true;
        o.width = 40;
        o.height = 70;
        std::string error;
        platform = app::Platform::Create(o, &error);
        ASSERT_NE(platform, nullptr) << error;
        // Drops what opening the platform may have queued, so that later counts cover the pushed
        // events alone.
        platform->PollEvents();
    }
    // SDL_PushEvent returns 1 when the event is queued, and 0 when a filter drops it. A failed
    // ASSERT leaves just this helper; the test goes on, already marked as failed.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so the coordinates must go into the member that belongs to the
        // type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
        }
        return e;
    }
    // SDL gives finger positions as fractions of the window, from 0 to 1, where the mouse events
    // carry pixels.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }

    std::unique_ptr<app::Platform> platform;
};

}  // namespace

TEST_F(PlatformTest, OffscreenSurfaceHasTheAskedSize) {
    EXPECT_TRUE(platform->IsOffscreen());
    EXPECT_EQ(platform->GetWindowSize(), glm::ivec2(40, 70));
    EXPECT_EQ(platform->GetDrawableSize(), glm::ivec2(40, 70));
    // glGetString gives null when no context is current, so this also shows that Create leaves its
    // context current.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version).rfind("OpenGL ES 3", 0), 0u) << version;
}

TEST_F(PlatformTest, MouseDragIsAPointerDragInBothSpaces) {
    Push(Mouse(SDL_MOUSEMOTION, 1, 1));  // hovering is not a drag
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    Push(Mouse(SDL_MOUSEMOTION, 12, 30));
    Push(Mouse(SDL_MOUSEBUTTONUP, 14, 69));
    Push(Mouse(SDL_MOUSEMOTION, 15, 15));
    auto events = platform->PollEvents();
    // Five events go in and three come out: the motions before the press and after the release are
    // dropped.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, PlatformEventType::PointerDown);
    EXPECT_EQ(events[1].type, PlatformEventType::PointerMove);
    EXPECT_EQ(events[2].type, PlatformEventType::PointerUp);
    for (auto& e : events) EXPECT_EQ(e.pointerId, 0);
    EXPECT_EQ(events[0].position, glm::vec2(10, 20));
    // The height less y: 70 - 20 = 50, and for the next two 70 - 30 = 40 and 70 - 69 = 1.
    EXPECT_EQ(events[0].screenPosition, glm::vec2(10, 50));  // from the bottom
    EXPECT_EQ(events[1].screenPosition, glm::vec2(12, 40));
    EXPECT_EQ(events[2].screenPosition, glm::vec2(14, 1));
}

TEST_F(PlatformTest, FingersBecomePointersOfTheirOwn) {
    Push(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
    Push(Finger(SDL_FINGERDOWN, 91, 0.1f, 0.9f));
    Push(Finger(SDL_FINGERMOTION, 77, 0.75f, 0.5f));
    Push(Finger(SDL_FINGERUP, 77, 0.75f, 0.5f));
    Push(Finger(SDL_FINGERMOTION, 77, 0.8f, 0.5f));  // lifted: ignored
    Push(Finger(SDL_FINGERDOWN, 55, 0.2f, 0.2f));
    auto events = platform->PollEvents();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, PlatformEventType::PointerDown);
    // SDL's ids 77 and 91 become 1 and 2 in order of touch; 0 is the mouse.
    EXPECT_EQ(events[0].pointerId, 1);
    // Fractions times the size: 0.5 * 40 = 20 and 0.25 * 70 = 17.5, which is 52.5 from the bottom.
    EXPECT_EQ(events[0].position, glm::vec2(20, 17.5f));
    EXPECT_EQ(events[0].screenPosition, glm::vec2(20, 52.5f));
    EXPECT_EQ(events[1].pointerId, 2);
    EXPECT_EQ(events[2].type, PlatformEventType::PointerMove);
    EXPECT_EQ(events[2].pointerId, 1);
    EXPECT_EQ(events[3].type, PlatformEventType::PointerUp);
    EXPECT_EQ(events[3].pointerId, 1);
    EXPECT_EQ(events[4].pointerId, 1);  // the freed id is taken again
}

TEST_F(PlatformTest, EscapeAndClosingQuitAndLettersAreKeys) {
    // One struct serves for three keys: Push takes it by value and SDL copies it, so changing the
    // symbol later leaves queued events alone.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    Push(key);
    key.key.keysym.sym = SDLK_a;
    Push(key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    key.key.keysym.sym = SDLK_F1;  // not a letter: ignored
    Push(key);
    auto events = platform->PollEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, PlatformEventType::Escape);
    EXPECT_EQ(events[1].type, PlatformEventType::Key);
    EXPECT_EQ(events[1].key, 'a');
    EXPECT_EQ(events[2].type, PlatformEventType::Quit);
}

// Offscreen surfaces take no samples unless asked, so that screenshots stay exact; a count
// the device refuses still opens a surface, without them.
TEST(PlatformSamplesTest, SurfaceHasTheAskedSamplesOrNoneWhenRefused) {
    struct Case {
        std::optional<int> asked;
        GLint expected;
    };
    for (const Case& c : {Case{std::nullopt, 0}, Case{1, 0}, Case{4, 4}, Case{64, 0}}) {
        app::PlatformOptions o;
        o.offscreen = true;
        o.width = 16;
        o.height = 16;
        o.samples = c.asked;
        std::string error;
        auto platform = app::Platform::Create(o, &error);
        ASSERT_NE(platform, nullptr) << c.asked.value_or(-1) << ": " << error;
        // No case expects -1, so a query that writes nothing fails the check.
        GLint samples = -1;
        glGetIntegerv(GL_SAMPLES, &samples);
        EXPECT_EQ(samples, c.expected) << "asked " << c.asked.value_or(-1);
    }
}

TEST(PngTest, RefusesPixelsThatDoNotFitTheSize) {
    // 2 * 2 pixels of 4 bytes make 16. A 3 by 3 image needs 36, and a width of 0 is refused
    // although it needs none.
    std::vector<uint8_t> two(2 * 2 * 4, 255);
    EXPECT_TRUE(app::WritePng(::testing::TempDir() + "/ok.png", 2, 2, two));
    EXPECT_FALSE(app::WritePng(::testing::TempDir() + "/short.png", 3, 3, two));
    EXPECT_FALSE(app::WritePng(::testing::TempDir() + "/empty.png", 0, 2, two));
}
