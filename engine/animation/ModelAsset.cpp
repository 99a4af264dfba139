/*
 * Turns a glTF file, text or binary, into a ModelAsset, and builds scene nodes from a finished
 * one. LoadModelAsset checks the raw JSON for values tinygltf would quietly change, lets tinygltf
 * parse the file, then has ModelBuilder make nodes, meshes, skins and clips in that order, because
 * later steps use indices from earlier ones. GltfReader fetches the numbers behind an accessor
 * with its bounds checked. Positions, normals, rotations and matrices are mirrored on import, so
 * later code sees left-handed numbers. GetRestHeight and InstantiateModel rely on parents standing
 * before their children in the node list.
 */
#include "engine/animation/ModelAsset.h"

#include "engine/animation/GltfInclude.h"
#include "engine/content/ContentError.h"
#include "engine/content/JsonText.h"
#include "engine/core/Text.h"
#include "engine/scene/World.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace engine {

// The pointer goes into `clips`, so it lasts only while the model lives and that list is
// unchanged. If two clips share a name, the first is returned.
const AnimationClip* ModelAsset::FindClip(std::string_view name) const {
    for (auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// If several nodes share a name, the one that comes first in the depth-first order of BuildNodes
// is found.
int ModelAsset::FindNode(std::string_view name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Builds the candidate list anew on each call, which is meant for error messages and not for
// lookups in a frame.
std::string ModelAsset::NearestNode(std::string_view name) const {
    std::vector<std::string> names;
    for (auto& n : nodes) names.push_back(n.name);
    return DidYouMean(name, names);
}

std::string ModelAsset::NearestClip(std::string_view name) const {
    std::vector<std::string> names;
    for (auto& c : clips) names.push_back(c.name);
    return DidYouMean(name, names);
}

namespace {

// glTF is right-handed; the world is left-handed. Mirroring x maps one onto the other.
const glm::mat4 kMirror = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));

// For positions, directions and translations. Scales must not go through here: mirroring before
// and after a scale cancels out, so its factors stay as they are.
glm::vec3 MirrorVector(const glm::vec3& v) { return {-v.x, v.y, v.z}; }
// Takes and returns x, y, z, w. A turn about x is unchanged, while turns about y and z reverse: 90
// degrees about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707), which is -90 degrees.
glm::vec4 MirrorQuat(const glm::vec4& q) { return {q.x, -q.y, -q.z, q.w}; }
// The mirror is its own inverse, so mirroring a product equals multiplying the mirrored factors.
// That is why each node's local transform and each inverse bind matrix can be converted on its
// own.
glm::mat4 MirrorMatrix(const glm::mat4& m) { return kMirror * m * kMirror; }

// More elements than any model of a phone game has: a count past this asks for gigabytes.
constexpr size_t kMaxElements = size_t(1) << 24;
// Node trees deeper than this are hostile, not authored.
constexpr int kMaxNodeDepth = 256;

// True when the result fits. On false, `out` holds the wrapped value and must not be used, so
// callers chain these with && and stop at the first failure.
bool AddSize(size_t a, size_t b, size_t& out) { return !__builtin_add_overflow(a, b, &out); }
bool MulSize(size_t a, size_t b, size_t& out) { return !__builtin_mul_overflow(a, b, &out); }

// The types accepted for vertex indices and for the indices of sparse accessors.
bool IsUnsignedIntegerType(int componentType) {
    return componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
           componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
           componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
}

// 5124 (a signed int) is an OpenGL type but not a glTF one.
bool IsComponentType(int componentType) {
    return IsUnsignedIntegerType(componentType) || componentType == TINYGLTF_COMPONENT_TYPE_BYTE ||
           componentType == TINYGLTF_COMPONENT_TYPE_SHORT || componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
}

bool AcceptImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;  // images are not decoded; models use their material colours
}

// Reads accessor data out of a parsed glTF model. It borrows the model and the context, so both
// must outlive it.
class GltfReader {
public:
    GltfReader(const tinygltf::Model& gltf, const AssetContext& ctx) : _gltf(gltf), _ctx(ctx) {}

    // One accessor as floats, `components` per element; normalized integers
    // map to [0, 1] or [-1, 1], other integers keep their values.
    std::vector<float> Read(int index, std::initializer_list<int> types, const std::string& where) const {
        // Also catches -1, tinygltf's value for an entry that is absent, such as an animation
        // sampler without an input.
        if (index < 0 || index >= static_cast<int>(_gltf.accessors.size()))
            _ctx.Fail(where, "expected an accessor index below " + std::to_string(_gltf.accessors.size()) + ", found " +
                                 std::to_string(index));
        const auto& a = _gltf.accessors[index];
        const std::string at = "/accessors/" + std::to_string(index);
        if (std::find(types.begin(), types.end(), a.type) == types.end())
            _ctx.Fail(at + "/type", "expected an accessor of another type for " + where);
        const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        if (components <= 0 || !IsComponentType(a.componentType))
            _ctx.Fail(at + "/componentType",
                      "expected a glTF component type, found " + std::to_string(a.componentType));
        // glTF asks for one element at least; an empty POSITION would divide by zero further on.
        if (a.count == 0) _ctx.Fail(at + "/count", "expected at least 1 element, found 0");
        // Must come before the allocation. With at most 16 components an accessor needs no more
        // than 2^28 floats. The limit of 2^24 is also the range in which a float holds every whole
        // number exactly, which the index readers depend on.
        if (a.count > kMaxElements)
            _ctx.Fail(at + "/count", "expected at most " + std::to_string(kMaxElements) + " elements, found " +
                                         std::to_string(a.count));
        // Starts at zero because an accessor without a buffer view counts as all zeros in glTF,
        // with sparse values laid over it.
        std::vector<float> out(a.count * components, 0.0f);
        // ViewOf runs before ByteStride sees the view, so a bad view index fails before it is
        // used. A stride that tinygltf finds invalid is not positive, and ReadView refuses it.
        if (a.bufferView >= 0)
            ReadView(a.bufferView, a.byteOffset, a.count, a.ByteStride(ViewOf(a.bufferView, at)), a.componentType,
                     components, a.normalized, at, out.data());
        // A sparse accessor replaces single elements of the data read so far, so this must follow
        // the dense read.
        if (a.sparse.isSparse) {
            if (a.sparse.count < 0 || static_cast<size_t>(a.sparse.count) > a.count)
                _ctx.Fail(at + "/sparse/count", "expected 0 to the accessor's count (" + std::to_string(a.count) +
                                                    "), found " + std::to_string(a.sparse.count));
            if (!IsUnsignedIntegerType(a.sparse.indices.componentType))
                _ctx.Fail(at + "/sparse/indices/componentType", "expected an unsigned integer component type");
            const size_t n = static_cast<size_t>(a.sparse.count);
            // Indices pass through floats like other data. A 32-bit index too large to be exact
            // rounds to 2^24 or more, which is never below the count, so the test in the loop
            // still refuses it.
            std::vector<float> idx(n), values(n * components);
            int idxSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.sparse.indices.componentType));
            // Sparse indices and values are tightly packed, so the stride is the element size: 2
            // for unsigned short indices, 12 for float VEC3 values.
            ReadView(a.sparse.indices.bufferView, a.sparse.indices.byteOffset, n, idxSize,
                     a.sparse.indices.componentType, 1, false, at + "/sparse/indices", idx.data());
            ReadView(a.sparse.values.bufferView, a.sparse.values.byteOffset, n, size * components, a.componentType,
                     components, a.normalized, at + "/sparse/values", values.data());
            for (size_t i = 0; i < n; ++i) {
                // Copies one whole element. With 3 components, an index of 5 overwrites out[15] to
                // out[17].
                auto k = static_cast<size_t>(idx[i]);
                if (k >= a.count) _ctx.Fail(at + "/sparse/indices", "expected indices below the accessor's count");
                std::copy_n(values.begin() + i * components, components, out.begin() + k * components);
            }
        }
        // Binary data may hold NaN and infinities, which no pose, bound or body survives.
        for (float f : out)
            if (!std::isfinite(f)) _ctx.Fail(at, "expected finite numbers for " + where);
        return out;
    }

    // Does not check the index. Callers must have passed the same index to Read first, which fails
    // on a bad one.
    size_t Count(int index) const { return _gltf.accessors[index].count; }

