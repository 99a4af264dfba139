#pragma once
// Overlay text from TrueType fonts: one engine::Font baked per pixel size and
// weight, made on first use and kept while frames ask for it (a resized screen
// asks for new sizes). A missing bold face falls back to the regular one; a
// missing font draws nothing and is warned about once.
#include "engine/render/Font.h"
#include "engine/ui/TextShaper.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace engine {

class FontCache final : public ITextShaper {
public:
    // The files already read, when given, are used rather than read again while anyone holds them.
    FontCache(std::string regularPath, std::string boldPath, std::shared_ptr<const Font::File> regular = nullptr,
              std::shared_ptr<const Font::File> bold = nullptr);
    ~FontCache() override;

    // Frames in a row that do not ask for a size before it is let go, and its atlas on the GPU.
    static constexpr int kKeepFrames = 600;

    std::shared_ptr<Font> GetFont(int pixelSize, bool bold);

    TextMetrics GetMetrics(int pixelSize, bool bold) override;
    float MeasureLine(std::string_view utf8, int pixelSize, bool bold) override;
    void AddLine(DrawList2D& list, std::string_view utf8, int pixelSize, bool bold, const glm::vec2& pen,
                 const glm::vec2& scale, const glm::vec4& color) override;
    void EndFrame() override;

private:
    std::string _paths[2];
    // Held by the fonts baked from them, not here: a face never drawn is not kept, and is read
    // again if it ever is.
    std::weak_ptr<const Font::File> _files[2];
    bool _failed[2] = {false, false};
    struct Baked {
        std::shared_ptr<Font> font;
        long long askedFrame = 0;
    };
    std::map<std::pair<bool, int>, Baked> _fonts;
    long long _frame = 0;
};

}  // namespace engine
