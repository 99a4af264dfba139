#pragma once
// Writes the mannequin rig as glTF 2.0 (a .gltf and its .bin), mirrored
// from the world's left-handed terms into glTF's right-handed ones, so that
// the engine's import mirror gives the rig's own numbers back.
#include "MannequinRig.h"

#include <string>

namespace mannequin {

// Returns an empty string on success, else what went wrong.
std::string WriteGltf(const Rig& rig, const Mesh& mesh, const std::string& gltfPath);

}  // namespace mannequin
