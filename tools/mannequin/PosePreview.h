#pragma once
// Draws a clip of a model (its "MusclePose") at several normalized times side by side into
// a PNG, with a tiny software rasterizer (flat shading, orthographic, seen
// from behind as the run camera sees it: +x to the right). It reads the
// written glTF back through the engine, so it shows what the game will pose.
#include <string>
#include <vector>

namespace mannequin {

// Returns an empty string on success, else what went wrong.
std::string WritePosePreview(const std::string& contentRoot, const std::string& modelPath, const std::string& clipName,
                             const std::vector<float>& times, const std::string& pngPath);

}  // namespace mannequin
