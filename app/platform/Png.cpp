/*
 * Encodes an RGBA image as a PNG in memory and passes the finished bytes to
 * engine::WriteOutputFile, so a failed encoding leaves the target path untouched.
 */
#include "app/platform/Platform.h"

#include "engine/core/OutputFile.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace app {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
    // The cast makes the product size_t, which keeps large sizes from overflowing int. A buffer
    // longer than needed is accepted.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        if (error) *error = "no image to write";
        return false;
    }
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    // The last argument is the row stride in bytes: rows are packed without padding.
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
        if (error) *error = "PNG encoding failed";
        return false;
    }
    return engine::WriteOutputFile(path, png, error);
}

}  // namespace app