private:
    // Checks the view's index and that its bytes lie inside its buffer. A bad buffer index passes
    // here and is refused by ReadView, before any data is touched.
    const tinygltf::BufferView& ViewOf(int view, const std::string& at) const {
        if (view < 0 || view >= static_cast<int>(_gltf.bufferViews.size()))
            _ctx.Fail(at + "/bufferView",
                      "expected a buffer view index below " + std::to_string(_gltf.bufferViews.size()));
        const auto& v = _gltf.bufferViews[view];
        size_t end = 0;
        // `end` is compared only if AddSize succeeded, so an offset and length whose sum wraps
        // round cannot look small enough.
        if (v.buffer >= 0 && v.buffer < static_cast<int>(_gltf.buffers.size()) &&
            !(AddSize(v.byteOffset, v.byteLength, end) && end <= _gltf.buffers[v.buffer].data.size()))
            _ctx.Fail("/bufferViews/" + std::to_string(view),
                      "expected a buffer view inside buffer " + std::to_string(v.buffer) + " (" +
                          std::to_string(_gltf.buffers[v.buffer].data.size()) + " bytes)");
        return v;
    }

    // Writes count * components floats to `out`, which the caller must have sized. The stride may
    // exceed the element size when several attributes are interleaved in one view.
    void ReadView(int viewIndex, size_t offset, size_t count, int stride, int componentType, int components,
                  bool normalized, const std::string& at, float* out) const {
        const auto& view = ViewOf(viewIndex, at);
        if (view.buffer < 0 || view.buffer >= static_cast<int>(_gltf.buffers.size()))
            _ctx.Fail("/bufferViews/" + std::to_string(viewIndex) + "/buffer", "expected a buffer index");
        const auto& data = _gltf.buffers[view.buffer].data;
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(componentType));
        if (stride <= 0) _ctx.Fail(at, "expected a valid byte stride");
        if (size <= 0) _ctx.Fail(at, "expected a glTF component type");
        const size_t element = static_cast<size_t>(size) * components;
        // Every size is checked before it is used: hostile offsets and counts wrap around.
        size_t begin = 0, need = 0, end = 0, viewEnd = 0;
        // The last element needs no padding after it: 3 float VEC3s at a stride of 16 need 2 * 16
        // + 12 = 44 bytes, not 48. That need must fit twice, counted from the view's start and
        // from the buffer's start. A count of 0, possible for sparse data, needs no bytes.
        bool fits =
            AddSize(view.byteOffset, offset, begin) &&
            (count == 0 || (MulSize(count - 1, static_cast<size_t>(stride), need) && AddSize(need, element, need))) &&
            AddSize(offset, need, viewEnd) && viewEnd <= view.byteLength && AddSize(begin, need, end) &&
            end <= data.size();
        if (!fits) _ctx.Fail(at, "expected the accessor's data to lie inside its buffer view and buffer");
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* p = data.data() + begin + i * stride;
            for (int c = 0; c < components; ++c)
                out[i * components + c] = Component(p + c * size, componentType, normalized);
        }
    }

    // Converts one component. The multi-byte types are copied with memcpy because an offset or
    // stride from the file need not be aligned for them.
    static float Component(const unsigned char* p, int type, bool normalized) {
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? *p / 255.0f : *p;
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                auto v = static_cast<int8_t>(*p);
                // Signed bytes reach -128, and -128 / 127 is about -1.008, so the result is
                // clamped to -1. Signed shorts below are treated the same way.
                return normalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t v;
                std::memcpy(&v, p, 2);
                return normalized ? v / 65535.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t v;
                std::memcpy(&v, p, 2);
                return normalized ? std::max(v / 32767.0f, -1.0f) : v;
            }
            // `normalized` has no effect on this type. Values above 2^24 may be rounded, and
            // callers that use the result as an index allow for that.
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t v;
                std::memcpy(&v, p, 4);
                return static_cast<float>(v);
            }
            default: return 0;
        }
    }

    const tinygltf::Model& _gltf;
    const AssetContext& _ctx;
};

