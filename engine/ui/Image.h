#pragma once
// A coloured rectangle on the overlay, optionally showing a texture stretched
// over it. Not a sprite atlas or a nine-slice frame.
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

class Image : public Graphic {
public:
    std::shared_ptr<const Texture> texture;

    void Fill(const GraphicDrawContext& ctx) const override;
};

}  // namespace engine
