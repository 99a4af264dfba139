#include "engine/render/GlRenderer.h"

#include "engine/animation/MeshData.h"
#include "engine/core/Log.h"
#include "engine/core/StartupTrace.h"
#include "engine/core/UserCache.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace engine {

// Software rasterisers emulate 16-bit floats, so mediump costs them about half
// the frame; on a phone's GPU mediump is the fast one.
const char* FloatPrecisionFor(std::string_view glRenderer) {
    bool software =
        glRenderer.find("llvmpipe") != std::string_view::npos || glRenderer.find("softpipe") != std::string_view::npos;
    return software ? "highp" : "mediump";
}

// The way to make the renderer from outside, since its class is not visible there. GL objects are
// created at once, so the context must be current, and both arguments must outlive the result.
std::unique_ptr<Renderer> CreateGlRenderer(World& world, GpuContext& gpu) {
    return std::make_unique<GlRenderer>(world, gpu);
}

namespace gl_renderer_detail {

// The statement that sets this GL renderer's float precision.
std::string PrecisionStatement() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string("precision ") + FloatPrecisionFor(name ? name : "") + " float;\n";
}

}  // namespace gl_renderer_detail

void CheckShaderBuilds(GpuContext&, const Shader& shader) {
    GlProgram program;
    const ProgramCache uncached(GetDriverName(), "");
    BuildProgram(program, shader, gl_renderer_detail::PrecisionStatement(), uncached);
    if (program.id) glDeleteProgram(program.id);
}

namespace gl_renderer_detail {

// Folds one value into a running hash. The old hash is shifted into the sum, so the order of the
// calls counts: the same items hashed in another order give another result. Mixing 0 into 0 does
// not give 0.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
uint64_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
uint64_t Ptr(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// True when the box (in the space `toClip` starts from) lies wholly outside one side of the view.
bool IsOutsideView(const glm::vec3& boxMin, const glm::vec3& boxMax, const glm::mat4& toClip) {
    glm::vec4 corners[8];
    for (int i = 0; i < 8; ++i) {
        glm::vec3 p((i & 1) ? boxMax.x : boxMin.x, (i & 2) ? boxMax.y : boxMin.y, (i & 4) ? boxMax.z : boxMin.z);
        corners[i] = toClip * glm::vec4(p, 1);
    }
    for (int axis = 0; axis < 3; ++axis) {
        bool allBelow = true, allAbove = true;
        for (auto& c : corners) {
            allBelow = allBelow && c[axis] < -c.w;
            allAbove = allAbove && c[axis] > c.w;
        }
        if (allBelow || allAbove) return true;
    }
    return false;
}

}  // namespace gl_renderer_detail

GlRenderer::GlRenderer(World& world, GpuContext& gpu)
    : Renderer(world),
      _gpu(gpu),
      _resources(gl_renderer_detail::PrecisionStatement(), UserCacheDir("programs")),
      _sources(&world.AttachModule<MeshSourceList>()) {
    _defaultMaterial.SetColor("_Color", glm::vec4(0.85f, 0.85f, 0.85f, 1));
    MakeStreams();
}

// The buffers that overlays, labels and billboards stream their vertices through.
void GlRenderer::MakeStreams() {
    glGenVertexArrays(1, &_overlayVao);
    glGenBuffers(1, &_overlayVbo);
    glGenBuffers(1, &_overlayIbo);
    glBindVertexArray(_overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, _overlayVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _overlayIbo);
    auto stride = static_cast<GLsizei>(sizeof(Vertex2D));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, color)));

    glGenVertexArrays(1, &_textVao);
    glGenBuffers(1, &_textVbo);
    glBindVertexArray(_textVao);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));

    // Billboards share the streaming buffer with labels, laid out as position, uv, colour.
    glGenVertexArrays(1, &_billboardVao);
    glBindVertexArray(_billboardVao);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    const GLsizei stride9 = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride9, nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride9, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride9, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    glDeleteVertexArrays(1, &_overlayVao);
    glDeleteBuffers(1, &_overlayVbo);
    glDeleteBuffers(1, &_overlayIbo);
    glDeleteVertexArrays(1, &_textVao);
    glDeleteVertexArrays(1, &_billboardVao);
    glDeleteBuffers(1, &_textVbo);
    if (_quadVao) glDeleteVertexArrays(1, &_quadVao);
    if (_quadVbo) glDeleteBuffers(1, &_quadVbo);
    if (_frameFence) glDeleteSync(_frameFence);
}

