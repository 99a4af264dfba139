#pragma once
// A 3D text label: a line (or lines split at '\n') of text in the node's
// x-y plane, reading along +x, seen from -z, drawn with alpha blending.
// `fontSize` is the world height of one font pixel-height (about a line).
// Without a font of its own it uses the renderer's default font.
#include "engine/render/Font.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"

#include <glm/glm.hpp>

#include "engine/render/TextAnchor.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class TextMesh : public Component {
public:
    std::string text;
    float fontSize = 1;
    glm::vec4 color{1, 1, 1, 1};
    TextAnchor anchor = TextAnchor::MiddleCenter;
    std::shared_ptr<const Font> font;

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
    const glm::vec4& GetColor() const { return color; }
    void SetColor(const glm::vec4& value) { color = value; }

    struct GlyphQuad {
        glm::vec2 min, max;      // node-local, y up
        glm::vec2 uvMin, uvMax;  // atlas; uvMin at the top-left
    };
    // The glyph quads for `f` at the current text, size and anchor (cached).
    const std::vector<GlyphQuad>& GetQuads(const Font& f);
    // The local rectangle the laid-out text covers (after GetQuads).
    glm::vec2 GetBoundsMin() const { return _boundsMin; }
    glm::vec2 GetBoundsMax() const { return _boundsMax; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Layout(const Font& f);

    std::vector<GlyphQuad> _quads;
    const Font* _laidFont = nullptr;
    std::string _laidText;
    float _laidSize = -1;
    TextAnchor _laidAnchor = TextAnchor::MiddleCenter;
    glm::vec2 _boundsMin{0}, _boundsMax{0};
};

// The world's enabled labels in the order they were enabled, kept once something
// attaches it, so that a per-frame judge of labels walks a list and not the scene
// tree, with or without a GL renderer.
class TextMeshList : public WorldModule, public ComponentList<TextMesh> {
public:
    // Starts with the labels enabled so far.
    explicit TextMeshList(World& world);
};

}  // namespace engine
