// The one place tinygltf's implementation is compiled, for the engine and the
// tools that link it. It defines no stb implementation (see GltfInclude.h).
#define TINYGLTF_IMPLEMENTATION
#include "engine/animation/GltfInclude.h"
