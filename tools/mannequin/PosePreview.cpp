/*
 * Loads a model through the engine, poses it with an animator in a private world and draws each
 * requested time into its own panel of one wide canvas. For every panel the backdrop goes in
 * first, then Play sets the pose, and DrawModel skins the meshes on the CPU and hands projected,
 * shaded triangles to the canvas. The panels share that canvas and its depth buffer, which is not
 * cleared in between. After the last panel the canvas is averaged down to output size and written
 * as a PNG.
 */
#include "PosePreview.h"

#include "engine/animation/Animation.h"
#include "engine/content/ContentRegistry.h"
#include "engine/scene/World.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mannequin {

namespace {

constexpr int kSuper = 2;         // supersampling per axis
constexpr int kPanelWidth = 340;  // pixels per pose
constexpr int kHeight = 380;
// A panel therefore shows about 1.21 m to either side of x = 0 (340 / 140 / 2).
constexpr float kScale = 140;  // pixels per metre
constexpr float kTop = 2.35f;  // world y at the top edge
// In output pixels from the top. The ground starts at 2.35 * 140 = 329, so the bar lies on the
// ground strip, below y = 0.
constexpr int kBarY = 360;     // the course bar that marks the ratio

struct Canvas {
    int width, height;
    std::vector<glm::vec3> color;
    std::vector<float> depth;
    Canvas(int w, int h)
        : width(w),
          height(h),
          color(size_t(w) * h, glm::vec3(0.16f, 0.18f, 0.22f)),
          depth(size_t(w) * h, std::numeric_limits<float>::max()) {}

    // Excludes x1 and y1 and clips to the canvas. Depth is neither tested nor written, so a fill
    // covers whatever was drawn before it, and backdrops must come before the model.
    void Fill(int x0, int y0, int x1, int y1, glm::vec3 c) {
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) color[size_t(y) * width + x] = c;
    }

    // x, y in pixels, z the depth (nearer is smaller).
    void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& shade) {
        auto edge = [](const glm::vec3& p, const glm::vec3& q, float x, float y) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        // Twice the signed area. Dividing the edge values by it makes the three weights positive
        // inside for either winding, so no face is culled here and depth alone decides what shows.
        float area = edge(a, b, c.x, c.y);
        if (std::abs(area) < 1e-8f) return;
        int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
        int x1 = std::min(width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
        int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
        int y1 = std::min(height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                float w0 = edge(b, c, px, py) / area, w1 = edge(c, a, px, py) / area, w2 = edge(a, b, px, py) / area;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                float z = w0 * a.z + w1 * b.z + w2 * c.z;
                size_t i = size_t(y) * width + x;
                // At equal depth the triangle drawn first stays.
                if (z >= depth[i]) continue;
                depth[i] = z;
                color[i] = shade;
            }
        }
    }
};

// Skins every mesh below root into world space, then shades and projects it face by face.
// panelLeft is in supersampled pixels; x = 0 lands 340 of them further right, in the middle of a
// 680 wide panel.
void DrawModel(Canvas& canvas, engine::Node& root, float panelLeft) {
    // From the upper left on the viewer's side (-z), so the back that the view shows is the lit
    // side.
    const glm::vec3 toLight = glm::normalize(glm::vec3(-0.5f, 0.8f, -1.0f));
    const float s = kScale * kSuper;
    auto project = [&](const glm::vec3& p) {
        // Seen from behind, looking along +z: x to the right, nearer is smaller z.
        return glm::vec3(panelLeft + (p.x + kPanelWidth / (2 * kScale)) * s, (kTop - p.y) * s, p.z);
    };
    for (auto* source : root.GetComponentsInChildren<engine::MeshSource>(true)) {
        const auto& mesh = *source->mesh;
        std::vector<glm::mat4> palette;
        // inverseBind takes a bind pose vertex into the joint's space, and the joint's current
        // transform takes it on to the world. The order of palette must match source->joints,
        // since mesh.joints indexes it.
        for (size_t j = 0; j < source->joints.size(); ++j)
            palette.push_back(source->joints[j]->GetLocalToWorld() * source->inverseBind[j]);
        std::vector<glm::vec3> world(mesh.positions.size());
        for (size_t v = 0; v < mesh.positions.size(); ++v) {
            glm::vec4 p(mesh.positions[v], 1);
            if (mesh.IsSkinned()) {
                // The sum is not divided by the total weight, so a vertex's weights have to add up
                // to 1. Slots with weight 0 are skipped before their joint index is used.
                glm::vec4 sum(0);
                for (int k = 0; k < 4; ++k)
                    if (mesh.weights[v][k] > 0) sum += mesh.weights[v][k] * (palette[mesh.joints[v][k]] * p);
                world[v] = glm::vec3(sum);
            } else {
                world[v] = glm::vec3(source->GetNode().GetLocalToWorld() * p);
            }
        }
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const glm::vec3 &a = world[mesh.indices[i]], &b = world[mesh.indices[i + 1]],
                            &c = world[mesh.indices[i + 2]];
            glm::vec3 n = glm::cross(c - a, b - a);  // outwards, as MeshData winds its faces
            // A face without area has no direction to normalize and would give NaN as its shade.
            if (glm::length(n) <= 0) continue;
            float light = std::max(0.0f, glm::dot(glm::normalize(n), toLight));
            // Faces turned away from the light keep 0.28 of the base colour; one facing it
            // squarely gets all of it.
            canvas.Triangle(project(a), project(b), project(c), glm::vec3(mesh.baseColor) * (0.28f + 0.72f * light));
        }
    }
}

}  // namespace

