/*
 * Drops and remakes a texture's pixels around uploads; the swap frees storage that clear() would
 * keep.
 */
#include "engine/render/Texture.h"

namespace engine {

Texture::~Texture() = default;

const std::vector<uint8_t>& Texture::GetPixelsToUpload() const {
    if (_pixels.empty() && _remake) _pixels = _remake();
    return _pixels;
}

void Texture::LetPixelsGo() const {
    if (_remake) std::vector<uint8_t>().swap(_pixels);
}

}  // namespace engine