// The old names died with the context: they are forgotten, not deleted (WebGL warns of each). Every render
// texture starts again transparent, and its camera draws it anew, changed or not.
void GlRenderer::ReloadGpu() {
    _overlayVao = _overlayVbo = _overlayIbo = _textVao = _textVbo = _billboardVao = _quadVao = _quadVbo = 0;
    _frameFence = nullptr;
    _resources.Reload();
    MakeStreams();
    for (Camera* c : _cameraList.Get()) c->SetDirty();
}

// The k-th drawn mesh below a renderer takes slot k: only a renderer with more
// than one slot needs the order, and then its subtree is walked.
size_t GlRenderer::SlotOf(MeshRenderer& owner, const MeshSource& source) {
    // The order is worked out once a frame for each renderer that asks, and its later sources in
    // the same frame find it ready.
    auto& cached = _slotOrders[&owner];
    if (cached.version != static_cast<uint64_t>(_frame)) {
        cached.version = static_cast<uint64_t>(_frame);
        cached.sources.clear();
        auto walk = [&](auto& self, const Node& node) -> void {
            if (!node.IsActiveInHierarchy()) return;
            // The walk must stop where Collect's upward search would have found a nearer renderer,
            // or meshes of that renderer would use up slots of this one. The owner's own node is
            // excepted, since it is in _owners too.
            if (&node != &owner.GetNode() && _owners.count(&node)) return;  // a nearer renderer claims it
            for (auto& c : node.GetAllComponents())
                if (auto* s = dynamic_cast<MeshSource*>(c.get()))
                    if (s->IsEnabled() && s->mesh && !s->mesh->indices.empty()) cached.sources.push_back(s);
            for (auto& child : node.GetChildren()) self(self, *child);
        };
        walk(walk, owner.GetNode());
    }
    // A source that the walk did not reach gets the number of sources found, one past the last
    // slot in use.
    auto it = std::find(cached.sources.begin(), cached.sources.end(), &source);
    return static_cast<size_t>(it - cached.sources.begin());
}

void GlRenderer::Collect() {
    // The map is rebuilt only when the set of mesh renderers has changed. The slot orders go with
    // it because they are keyed by renderer pointers that may be dangling by then.
    if (_ownersVersion != _meshRenderersVersion) {
        _ownersVersion = _meshRenderersVersion;
        _owners.clear();
        _slotOrders.clear();
        for (MeshRenderer* r : _meshRendererList.Get()) _owners[&r->GetNode()] = r;
    }
    const auto& sources = _sources->Get();
    for (MeshSource* s : sources) {
        if (!s->mesh || s->mesh->indices.empty()) continue;
        MeshRenderer* owner = nullptr;
        // Climbs from the mesh's own node to the nearest renderer at or above it. The test for
        // being enabled comes afterwards, so a disabled renderer hides its meshes and does not
        // hand them to one further up.
        for (const Node* n = &s->GetNode(); n && !owner; n = n->GetParent())
            if (auto it = _owners.find(n); it != _owners.end()) owner = it->second;
        if (!owner || !owner->IsEnabled() || !owner->GetNode().IsActiveInHierarchy()) continue;
        // With a single material there is nothing to choose, so the walk in SlotOf is spared and
        // slot 0 is used.
        size_t slot = owner->GetSharedMaterials().size() > 1 ? SlotOf(*owner, *s) : 0;
        _items.push_back({s, owner->GetDrawMaterial(slot), &owner->GetNode(), _items.size()});
    }
    for (TextMesh* t : _textList.Get())
        if (!t->text.empty()) _texts.push_back({t});
    for (BillboardRenderer* b : _billboardList.Get()) {
        BillboardItem item{b, {}};
        b->GetBillboards(item.quads);
        if (!item.quads.empty()) _billboards.push_back(std::move(item));
    }
    _cameras = _cameraList.Get();
    _light = _lightList.Get().empty() ? nullptr : _lightList.Get().front();
}