// Gives each vertex the normalized sum of its triangles' normals. The indices must already be
// checked against the positions, as they are used here without a test.
void ComputeNormals(MeshData& mesh) {
    mesh.normals.assign(mesh.positions.size(), glm::vec3(0));
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        auto a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // Front faces turn counter-clockwise on screen; in left-handed numbers (c - a) x (b - a) points out.
        glm::vec3 n = glm::cross(mesh.positions[c] - mesh.positions[a], mesh.positions[b] - mesh.positions[a]);
        mesh.normals[a] += n;
        mesh.normals[b] += n;
        mesh.normals[c] += n;
    }
    // A vertex in no triangle, or only in triangles without area, has a zero sum that cannot be
    // normalized, so it gets straight up instead.
    for (auto& n : mesh.normals) n = glm::length(n) > 0 ? glm::normalize(n) : glm::vec3(0, 1, 0);
}

// Fills one ModelAsset from a parsed glTF model. The steps share _model and _nodeMap and are meant
// to run once, in the order Build calls them.
class ModelBuilder {
public:
    ModelBuilder(const tinygltf::Model& gltf, const AssetContext& ctx) : _gltf(gltf), _ctx(ctx), _read(gltf, ctx) {}

    std::shared_ptr<ModelAsset> Build() {
        auto model = std::make_shared<ModelAsset>();
        model->path = _ctx.path;
        // A plain pointer for the steps to write through. The local shared pointer keeps the asset
        // alive while they run.
        _model = model.get();
        // Nodes come first because meshes and skins need _nodeMap. Skins come after meshes because
        // they check the joint indices stored in the vertices.
        BuildNodes();
        BuildMeshes();
        BuildSkins();
        BuildClips();
        return model;
    }

private:
    // An unnamed item gets its kind and glTF index, such as "node3". BuildClips names a channel's
    // node through this same function and index, so a channel still matches a node that has no
    // name in the file.
    static std::string NameOr(const std::string& name, const char* kind, size_t index) {
        return name.empty() ? kind + std::to_string(index) : name;
    }

    void BuildNodes() {
        std::vector<int> roots;
        // Takes the file's default scene, else its first one, and -1 when it has no scenes.
        int scene = _gltf.defaultScene >= 0 ? _gltf.defaultScene : (_gltf.scenes.empty() ? -1 : 0);
        if (scene >= static_cast<int>(_gltf.scenes.size())) _ctx.Fail("/scene", "expected a scene index");
        if (scene >= 0) {
            roots = _gltf.scenes[scene].nodes;
        } else {
            // No scene: every node without a parent is a root.
            std::vector<bool> child(_gltf.nodes.size());
            // Child indices out of range are skipped here, and AddNode reports them if it reaches
            // their parent. Nodes that form a closed ring all count as children, so no root leads
            // to them and they stay out of the model.
            for (auto& n : _gltf.nodes)
                for (int c : n.children)
                    if (c >= 0 && c < static_cast<int>(child.size())) child[c] = true;
            for (size_t i = 0; i < child.size(); ++i)
                if (!child[i]) roots.push_back(static_cast<int>(i));
        }
        // Stays -1 for nodes the chosen scene does not reach, which later steps read as "outside
        // the scene".
        _nodeMap.assign(_gltf.nodes.size(), -1);
        for (int r : roots) AddNode(r, -1, "/scenes/" + std::to_string(std::max(scene, 0)) + "/nodes", 0);
    }

    // Adds a node and then its subtree, depth first. A parent is stored before its children, so
    // n.parent is always smaller than the node's own index. GetRestHeight and InstantiateModel
    // depend on this to work in one forward pass.
    void AddNode(int index, int parent, const std::string& where, int depth) {
        if (index < 0 || index >= static_cast<int>(_gltf.nodes.size()))
            _ctx.Fail(where, "expected a node index below " + std::to_string(_gltf.nodes.size()) + ", found " +
                                 std::to_string(index));
        const std::string at = "/nodes/" + std::to_string(index);
        // Each level is one more recursive call, so this limit also bounds the use of the call
        // stack.
        if (depth > kMaxNodeDepth)
            _ctx.Fail(at, "expected a node tree at most " + std::to_string(kMaxNodeDepth) + " deep");
        // An entry already set means the node was reached before: through a second parent, as a
        // root listed twice, or through a cycle. If A has child B and B has child A, the second
        // visit to A stops here.
        if (_nodeMap[index] >= 0) _ctx.Fail(at, "expected every node to have at most one parent and no cycle");
        const auto& g = _gltf.nodes[index];
        ModelNode n;
        n.name = NameOr(g.name, "node", index);
        n.parent = parent;
        if (g.matrix.size() == 16) {
            glm::mat4 m;
            // glTF stores matrices by column, as glm does, so element 12 lands in m[3][0], the x
            // translation.
            for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = static_cast<float>(g.matrix[i]);
            glm::vec3 skew;
            glm::vec4 perspective;
            glm::quat q;
            // A ModelNode holds only position, rotation and scale, so the skew and perspective
            // parts are dropped. The mirror is applied before the split, so the three parts come
            // out already converted.
            glm::decompose(MirrorMatrix(m), n.scale, q, n.position, skew, perspective);
            n.rotation = glm::normalize(q);
        } else {
            if (g.translation.size() == 3)
                n.position = MirrorVector(glm::vec3(g.translation[0], g.translation[1], g.translation[2]));
            if (g.rotation.size() == 4) {
                glm::vec4 q = MirrorQuat(glm::vec4(g.rotation[0], g.rotation[1], g.rotation[2], g.rotation[3]));
                // MirrorQuat works in x, y, z, w order like glTF, but the glm::quat constructor
                // takes w first.
                n.rotation = glm::normalize(glm::quat(q.w, q.x, q.y, q.z));
            }
            if (g.scale.size() == 3) n.scale = glm::vec3(g.scale[0], g.scale[1], g.scale[2]);
        }
        // The node is remembered by index and not by reference, because adding the children can
        // move the vector's elements.
        int self = static_cast<int>(_model->nodes.size());
        // Must be set before the children are visited, or a cycle would not be noticed.
        _nodeMap[index] = self;
        _model->nodes.push_back(std::move(n));
        for (size_t i = 0; i < g.children.size(); ++i)
            AddNode(g.children[i], self, at + "/children/" + std::to_string(i), depth + 1);
    }

