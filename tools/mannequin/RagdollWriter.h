#pragma once
// Writes the mannequin's ragdoll (bodies and joints) as JSON next to the
// model; the format is described at the top of RagdollWriter.cpp.
#include "MannequinRig.h"

#include <string>

namespace mannequin {

// Returns an empty string on success, else what went wrong.
std::string WriteRagdoll(const Rig& rig, const std::string& modelPath, const std::string& jsonPath);

}  // namespace mannequin