std::vector<uint8_t> GlRenderer::ReadScreen(int& width, int& height) {
    glm::ivec2 size = _gpu.GetDrawableSize();
    width = std::max(size.x, 0);
    height = std::max(size.y, 0);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    if (pixels.empty()) return pixels;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL reads bottom-up; images are written top-down.
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + y * row, pixels.begin() + (y + 1) * row,
                         pixels.begin() + (height - 1 - y) * row);
    return pixels;
}

void GlRenderer::Render() {
    _stats = {};
    ++_frame;
    if (_frame == 1) StartupMark("render");
    _state.known = false;
    _items.clear();
    _texts.clear();
    _billboards.clear();
    _views.clear();
    Collect();

    _lightState = LightState{};
    _lightState.direction = glm::normalize(_lightState.direction);
    if (_light) {
        _lightState.direction = glm::normalize(_light->GetNode().GetForward());
        _lightState.color = glm::vec3(_light->color) * _light->intensity;
        _lightState.ambient = glm::vec3(_light->ambientColor);
    }

    // Render textures first, so that the screen's cameras see this frame's pictures.
    std::stable_sort(_cameras.begin(), _cameras.end(), [](const Camera* a, const Camera* b) {
        bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });

    glm::ivec2 screen = _gpu.GetDrawableSize();
    // Below a render scale of 1 the screen's cameras draw into a picture of the screen's shape but
    // fewer pixels. It takes no samples: stretched over the screen, its edges soften anyway, and in
    // a software WebGL samples there cost more than the pixels saved. At 1, a screen without
    // samples of its own has the view draw into samples resolved into that picture.
    glm::ivec2 view = screen;
    TextureGpu* scaled = nullptr;
    GLuint viewSamples = 0;
    bool ownSamples = _gpu.ViewTakesSamples();
    if ((_renderScale < 1 || ownSamples) && screen.x > 0 && screen.y > 0) {
        view = glm::max(glm::ivec2(glm::round(glm::vec2(screen) * _renderScale)), glm::ivec2(1));
        if (!_scaled || _scaled->GetWidth() != view.x || _scaled->GetHeight() != view.y)
            _scaled = std::make_shared<RenderTexture>(view.x, view.y);
        scaled = _resources.GetTarget(_scaled);
        if (!scaled) view = screen;
        if (scaled && ownSamples && _renderScale >= 1) viewSamples = _resources.GetSamples(view.x, view.y);
    } else {
        _scaled.reset();
    }
    // Drawn through samples, the picture only takes their resolve and needs no depth of its own.
    GLuint into = viewSamples ? viewSamples : scaled ? _resources.GetFramebufferWithDepth(*scaled) : 0;
    const DrawList2D* overlay = _overlay ? &_overlay() : nullptr;
    if (_onlySeenTargets) FindSeenTargets(view, overlay);
    bool screenCleared = false;
    for (Camera* cam : _cameras) {
        if (cam->targetTexture) {
            if (_onlySeenTargets && !_seenTargets.count(cam->targetTexture.get())) {
                ++_stats.skipped;
                continue;
            }
            TextureGpu* t = _resources.GetTarget(cam->targetTexture);
            if (!t || !cam->ConsumeDirty(cam->renderOnlyWhenDirty ? Signature(*cam, ViewOf(*cam, {t->width, t->height}))
                                                                  : 0)) {
                ++_stats.skipped;
                continue;
            }
            // Drawn over what the target holds, a camera that does not clear it cannot use the shared samples.
            GLuint samples = cam->clearFlags == ClearFlags::Color ? _resources.GetSamples(t->width, t->height) : 0;
            DrawCamera(*cam, samples ? samples : _resources.GetFramebufferWithDepth(*t), {t->width, t->height});
            if (samples) ResolveSamples(samples, *t);
            if (int rim = cam->targetTexture->GetRim(); rim > 0) BakeRim(*t, rim);
        } else {
            if (!cam->ConsumeDirty(cam->renderOnlyWhenDirty ? Signature(*cam, ViewOf(*cam, view)) : 0)) {
                ++_stats.skipped;
                continue;
            }
            // A first camera that clears to its colour is the frame's only full-screen clear.
            if (!screenCleared && cam->clearFlags != ClearFlags::Color) ClearScreen(into, view);
            screenCleared = true;
            DrawCamera(*cam, into, view);
        }
        ++_stats.cameras;
    }
    // With no camera on the screen, the overlay still draws over a cleared one.
    if (!screenCleared) {
        ClearScreen(0, screen);
    } else if (scaled) {
        if (viewSamples) ResolveSamples(viewSamples, *scaled);
        DrawScaled(scaled->texture, screen);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screen.x, screen.y);
    }
    if (overlay) DrawOverlay(*overlay, screen);
    glBindVertexArray(0);