std::string WritePosePreview(const std::string& contentRoot, const std::string& modelPath, const std::string& clipName,
                             const std::vector<float>& times, const std::string& pngPath) {
    using namespace engine;
    std::shared_ptr<const ModelAsset> asset;
    // A ContentError turns into the returned message; other exceptions pass on to the caller.
    try {
        asset = LoadModelAsset(AssetContext{contentRoot, modelPath, contentRoot + "/" + modelPath, nullptr});
    } catch (const ContentError& e) {
        return e.what();
    }
    const AnimationClip* clip = asset->FindClip(clipName);
    if (!clip) return modelPath + " has no " + clipName + " clip";
    auto controller = std::make_shared<AnimatorController>();
    controller->path = "preview";
    controller->model = asset;
    AnimatorLayer layer;
    layer.name = "Base";
    // The state bears the clip's own name, because Play is given that name below.
    layer.states.push_back(AnimatorState{clip->name, clip->name, clip, 1, false, -1});
    controller->layers.push_back(layer);

    World world;
    Node& holder = world.CreateNode("Preview");
    // The model hangs under holder, which also carries the animator, and DrawModel gathers its
    // meshes from that same node.
    InstantiateModel(world, *asset, &holder);
    auto& animator = holder.AddComponent<Animator>();
    animator.controller = controller;

    const int n = static_cast<int>(times.size());
    Canvas canvas(kPanelWidth * n * kSuper, kHeight * kSuper);
    for (int i = 0; i < n; ++i) {
        const int left = i * kPanelWidth * kSuper, right = left + kPanelWidth * kSuper;
        const int ground = int((kTop - 0.0f) * kScale * kSuper);
        canvas.Fill(left, ground, right, kHeight * kSuper, glm::vec3(0.22f, 0.25f, 0.28f));
        // One output pixel wide, as a divider; the first panel has no neighbour on its left.
        if (i > 0) canvas.Fill(left, 0, left + kSuper, kHeight * kSuper, glm::vec3(0.3f, 0.32f, 0.36f));
        // The course from its left edge to its right edge, and where this pose stands on it.
        const int barLeft = left + 30 * kSuper, barRight = right - 30 * kSuper;
        canvas.Fill(barLeft, (kBarY - 1) * kSuper, barRight, (kBarY + 1) * kSuper, glm::vec3(0.55f, 0.58f, 0.62f));
        // The bar is 560 samples long, so in the first panel time 0.25 puts the dot at 60 + 140 =
        // 200. Times outside 0 to 1 would leave the bar.
        const int dot = barLeft + int(times[i] * float(barRight - barLeft));
        canvas.Fill(dot - 5 * kSuper, (kBarY - 5) * kSuper, dot + 5 * kSuper, (kBarY + 5) * kSuper,
                    glm::vec3(0.95f, 0.6f, 0.2f));

        // No world update runs between these two calls, so what gets drawn is the pose as Play
        // leaves it.
        animator.Play(clip->name, 0, times[i]);
        DrawModel(canvas, holder, static_cast<float>(left));
    }

    // Box-filter the supersampled canvas down.
    const int w = kPanelWidth * n, h = kHeight;
    std::vector<unsigned char> pixels(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            glm::vec3 sum(0);
            for (int sy = 0; sy < kSuper; ++sy)
                for (int sx = 0; sx < kSuper; ++sx)
                    sum += canvas.color[size_t(y * kSuper + sy) * canvas.width + x * kSuper + sx];
            sum /= float(kSuper * kSuper);
            // Adding 0.5 rounds to the nearest step instead of down; the clamp comes first so that
            // a colour above 1 cannot overflow the byte.
            for (int c = 0; c < 3; ++c)
                pixels[(size_t(y) * w + x) * 3 + c] =
                    static_cast<unsigned char>(std::clamp(sum[c], 0.0f, 1.0f) * 255 + 0.5f);
        }
    }
    if (!stbi_write_png(pngPath.c_str(), w, h, 3, pixels.data(), w * 3)) return "could not write " + pngPath;
    return {};
}

}  // namespace mannequin