    // Gives each node of the scene the meshes made from its glTF mesh. One glTF mesh can become
    // several entries, one per primitive.
    void BuildMeshes() {
        std::map<int, std::vector<int>> byMesh;
        for (size_t gi = 0; gi < _gltf.nodes.size(); ++gi) {
            int ni = _nodeMap[gi];
            // Meshes used only by nodes outside the scene are therefore neither built nor checked.
            if (ni < 0) continue;
            int mesh = _gltf.nodes[gi].mesh;
            if (mesh < 0) continue;
            if (mesh >= static_cast<int>(_gltf.meshes.size()))
                _ctx.Fail("/nodes/" + std::to_string(gi) + "/mesh",
                          "expected a mesh index below " + std::to_string(_gltf.meshes.size()));
            // A glTF mesh used by several nodes is built once, and those nodes share the resulting
            // indices.
            if (!byMesh.count(mesh)) byMesh[mesh] = BuildMesh(mesh);
            _model->nodes[ni].meshes = byMesh[mesh];
            // Copied only for nodes with a mesh. The index still counts glTF skins and is checked
            // in BuildSkins, once the skins exist.
            _model->nodes[ni].skin = _gltf.nodes[gi].skin;
        }
    }

    // Makes one MeshData per primitive and returns their indices in the model. Failing input ends
    // the load, so no half-filled mesh is added.
    std::vector<int> BuildMesh(int index) {
        const auto& gm = _gltf.meshes[index];
        std::vector<int> out;
        for (size_t p = 0; p < gm.primitives.size(); ++p) {
            const auto& prim = gm.primitives[p];
            const std::string at = "/meshes/" + std::to_string(index) + "/primitives/" + std::to_string(p);
            // The -1 is tinygltf's mark for a mode left out, for which glTF's default is
            // triangles.
            if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES)
                _ctx.Fail(at + "/mode", "expected triangles (mode 4), found mode " + std::to_string(prim.mode));
            auto mesh = std::make_shared<MeshData>();
            // Only a mesh with several primitives gets numbered names: "Body" with two becomes
            // "Body.0" and "Body.1".
            mesh->name = NameOr(gm.name, "mesh", index) + (gm.primitives.size() > 1 ? "." + std::to_string(p) : "");
            auto attr = [&](const char* name) {
                auto it = prim.attributes.find(name);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            int pos = attr("POSITION");
            if (pos < 0) _ctx.Fail(at + "/attributes", "expected a POSITION attribute");
            auto positions = _read.Read(pos, {TINYGLTF_TYPE_VEC3}, at + "/attributes/POSITION");
            // At least 1, since Read refuses empty accessors. The division by n for the colours
            // relies on it.
            const size_t n = positions.size() / 3;
            for (size_t i = 0; i < n; ++i)
                mesh->positions.push_back(MirrorVector({positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]}));

            // Call this only after Read has accepted the accessor, as Count does not check its
            // index. The loops below read n elements from each attribute, so a shorter one would
            // be read past its end.
            auto sameCount = [&](int acc, const char* name) {
                if (_read.Count(acc) != n)
                    _ctx.Fail(at + "/attributes/" + name,
                              "expected as many elements as POSITION has (" + std::to_string(n) + ")");
            };
            if (int a = attr("NORMAL"); a >= 0) {
                auto v = _read.Read(a, {TINYGLTF_TYPE_VEC3}, at + "/attributes/NORMAL");
                sameCount(a, "NORMAL");
                for (size_t i = 0; i < n; ++i)
                    mesh->normals.push_back(MirrorVector({v[i * 3], v[i * 3 + 1], v[i * 3 + 2]}));
            }
            if (int a = attr("TEXCOORD_0"); a >= 0) {
                auto v = _read.Read(a, {TINYGLTF_TYPE_VEC2}, at + "/attributes/TEXCOORD_0");
                sameCount(a, "TEXCOORD_0");
                for (size_t i = 0; i < n; ++i) mesh->uvs.emplace_back(v[i * 2], v[i * 2 + 1]);
            }
            if (int a = attr("COLOR_0"); a >= 0) {
                auto v = _read.Read(a, {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4}, at + "/attributes/COLOR_0");
                sameCount(a, "COLOR_0");
                // Gives 3 or 4 components per colour, and three-component colours get an alpha of
                // 1. For 10 vertices and 40 floats it is 4.
                size_t c = v.size() / n;
                for (size_t i = 0; i < n; ++i)
                    mesh->colors.emplace_back(v[i * c], v[i * c + 1], v[i * c + 2], c == 4 ? v[i * c + 3] : 1.0f);
            }
            // One without the other has no meaning: weights need to know their joints, and joints
            // their weights.
            int ja = attr("JOINTS_0"), wa = attr("WEIGHTS_0");
            if ((ja >= 0) != (wa >= 0)) _ctx.Fail(at + "/attributes", "expected JOINTS_0 and WEIGHTS_0 together");
            if (ja >= 0) {
                auto j = _read.Read(ja, {TINYGLTF_TYPE_VEC4}, at + "/attributes/JOINTS_0");
                // Joint indices are whole numbers whatever their type; anything else would not convert.
                for (float x : j)
                    if (!(x >= 0 && x <= 65535 && x == std::floor(x)))
                        _ctx.Fail(at + "/attributes/JOINTS_0",
                                  "expected joint indices from 0 to 65535, found " + std::to_string(x));
                auto w = _read.Read(wa, {TINYGLTF_TYPE_VEC4}, at + "/attributes/WEIGHTS_0");
                // The upper bound leaves a little slack for weights such as 1.0005. They are kept
                // as they are, not scaled to a sum of 1.
                for (float x : w)
                    if (!(x >= 0 && x <= 1.001f))
                        _ctx.Fail(at + "/attributes/WEIGHTS_0", "expected weights from 0 to 1");
                sameCount(ja, "JOINTS_0");
                sameCount(wa, "WEIGHTS_0");
                for (size_t i = 0; i < n; ++i) {
                    // The floats convert to unsigned integers exactly, because each was checked
                    // above to be whole and in range.
                    mesh->joints.emplace_back(j[i * 4], j[i * 4 + 1], j[i * 4 + 2], j[i * 4 + 3]);
                    mesh->weights.emplace_back(w[i * 4], w[i * 4 + 1], w[i * 4 + 2], w[i * 4 + 3]);
                }
            }
            if (prim.indices >= 0) {
                // Read comes before the component type test because it is what checks that
                // prim.indices names an accessor at all.
                auto v = _read.Read(prim.indices, {TINYGLTF_TYPE_SCALAR}, at + "/indices");
                if (!IsUnsignedIntegerType(_gltf.accessors[prim.indices].componentType))
                    _ctx.Fail(at + "/indices", "expected indices of an unsigned integer component type");
                for (float f : v) {
                    // Vertex counts are at most 2^24, so n converts to float exactly. A larger
                    // index that got rounded while being read still lands at n or above and is
                    // refused.
                    if (!(f >= 0 && f < static_cast<float>(n)))
                        _ctx.Fail(at + "/indices", "expected vertex indices below " + std::to_string(n));
                    mesh->indices.push_back(static_cast<uint32_t>(f));
                }
            } else {
                // Without indices, the vertices form triangles in order: 0, 1, 2, then 3, 4, 5.
                for (size_t i = 0; i < n; ++i) mesh->indices.push_back(static_cast<uint32_t>(i));
            }
            // Covers both cases above, so 4 vertices without indices fail here too.
            if (mesh->indices.size() % 3 != 0)
                _ctx.Fail(at + "/indices", "expected a multiple of 3 indices (triangles)");
            // The corners keep their order. The mirror changes the numbers, not the
            // figure: a face glTF turns counter-clockwise towards its viewer still
            // does so here, which is MeshData's front face. Swapping corners would
            // turn every face inside out.
            if (mesh->normals.empty()) ComputeNormals(*mesh);

            // A missing material, or an index past the list, leaves the white that MeshData starts
            // with.
            if (prim.material >= 0 && prim.material < static_cast<int>(_gltf.materials.size())) {
                const auto& f = _gltf.materials[prim.material].pbrMetallicRoughness.baseColorFactor;
                if (f.size() == 4) mesh->baseColor = glm::vec4(f[0], f[1], f[2], f[3]);
            }
            // Comes after the positions are mirrored, so the box is in the world's handedness.
            mesh->ComputeBounds();
            out.push_back(static_cast<int>(_model->meshes.size()));
            _model->meshes.push_back(std::move(mesh));
        }
        return out;
    }

    // Builds the skins in glTF order, so the skin indices copied onto nodes hold without a map.
    // Then it checks the nodes' meshes against them.
    void BuildSkins() {
        for (size_t si = 0; si < _gltf.skins.size(); ++si) {
            const auto& gs = _gltf.skins[si];
            const std::string at = "/skins/" + std::to_string(si);
            ModelSkin skin;
            skin.name = NameOr(gs.name, "skin", si);
            for (size_t j = 0; j < gs.joints.size(); ++j) {
                int g = gs.joints[j];
                // Translates a glTF node index into a model node index. A joint that exists in the
                // file but lies outside the chosen scene gives -1 and fails, since no such node
                // would be instantiated.
                int ni = g >= 0 && g < static_cast<int>(_nodeMap.size()) ? _nodeMap[g] : -1;
                if (ni < 0) _ctx.Fail(at + "/joints/" + std::to_string(j), "expected a node of the scene");
                // Two palette slots for one bone would let the figure bend at one and not the other.
                if (std::find(skin.joints.begin(), skin.joints.end(), ni) != skin.joints.end())
                    _ctx.Fail(at + "/joints/" + std::to_string(j),
                              "expected each joint once, found node " + std::to_string(g) + " again");
                skin.joints.push_back(ni);
            }
            if (gs.inverseBindMatrices >= 0) {
                auto v = _read.Read(gs.inverseBindMatrices, {TINYGLTF_TYPE_MAT4}, at + "/inverseBindMatrices");
                // More matrices than joints are accepted and the extra ones ignored. Fewer would
                // make the loop below read past the end.
                if (v.size() / 16 < skin.joints.size())
                    _ctx.Fail(at + "/inverseBindMatrices",
                              "expected one matrix per joint (" + std::to_string(skin.joints.size()) + ")");
                for (size_t j = 0; j < skin.joints.size(); ++j) {
                    glm::mat4 m;
                    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = v[j * 16 + i];
                    skin.inverseBind.push_back(MirrorMatrix(m));
                }
            } else {
                // Without matrices glTF means identity for each joint. Identity mirrored is still
                // identity, so no conversion is needed.
                skin.inverseBind.assign(skin.joints.size(), glm::mat4(1));
            }
            _model->skins.push_back(std::move(skin));
        }
        for (auto& n : _model->nodes) {
            if (n.skin < 0) continue;
            if (n.skin >= static_cast<int>(_model->skins.size()))
                _ctx.Fail("/nodes", "expected skin indices below " + std::to_string(_model->skins.size()));
            // A joint index past the skin's joints would read past the renderer's palette.
            const auto count = static_cast<uint32_t>(_model->skins[n.skin].joints.size());
            // Tested per node, not per mesh, because one mesh may hang on nodes with skins of
            // different sizes. All four indices count, even where the weight is 0.
            for (int m : n.meshes)
                for (auto& j : _model->meshes[m]->joints)
                    if (j.x >= count || j.y >= count || j.z >= count || j.w >= count)
                        _ctx.Fail("/meshes",
                                  "expected JOINTS_0 values below the skin's " + std::to_string(count) + " joints");
        }
    }

    // Turns each glTF animation into one clip. Each channel gets its own copy of its sampler's
    // times and values, even when channels share a sampler.
    void BuildClips() {
        for (size_t ai = 0; ai < _gltf.animations.size(); ++ai) {
            const auto& ga = _gltf.animations[ai];
            const std::string at = "/animations/" + std::to_string(ai);
            AnimationClip clip;
            clip.name = NameOr(ga.name, "animation", ai);
            if (ga.channels.empty()) _ctx.Fail(at + "/channels", "expected at least one channel");
            for (size_t ci = 0; ci < ga.channels.size(); ++ci) {
                const auto& gc = ga.channels[ci];
                const std::string cat = at + "/channels/" + std::to_string(ci);
                AnimationChannel ch;
                if (gc.target_path == "translation")
                    ch.path = AnimationPath::Translation;
                else if (gc.target_path == "rotation")
                    ch.path = AnimationPath::Rotation;
                else if (gc.target_path == "scale")
                    ch.path = AnimationPath::Scale;
                else if (gc.target_path == "weights")
                    continue;  // morph weights: no morph targets here
                else
                    _ctx.Fail(cat + "/target/path", "expected translation, rotation, scale or weights, found " +
                                                        (gc.target_path.empty() ? "none" : Quote(gc.target_path)));
                if (gc.target_node < 0 || gc.target_node >= static_cast<int>(_gltf.nodes.size()))
                    _ctx.Fail(cat + "/target/node", "expected a node index");
                // Channels refer to nodes by name, so this must yield the same name as AddNode,
                // fallback included.
                ch.node = NameOr(_gltf.nodes[gc.target_node].name, "node", gc.target_node);
                if (gc.sampler < 0 || gc.sampler >= static_cast<int>(ga.samplers.size()))
                    _ctx.Fail(cat + "/sampler", "expected a sampler index of this animation");
                const auto& gsm = ga.samplers[gc.sampler];
                const std::string sat = at + "/samplers/" + std::to_string(gc.sampler);
                if (gsm.interpolation == "STEP")
                    ch.interpolation = Interpolation::Step;
                else if (gsm.interpolation == "CUBICSPLINE")
                    ch.interpolation = Interpolation::CubicSpline;
                else if (gsm.interpolation.empty() || gsm.interpolation == "LINEAR")
                    ch.interpolation = Interpolation::Linear;
                else
                    _ctx.Fail(sat + "/interpolation",
                              "expected LINEAR, STEP or CUBICSPLINE, found " + gsm.interpolation);
                ch.times = _read.Read(gsm.input, {TINYGLTF_TYPE_SCALAR}, sat + "/input");
                // Equal times are refused as well as falling ones, because two keys at one time
                // would leave an interval of zero length between them.
                for (size_t k = 0; k < ch.times.size(); ++k)
                    if (!std::isfinite(ch.times[k]) || ch.times[k] < 0 || (k > 0 && !(ch.times[k] > ch.times[k - 1])))
                        _ctx.Fail(sat + "/input", "expected strictly increasing key times of 0 seconds or more");
                const bool rotation = ch.path == AnimationPath::Rotation;
                auto v = _read.Read(gsm.output, {rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3}, sat + "/output");
                // Floats, or for rotations normalized integers; any other integer is no pose.
                const auto& out = _gltf.accessors[gsm.output];
                // Normalized unsigned ints are left out even for rotations, as
                // GltfReader::Component does not scale that type to the range of 0 to 1.
                if (out.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT &&
                    !(rotation && out.normalized && out.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
                    _ctx.Fail("/accessors/" + std::to_string(gsm.output) + "/componentType",
                              std::string("expected floats") + (rotation ? " or normalized integers" : "") + " for " +
                                  sat + "/output, found component type " + std::to_string(out.componentType));
                const size_t c = rotation ? 4 : 3;
                // A cubic spline stores three values per key: the in-tangent, the value and the
                // out-tangent. So 5 keys need 15 values there and 5 otherwise.
                const size_t perKey = ch.interpolation == Interpolation::CubicSpline ? 3 : 1;
                if (v.size() / c != ch.times.size() * perKey)
                    _ctx.Fail(sat + "/output", "expected " + std::to_string(ch.times.size() * perKey) + " values for " +
                                                   std::to_string(ch.times.size()) + " keys, found " +
                                                   std::to_string(v.size() / c));
                // Runs over tangents as well as values. Mirroring only flips signs, so it holds
                // for both alike.
                for (size_t k = 0; k < v.size() / c; ++k) {
                    if (rotation) {
                        ch.values.push_back(MirrorQuat({v[k * 4], v[k * 4 + 1], v[k * 4 + 2], v[k * 4 + 3]}));
                    } else {
                        glm::vec3 x(v[k * 3], v[k * 3 + 1], v[k * 3 + 2]);
                        // Translations are mirrored and scales are not. Both are stored with a
                        // fourth component of 0, so that they fit the same list as rotations.
                        ch.values.emplace_back(ch.path == AnimationPath::Translation ? MirrorVector(x) : x, 0.0f);
                    }
                }
                // The times are increasing, so the last one is the channel's end. The clip lasts
                // as long as its longest channel.
                if (!ch.times.empty()) clip.duration = std::max(clip.duration, ch.times.back());
                clip.channels.push_back(std::move(ch));
            }
            _model->clips.push_back(std::move(clip));
        }
    }

    const tinygltf::Model& _gltf;
    const AssetContext& _ctx;
    // Built from the constructor's own arguments, so it refers to the same model and context as
    // the two members above.
    GltfReader _read;
    // Set at the start of Build and not owned here.
    ModelAsset* _model = nullptr;
    std::vector<int> _nodeMap;  // glTF node index -> model node index, -1 outside the scene
};

// Only the letters of `s` are lowered, so `suffix` has to be given in lower case. "Hero.GLB" then
// matches ".glb".
bool HasSuffix(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    return std::equal(s.end() - static_cast<long>(n), s.end(), suffix,
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Fields tinygltf keeps as sizes; every other integer it keeps as an int.
bool IsSizeKey(const std::string& key) { return key == "byteOffset" || key == "byteLength" || key == "count"; }

// Fields (or arrays) of indices, where tinygltf reads -1 as "none" and truncates 1.5.
bool IsIndexKey(const std::string& key) {
    static const char* const keys[] = {"scene",
                                       "scenes",
                                       "nodes",
                                       "children",
                                       "mesh",
                                       "skin",
                                       "joints",
                                       "skeleton",
                                       "node",
                                       "camera",
                                       "material",
                                       "indices",
                                       "sampler",
                                       "input",
                                       "output",
                                       "bufferView",
                                       "buffer",
                                       "source",
                                       "inverseBindMatrices"};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// Accepts only relative paths that stay in or below the folder they start from. The colon test
// excludes drive letters and schemes, so CheckDocument has to let "data:" URIs through before it
// asks here.
bool IsSafeUri(const std::string& uri) {
    if (uri.empty() || uri[0] == '/' || uri.find('\\') != std::string::npos || uri.find(':') != std::string::npos)
        return false;
    // A NUL would cut the name short when the file is opened.
    if (uri.find('\0') != std::string::npos) return false;
    // Compares whole path parts, so "a/../b.bin" is refused while "a..b.bin" is allowed.
    for (auto& part : std::filesystem::path(uri))
        if (part == "..") return false;
    return true;
}

// What tinygltf would take without a word: integers it truncates into an int
// (a node index of 4294967307 becomes 11) and files named outside the model's folder.
void CheckDocument(const nlohmann::json& v, const std::string& where, const std::string& key, const AssetContext& ctx) {
    // These hold data in shapes of their own, to which the rules for glTF's core keys do not
    // apply.
    if (key == "extras" || key == "extensions") return;
    // Judged by how the number is written: 2.0 is a float to the JSON parser and is refused like
    // 1.5.
    if (v.is_number_float() && (IsSizeKey(key) || IsIndexKey(key)))
        ctx.Fail(where, "expected a whole number, found " + v.dump());
    // Parsed numbers of 0 or more are stored as unsigned, so this singles out the negative ones.
    // They must be caught here, since after loading -1 looks the same as an entry that is absent.
    if (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() < 0 && IsIndexKey(key))
        ctx.Fail(where, "expected an index of 0 or more, found " + v.dump());
    if (v.is_number_integer()) {
        // Only one of u and i holds the number, depending on its sign. The other is a plain 0 and
        // is not consulted.
        const bool isUnsigned = v.is_number_unsigned();
        const auto u = isUnsigned ? v.get<uint64_t>() : 0;
        const auto i = isUnsigned ? 0 : v.get<int64_t>();
        if (IsSizeKey(key)) {
            // Sizes may exceed 32 bits here, because tinygltf keeps them as sizes. Whether they
            // fit the data is checked later by GltfReader.
            if (!isUnsigned) ctx.Fail(where, "expected a size of 0 or more, found " + v.dump());
        } else if (isUnsigned ? u > static_cast<uint64_t>(INT32_MAX) : (i < INT32_MIN || i > INT32_MAX)) {
            ctx.Fail(where, "expected an integer within 32 bits, found " + v.dump());
        }
        return;
    }
    if (v.is_object()) {
        // tinygltf drops a channel without a path without a word.
        if (key == "target" && !v.contains("path"))
            ctx.Fail(where + "/path", "expected translation, rotation, scale or weights, found none");
        for (auto& item : v.items()) {
            if (item.key() == "uri" && item.value().is_string()) {
                const auto uri = item.value().get<std::string>();
                // A data URI carries its bytes within itself and names no file, so only other URIs
                // are checked as paths.
                if (uri.rfind("data:", 0) != 0 && !IsSafeUri(uri))
                    ctx.Fail(where + "/uri", "expected a data URI or a relative path beside the model, found " +
                                                 nlohmann::json(uri).dump());
            }
            CheckDocument(item.value(), where + "/" + item.key(), item.key(), ctx);
        }
    } else if (v.is_array()) {
        // Elements take on the key of their array, so each number in "children": [1, 2.5] is
        // judged as an index and the 2.5 is found. The place still names the element, as in
        // "/nodes/0/children/1".
        for (size_t i = 0; i < v.size(); ++i) CheckDocument(v[i], where + "/" + std::to_string(i), key, ctx);
    }
}

// The caller must make sure that four bytes exist at `at`. They are taken in the machine's own
// byte order, which must be little-endian to match GLB.
uint32_t ReadU32(const std::string& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The JSON chunk of a GLB container, its sizes checked.
std::string GlbJson(const std::string& bytes, const AssetContext& ctx) {
    // 12 bytes of file header and 8 of chunk header. This test makes the reads at offsets 4 to 16
    // below stay inside the bytes.
    if (bytes.size() < 20)
        ctx.Fail("/", "expected a GLB header and a JSON chunk, found " + std::to_string(bytes.size()) + " bytes");
    if (ReadU32(bytes, 4) != 2) ctx.Fail("/", "expected GLB version 2, found " + std::to_string(ReadU32(bytes, 4)));
    if (ReadU32(bytes, 8) > bytes.size())
        ctx.Fail("/", "expected a GLB length within the file's " + std::to_string(bytes.size()) + " bytes");
    const size_t length = ReadU32(bytes, 12);
    // The subtraction cannot wrap, as there are at least 20 bytes. In a file of 100 bytes, the
    // JSON may take up to 80.
    if (ReadU32(bytes, 16) != 0x4E4F534A || length > bytes.size() - 20)
        ctx.Fail("/", "expected a GLB JSON chunk within the file");
    return bytes.substr(20, length);
}

// Buffers named by a model are read beside it, never elsewhere.
bool ReadBeside(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* folder) {
    // `folder` is the string LoadModelAsset handed to tinygltf along with the callbacks.
    const auto& base = *static_cast<const std::string*>(folder);
    // tinygltf asks with the folder already joined on: with the folder "content/models",
    // "content/models/body.bin" becomes "body.bin". The rest is then checked and joined to the
    // folder again, so the path opened is one that passed the check.
    std::string rel = path.rfind(base, 0) == 0 ? path.substr(base.size()) : path;
    if (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
    // Repeats the check of CheckDocument on the path as tinygltf really asks for it, which need
    // not be spelt as in the JSON.
    if (!IsSafeUri(rel)) {
        *err += "refused to read " + path;
        return false;
    }
    std::ifstream in(base + "/" + rel, std::ios::binary);
    if (!in) {
        *err += "cannot read " + rel;
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool FileBeside(const std::string& path, void* folder) {
    // The error_code form reports a failing lookup as "no file" instead of throwing through
    // tinygltf.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Stands in for tinygltf's path expansion, so characters such as ~ or $ in a path keep their plain
// meaning.
std::string SamePath(const std::string& path, void*) { return path; }

// Fills the write slot in tinygltf's set of callbacks, and reports failure if it is ever called.
bool WriteNothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    *err += "models are never written";
    return false;
}

}  // namespace

// Reads the file once into memory, checks its JSON, parses it with tinygltf and converts the
// result. The tinygltf model is local to this call, so the asset returned keeps nothing of it.
std::shared_ptr<const ModelAsset> LoadModelAsset(const AssetContext& ctx) {
    if (!HasSuffix(ctx.path, ".gltf") && !HasSuffix(ctx.path, ".glb"))
        ctx.FailKind("which does not end in .gltf or .glb");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ctx.fullPath, ec)) ctx.Fail("/", "expected an existing glTF file");
    std::ifstream in(ctx.fullPath, std::ios::binary);
    // Kept until tinygltf has parsed it: `data` below points into this string.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Binary or text by content, not by name: a .gltf may be either in practice.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    const std::string jsonText = binary ? GlbJson(bytes, ctx) : bytes;
    nlohmann::json document;
    try {
        document = ParseJsonText(jsonText, ctx.path);
    } catch (const ContentError& e) {
        // Wraps the JSON error so that it is reported as a fault of the model, with the place
        // inside the text kept in brackets.
        ctx.Fail("/", "expected a glTF 2.0 model (" + e.where + ": " + e.expected + ")");
    }
    // Has to run before tinygltf: once that has stored a number as an int, the original value is
    // gone. The parsed document serves only this check, and tinygltf parses the bytes again
    // itself.
    CheckDocument(document, "", "", ctx);

    // The callbacks get a pointer to this string, so it must stay alive and unchanged until
    // loading is done.
    std::string folder = std::filesystem::path(ctx.fullPath).parent_path().string();
    tinygltf::TinyGLTF loader;
    // Replaces image decoding, as the library is built without an image decoder.
    loader.SetImageLoader(AcceptImage, nullptr);
    loader.SetFsCallbacks({FileBeside, SamePath, ReadBeside, WriteNothing, &folder});
    tinygltf::Model gltf;
    std::string err, warn;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    bool ok =
        binary
            ? loader.LoadBinaryFromMemory(&gltf, &err, &warn, data, static_cast<unsigned>(bytes.size()), folder)
            : loader.LoadASCIIFromString(&gltf, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), folder);
    if (!ok) {
        // The loader names the files it read by their full path; content names them from its folder.
        const std::string root = ctx.contentRoot + "/";
        // Searches on from the spot just erased, so every occurrence goes and the loop ends when
        // none is left.
        for (auto at = err.find(root); at != std::string::npos; at = err.find(root, at)) err.erase(at, root.size());
        ctx.Fail("/", "expected a glTF 2.0 model (" + (err.empty() ? std::string("unreadable") : FoldLines(err)) + ")");
    }
    // Accepts any 2.x by its prefix, such as "2.0", and refuses "1.0". An empty version passes
    // this test.
    if (!gltf.asset.version.empty() && gltf.asset.version.rfind("2.", 0) != 0)
        ctx.Fail("/asset/version", "expected glTF version 2.x, found " + gltf.asset.version);
    return ModelBuilder(gltf, ctx).Build();
}

// Measures the y extent of all mesh vertices with the nodes in the pose the file stores, in the
// space above the root nodes. Each vertex is transformed, so this is work for load time rather
// than for each frame.
float GetRestHeight(const ModelAsset& model) {
    std::vector<glm::mat4> global(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& n = model.nodes[i];
        glm::mat4 local =
            glm::translate(glm::mat4(1), n.position) * glm::mat4_cast(n.rotation) * glm::scale(glm::mat4(1), n.scale);
        // Needs the parent's matrix to be finished, which holds because AddNode stores parents
        // first.
        global[i] = n.parent >= 0 ? global[n.parent] * local : local;
    }
    // Starting from opposite infinities makes the first vertex set both. Without vertices, high
    // stays below low and the result is 0.
    float low = INFINITY, high = -INFINITY;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& n = model.nodes[i];
        const ModelSkin* skin = n.skin >= 0 ? &model.skins[n.skin] : nullptr;
        std::vector<glm::mat4> joints;
        // Each matrix takes a vertex from the bind pose to where its joint stands now, by undoing
        // the bind transform and then applying the joint's global one.
        if (skin)
            for (size_t j = 0; j < skin->joints.size(); ++j)
                joints.push_back(global[skin->joints[j]] *
                                 (j < skin->inverseBind.size() ? skin->inverseBind[j] : glm::mat4(1)));
        for (int m : n.meshes) {
            const MeshData& mesh = *model.meshes[m];
            bool skinned = skin && mesh.IsSkinned();
            for (size_t v = 0; v < mesh.positions.size(); ++v) {
                glm::vec4 p(mesh.positions[v], 1);
                // Starts at zero because the joint matrices are summed into it by weight. With
                // weights 0.75 and 0.25 it becomes three quarters of one matrix and one quarter of
                // the other.
                glm::mat4 to(0);
                if (skinned)
                    for (int k = 0; k < 4; ++k)
                        if (mesh.joints[v][k] < joints.size()) to += mesh.weights[v][k] * joints[mesh.joints[v][k]];
                // For affine joint matrices this corner is the sum of the weights used. If it is
                // 0, no joint moves the vertex, and the node's own transform is used as for an
                // unskinned mesh.
                if (!skinned || to[3][3] == 0) to = global[i];
                float y = (to * p).y;
                low = std::min(low, y);
                high = std::max(high, y);
            }
        }
    }
    return high >= low ? high - low : 0;
}

// Builds the model's nodes under a new root named after its file and returns that root. The mesh
// data is shared with the asset, not copied, so many instances can use one model.
Node& InstantiateModel(World& world, const ModelAsset& model, Node* parent) {
    // Components wait until every node and joint reference is in place.
    struct Batch {
        World& w;
        explicit Batch(World& world) : w(world) { w.BeginBatch(); }
        // The destructor closes the batch on every way out, including an exception halfway
        // through.
        ~Batch() { w.EndBatch(); }
    } batch(world);

    // "models/mannequin.gltf" gives a root called "mannequin".
    std::string name = std::filesystem::path(model.path).stem().string();
    Node& root = world.CreateNode(name.empty() ? "Model" : name, parent);
    // Runs parallel to model.nodes, so parent and joint indices can be used on it directly.
    std::vector<Node*> made(model.nodes.size(), nullptr);
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const auto& n = model.nodes[i];
        // The parent has already been made, since it has a smaller index. Nodes without a parent
        // go under the new root.
        Node* p = n.parent >= 0 ? made[n.parent] : &root;
        made[i] = &world.CreateNode(n.name, p);
        made[i]->SetLocalTransform(n.position, n.rotation, n.scale);
    }
    // A second pass, because a skin may name joints that stand later in the list than the node
    // with the mesh.
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const auto& n = model.nodes[i];
        for (size_t k = 0; k < n.meshes.size(); ++k) {
            // One MeshSource per node: further primitives go on child nodes.
            Node* target = k == 0 ? made[i] : &world.CreateNode(n.name + ".primitive" + std::to_string(k), made[i]);
            auto& source = target->AddComponent<MeshSource>();
            source.mesh = model.meshes[n.meshes[k]];
            // A mesh without joint data on a node with a skin stays an ordinary mesh and gets no
            // joints.
            if (n.skin >= 0 && source.mesh->IsSkinned()) {
                const auto& skin = model.skins[n.skin];
                // The order must stay that of the skin: the vertices' joint indices and the
                // inverse bind matrices both count by it.
                for (int j : skin.joints) source.joints.emplace_back(made[j]);
                source.inverseBind = skin.inverseBind;
                // Inverse binds are relative to the glTF scene, which is this root.
                source.skinRoot = Ref<Node>(root);
            }
        }
    }
    return root;
}

}  // namespace engine