#ifdef POSEWAY_DEVELOPMENT
    // Development only: each ask is a round trip that stalls WebGL.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (_glErrorsReported++ < 3) Log::Warning("GL error 0x{0:x} in frame {1}", e, _frame);
    }
#endif
#ifndef __EMSCRIPTEN__
    // One frame in flight: offscreen, no swap paces the driver, and a software one queues them all.
    if (_frameFence) {
        glClientWaitSync(_frameFence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
        glDeleteSync(_frameFence);
    }
    _frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
    if (_frame == 1) StartupMark("rendered");
    if (_frame % 120 == 0) _resources.Sweep();
}

// The screen cameras' picture stretched over the whole screen, which it covers, before the overlay.
void GlRenderer::DrawScaled(GLuint texture, glm::ivec2 screen) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_SCISSOR_TEST);
    // Nothing of the last frame is kept: a tiled GPU need not load it.
    const GLenum discard[] = {GL_COLOR, GL_DEPTH};
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, discard);
    const GlProgram* p = _resources.GetBuiltin(Builtin::Overlay);
    if (!p) return;
    // The overlay's image batch over a unit screen: a texel's corner meets the same pixel's.
    const glm::vec4 white(1);
    const Vertex2D quad[4] = {
        {{0, 0}, {0, 0}, white}, {{1, 0}, {1, 0}, white}, {{1, 1}, {1, 1}, white}, {{0, 1}, {0, 1}, white}};
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    SetState(BlendMode::Opaque, CullMode::None, false);
    UseProgram(p->id);
    glUniform2f(p->screen, 1, 1);
    glUniform1i(p->texture, 0);
    glUniform1i(p->mode, 1);
    glBindVertexArray(_overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, _overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _overlayIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
}

glm::mat4 GlRenderer::ViewProjection(const Camera& camera, glm::ivec2 size) const {
    // A height of zero or less gives an aspect of 1 in place of a division by zero. A 1920 by 1080
    // screen gives about 1.78.
    float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1;
    return camera.GetProjectionMatrix(aspect) * camera.GetViewMatrix();
}

// Returns a copy, since the next view added may move the vector's storage and leave a reference
// dangling. The search is linear over this frame's few views.
GlRenderer::View GlRenderer::ViewOf(const Camera& camera, glm::ivec2 size) {
    for (const View& v : _views)
        if (v.camera == &camera && v.size == size) return v;
    _views.push_back({&camera, size, ViewProjection(camera, size), ++_viewCount});
    return _views.back();
}

// Keeps the answer for the latest view alone. A camera's signature and its draw follow each other,
// so they share one test, while asking about another view replaces the answer. Ids start at 1, so
// the initial 0 matches no view.
bool GlRenderer::IsOutside(MeshItem& item, const View& view) {
    if (item.cullView != view.id) {
        item.cullView = view.id;
        item.outside = IsOutsideNow(item, view.viewProj);
    }
    return item.outside;
}

bool GlRenderer::IsOutside(TextItem& item, const View& view) {
    if (item.cullView != view.id) {
        item.cullView = view.id;
        item.outside = IsOutsideNow(item, view.viewProj);
    }
    return item.outside;
}

// Static meshes by their bounds. A skinned mesh moves away from its bind-pose
// bounds, so it goes by where its joints are, grown by half its bind size
// (the flesh around the bones).
bool GlRenderer::IsOutsideNow(MeshItem& item, const glm::mat4& viewProj) {
    using gl_renderer_detail::IsOutsideView;
    const MeshData& d = *item.source->mesh;
    const Node& node = item.source->GetNode();
    if (!d.IsSkinned() || item.source->joints.empty())
        return IsOutsideView(d.boundsMin, d.boundsMax, viewProj * node.GetLocalToWorld());
    if (item.boxState == 0) {
        item.boxState = -1;
        bool first = true;
        for (auto& j : item.source->joints) {
            Node* jn = j.Get();
            if (!jn) continue;
            glm::vec3 p = jn->GetPosition();
            item.boxMin = first ? p : glm::min(item.boxMin, p);
            item.boxMax = first ? p : glm::max(item.boxMax, p);
            first = false;
        }
        if (!first) {
            glm::vec3 scale = glm::vec3(glm::length(glm::vec3(node.GetLocalToWorld()[0])),
                                        glm::length(glm::vec3(node.GetLocalToWorld()[1])),
                                        glm::length(glm::vec3(node.GetLocalToWorld()[2])));
            float grow = 0.5f * glm::length((d.boundsMax - d.boundsMin) * scale);
            item.boxMin -= glm::vec3(grow);
            item.boxMax += glm::vec3(grow);
            item.boxState = 1;
        }
    }
    return item.boxState > 0 && IsOutsideView(item.boxMin, item.boxMax, viewProj);
}

bool GlRenderer::IsOutsideNow(TextItem& item, const glm::mat4& viewProj) {
    using gl_renderer_detail::IsOutsideView;
    if (item.boxState == 0) {
        item.boxState = -1;
        const Font* font = item.text->font ? item.text->font.get() : GetDefaultFont().get();
        if (font && font->GetAtlas()) {
            if (!item.text->GetQuads(*font).empty()) item.boxState = 1;
        }
    }
    return item.boxState > 0 &&
           IsOutsideView(glm::vec3(item.text->GetBoundsMin(), 0), glm::vec3(item.text->GetBoundsMax(), 0),
                         viewProj * item.text->GetNode().GetLocalToWorld());
}

// The screen's cameras film what DrawCamera would draw; every texture their
// materials, billboards and the overlay sample is seen, and so is every texture
// sampled by what a seen target's camera films.
void GlRenderer::FindSeenTargets(glm::ivec2 screen, const DrawList2D* overlay) {
    // The set also takes in ordinary textures, since whatever a material samples is added without
    // asking its kind. That does no harm: Render looks up nothing but cameras' targets in it.
    _seenTargets.clear();
    auto sampled = [this](const Material* m) {
        if (!m) return;
        for (const auto& p : m->GetProperties())
            if (p.type == Material::PropertyType::Texture && p.texture) _seenTargets.insert(p.texture.get());
    };
    // Applies the same layer and culling tests as DrawCamera, at the same size, so that a target
    // is found seen when something sampling it would be drawn. Labels need no look, as they sample
    // just their font's atlas.
    auto films = [&](const Camera& cam, glm::ivec2 size) {
        View view = ViewOf(cam, size);
        for (MeshItem& it : _items)
            if (cam.FilmsLayer(it.node->GetLayer()) && !IsOutside(it, view)) sampled(it.material);
        for (const BillboardItem& b : _billboards)
            if (cam.FilmsLayer(b.renderer->GetNode().GetLayer())) sampled(b.renderer->material.get());
    };
    for (const Camera* cam : _cameras)
        if (!cam->targetTexture) films(*cam, screen);
    if (overlay)
        for (const DrawBatch2D& b : overlay->batches)
            if (b.texture) _seenTargets.insert(b.texture.get());
    // A target seen through another target: rare, and a chain is short.
    for (bool grew = true; grew;) {
        // Repeats until a round adds nothing. If a mirror on the screen shows a second target's
        // surface, the first round finds that target and the next finds what its camera films. It
        // ends even when two targets film each other, because a texture counts once.
        grew = false;
        for (const Camera* cam : _cameras) {
            if (!cam->targetTexture || !_seenTargets.count(cam->targetTexture.get())) continue;
            size_t before = _seenTargets.size();
            films(*cam, {cam->targetTexture->GetWidth(), cam->targetTexture->GetHeight()});
            grew = grew || _seenTargets.size() != before;
        }
    }
}

// What a drawn mesh looks like this frame, worked out once however many cameras ask.
uint64_t GlRenderer::Hash(MeshItem& it) {
    using gl_renderer_detail::Mix, gl_renderer_detail::Ptr;
    if (it.hashed) return it.hash;
    const Node& n = it.source->GetNode();
    uint64_t h = Mix(Ptr(&n), n.GetTransformVersion());
    h = Mix(h, Ptr(it.material) ^ (it.material ? it.material->GetVersion() << 40 : 0));
    h = Mix(h, Ptr(it.source->mesh.get()) ^ it.source->mesh->version);
    for (auto& j : it.source->joints)
        if (Node* jn = j.Get()) h = Mix(h, jn->GetTransformVersion());
    it.hashed = true;
    it.hash = h;
    return h;
}

// Only what the camera can see counts: a silhouette's camera is not woken by another slot's pose.
uint64_t GlRenderer::Signature(const Camera& camera, const View& view) {
    using gl_renderer_detail::Bits, gl_renderer_detail::Mix, gl_renderer_detail::Ptr;
    const Node& cn = camera.GetNode();
    uint64_t h = Mix(cn.GetTransformVersion(), Ptr(&cn));
    h = Mix(h, Bits(camera.fieldOfView) ^ (Bits(camera.orthographicSize) << 32));
    h = Mix(h, Bits(camera.backgroundColor.x) ^ (Bits(camera.backgroundColor.w) << 32));
    h = Mix(h, static_cast<uint64_t>(camera.projection) | static_cast<uint64_t>(camera.clearFlags) << 8);
    h = Mix(h, Bits(_lightState.direction.x) ^ (Bits(_lightState.direction.y) << 32));
    for (MeshItem& it : _items) {
        if (!camera.FilmsLayer(it.node->GetLayer()) || IsOutside(it, view)) continue;
        h = Mix(h, Hash(it));
    }
    for (TextItem& t : _texts) {
        const Node& n = t.text->GetNode();
        if (!camera.FilmsLayer(n.GetLayer()) || IsOutside(t, view)) continue;
        h = Mix(h, Ptr(&n) ^ n.GetTransformVersion());
        h = Mix(h, std::hash<std::string>()(t.text->text));
        h = Mix(h, Bits(t.text->color.w) ^ (Bits(t.text->color.x) << 32) ^ Bits(t.text->fontSize));
    }
    // Particles move every frame they exist.
    for (const BillboardItem& b : _billboards)
        if (camera.FilmsLayer(b.renderer->GetNode().GetLayer())) h = Mix(h, static_cast<uint64_t>(_frame));
    return h;
}

}  // namespace engine
