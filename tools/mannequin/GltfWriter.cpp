/*
 * Builds one tinygltf model in memory from a rig and its mesh, then saves it as JSON with a
 * separate binary buffer. Vertices, indices, bind matrices and animation keys are all appended to
 * that single buffer through BufferBuilder, which hands back the accessor index that the model
 * then refers to. Every position, normal and rotation passes through the x mirror on its way in.
 * Node numbers tie the parts together: bone i is node i + 1, in the hierarchy, the skin and the
 * animation channels alike. Both data checks return their message before anything is written to
 * disk.
 */
#include "GltfWriter.h"

#include "engine/animation/GltfInclude.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <filesystem>

namespace mannequin {

namespace {

// The export mirror: the inverse of the import's, and the same map.
glm::vec3 Mirror(const glm::vec3& v) { return {-v.x, v.y, v.z}; }
// glm's constructor takes w first, so this is the identity. It is compared exactly, which sends
// only untouched frames down the shortcut paths.
const glm::quat kUnturned(1, 0, 0, 0);

// `v` in a frame turned by `rest`; the mannequin's unturned frames keep their numbers exactly.
glm::vec3 Unturn(const glm::quat& rest, const glm::vec3& v) { return rest == kUnturned ? v : glm::inverse(rest) * v; }

// Takes and returns x, y, z, w. Mirroring x keeps turns about x and reverses those about y and z:
// a quarter turn about z, (0, 0, 0.707, 0.707), becomes (0, 0, -0.707, 0.707). The division
// restores unit length, which glTF asks of rotations.
glm::vec4 MirrorQuat(const glm::vec4& q) {
    glm::vec4 m(q.x, -q.y, -q.z, q.w);
    return m / glm::length(m);
}

// Keeps a reference to the model, which must outlive it and must already hold buffer 0 when Add is
// called.
class BufferBuilder {
public:
    explicit BufferBuilder(tinygltf::Model& model) : _model(model) {}

    // Appends raw data as a buffer view (4-byte aligned) and an accessor over it.
    int Add(const void* data, size_t bytes, size_t count, int type, int componentType, int target) {
        // Padding goes in before the offset is taken: with 54 bytes present, two zeros are added
        // and the new view starts at 56. The padding belongs to no view's length.
        auto& buffer = _model.buffers[0].data;
        while (buffer.size() % 4) buffer.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = buffer.size();
        view.byteLength = bytes;
        // Zero means no target, as passed for bind matrices and animation data, which are neither
        // vertices nor indices.
        view.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        buffer.insert(buffer.end(), p, p + bytes);
        _model.bufferViews.push_back(view);

        tinygltf::Accessor a;
        a.bufferView = static_cast<int>(_model.bufferViews.size() - 1);
        a.count = count;
        a.type = type;
        a.componentType = componentType;
        _model.accessors.push_back(a);
        return static_cast<int>(_model.accessors.size() - 1);
    }

    // `components` is the number of floats per element, so 12 floats at 3 components make 4
    // elements. `bounds` adds the per-component minimum and maximum that glTF requires for
    // positions and key times.
    int Floats(const std::vector<float>& v, int components, int type, int target, bool bounds) {
        int index =
            Add(v.data(), v.size() * sizeof(float), v.size() / components, type, TINYGLTF_COMPONENT_TYPE_FLOAT, target);
        if (bounds) {
            auto& a = _model.accessors[index];
            a.minValues.assign(components, 1e30);
            a.maxValues.assign(components, -1e30);
            for (size_t i = 0; i < v.size(); ++i) {
                // Values are interleaved: with 3 components, v[4] is the second element's y.
                size_t c = i % components;
                a.minValues[c] = std::min<double>(a.minValues[c], v[i]);
                a.maxValues[c] = std::max<double>(a.maxValues[c], v[i]);
            }
        }
        return index;
    }

private:
    tinygltf::Model& _model;
};

}  // namespace

std::string WriteGltf(const Rig& rig, const Mesh& mesh, const std::string& gltfPath) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "Poseway mannequin";
    model.buffers.resize(1);
    // Only the file name, so the reference resolves beside the .gltf: out/a.gltf names a.bin.
    model.buffers[0].uri = std::filesystem::path(gltfPath).stem().string() + ".bin";
    BufferBuilder buf(model);

    // Nodes: 0 the armature, 1.. the bones in rig order, then the body mesh.
    tinygltf::Node armature;
    armature.name = "Armature";
    model.nodes.push_back(armature);
    for (size_t i = 0; i < rig.bones.size(); ++i) {
        const auto& b = rig.bones[i];
        tinygltf::Node n;
        n.name = b.name;
        // Turned frames: the offset and the rest turn as the parent's turned frame sees them.
        const glm::quat parentRest = b.parent < 0 ? kUnturned : rig.bones[b.parent].rest;
        glm::vec3 t = Mirror(Unturn(parentRest, b.offset));
        n.translation = {t.x, t.y, t.z};
        // Rests are turns in the rig's space, not relative to the parent. With a parent at 90
        // degrees about y and a bone at 180, the node gets the remaining 90.
        const glm::quat local = glm::inverse(parentRest) * b.rest;
        // Without a rotation the node falls back on glTF's default, the identity.
        if (parentRest != kUnturned || b.rest != kUnturned) {
            glm::vec4 q = MirrorQuat({local.x, local.y, local.z, local.w});
            n.rotation = {q.x, q.y, q.z, q.w};
        }
        model.nodes.push_back(n);
        // The parent's node must already exist, so a bone has to come after its parent in the rig.
        // Roots hang from the armature.
        int parent = b.parent < 0 ? 0 : b.parent + 1;
        model.nodes[parent].children.push_back(static_cast<int>(i + 1));
    }
    const int bodyNode = static_cast<int>(model.nodes.size());
    tinygltf::Node body;
    body.name = "Body";
    // Mesh 0 and skin 0 are added further down and must stay the first of their kind.
    body.mesh = 0;
    body.skin = 0;
    model.nodes.push_back(body);
    model.scenes.resize(1);
    model.scenes[0].name = "Mannequin";
    model.scenes[0].nodes = {0, bodyNode};
    model.defaultScene = 0;

    // The body: one skinned primitive.
    std::vector<float> positions, normals, weights;
    // These index the skin's joint list, not the nodes: bone 3 is joint 3 but node 4. A byte
    // reaches 255.
    std::vector<uint8_t> joints;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        glm::vec3 p = Mirror(mesh.positions[i]), n = glm::normalize(Mirror(mesh.normals[i]));
        positions.insert(positions.end(), {p.x, p.y, p.z});
        normals.insert(normals.end(), {n.x, n.y, n.z});
        // Rigid: one joint at full weight, the unused slots zero.
        joints.insert(joints.end(), {static_cast<uint8_t>(mesh.bones[i]), 0, 0, 0});
        weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
    }
    // Corners in order: a face that turns counter-clockwise towards its viewer
    // here still does in glTF's mirrored numbers.
    if (mesh.positions.size() > 65535) return "too many vertices for 16-bit indices";
    // At most 65535 vertices get here, so the highest index is 65534 and stays clear of 65535,
    // which glTF reserves.
    std::vector<uint16_t> indices(mesh.indices.begin(), mesh.indices.end());

    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    prim.material = 0;
    prim.attributes["POSITION"] = buf.Floats(positions, 3, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
    prim.attributes["NORMAL"] = buf.Floats(normals, 3, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    prim.attributes["JOINTS_0"] = buf.Add(joints.data(), joints.size(), joints.size() / 4, TINYGLTF_TYPE_VEC4,
                                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TARGET_ARRAY_BUFFER);
    prim.attributes["WEIGHTS_0"] = buf.Floats(weights, 4, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    prim.indices = buf.Add(indices.data(), indices.size() * 2, indices.size(), TINYGLTF_TYPE_SCALAR,
                           TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    tinygltf::Mesh gm;
    gm.name = "Body";
    gm.primitives.push_back(prim);
    model.meshes.push_back(gm);

    // A light neutral colour that the game tints.
    tinygltf::Material mat;
    mat.name = "Mannequin";
    mat.pbrMetallicRoughness.baseColorFactor = {0.86, 0.84, 0.80, 1.0};
    mat.pbrMetallicRoughness.metallicFactor = 0.0;
    mat.pbrMetallicRoughness.roughnessFactor = 0.7;
    model.materials.push_back(mat);

    // Skin: every bone is a joint, in rig order; binds are translations only.
    tinygltf::Skin skin;
    skin.name = "Mannequin";
    skin.skeleton = 0;
    std::vector<float> ibm;
    for (int i = 0; i < static_cast<int>(rig.bones.size()); ++i) {
        skin.joints.push_back(i + 1);
        // The inverse of the bone's turned bind frame, mirrored as every matrix is.
        const glm::mat4 mirror = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));
        // An upper leg bound at (-0.10, 0.89, 0) mirrors to (0.10, 0.89, 0), so its inverse moves
        // by (-0.10, -0.89, 0). A turned bone first moves to its origin, then unturns, between two
        // mirrors.
        glm::mat4 m = rig.bones[i].rest == kUnturned ? glm::translate(glm::mat4(1), -Mirror(rig.BindPosition(i)))
                                                     : mirror * glm::mat4_cast(glm::inverse(rig.bones[i].rest)) *
                                                           glm::translate(glm::mat4(1), -rig.BindPosition(i)) * mirror;
        // glm stores matrices column by column, as glTF expects, so the 16 floats are copied
        // straight.
        const float* f = &m[0][0];
        ibm.insert(ibm.end(), f, f + 16);
    }
    skin.inverseBindMatrices = buf.Floats(ibm, 16, TINYGLTF_TYPE_MAT4, 0, false);
    model.skins.push_back(skin);

    for (const auto& clip : rig.clips) {
        tinygltf::Animation anim;
        anim.name = clip.name;
        for (const auto& track : clip.tracks) {
            int bone = rig.FindBone(track.bone);
            if (bone < 0) return "clip " + clip.name + " names an unknown bone " + track.bone;
            std::vector<float> out;
            const auto& b = rig.bones[bone];
            const glm::quat parentRest = b.parent < 0 ? kUnturned : rig.bones[b.parent].rest;
            for (const auto& v : track.values) {
                if (track.translation) {
                    glm::vec3 t = Mirror(Unturn(parentRest, glm::vec3(v)));
                    out.insert(out.end(), {t.x, t.y, t.z});
                } else {
                    glm::vec4 q = MirrorQuat(v);
                    if (parentRest != kUnturned || b.rest != kUnturned) {
                        // The key is a turn between unturned frames; this re-expresses it between
                        // turned ones. An identity key yields inverse(parentRest) * rest, exactly
                        // the node's own rotation, so a resting key leaves the bone in its bind
                        // pose.
                        const glm::quat turned = glm::inverse(parentRest) * glm::quat(v.w, v.x, v.y, v.z) * b.rest;
                        q = MirrorQuat({turned.x, turned.y, turned.z, turned.w});
                    }
                    out.insert(out.end(), {q.x, q.y, q.z, q.w});
                }
            }
            tinygltf::AnimationSampler sampler;
            // One output element must exist per key time, so a track's values and times need equal
            // counts.
            sampler.input = buf.Floats(track.times, 1, TINYGLTF_TYPE_SCALAR, 0, true);
            sampler.output = buf.Floats(out, track.translation ? 3 : 4,
                                        track.translation ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC4, 0, false);
            sampler.interpolation = "LINEAR";
            anim.samplers.push_back(sampler);
            tinygltf::AnimationChannel channel;
            // Counts within this animation only, not across the model.
            channel.sampler = static_cast<int>(anim.samplers.size() - 1);
            channel.target_node = bone + 1;
            channel.target_path = track.translation ? "translation" : "rotation";
            anim.channels.push_back(channel);
        }
        model.animations.push_back(anim);
    }
    // Rounds the length up to a multiple of 4, such as 54 to 56; it has to follow the last Add.
    model.buffers[0].data.resize((model.buffers[0].data.size() + 3) / 4 * 4, 0);

    tinygltf::TinyGLTF writer;
    // The flags leave images and buffers unembedded, indent the JSON and choose text over the
    // single-file binary form.
    if (!writer.WriteGltfSceneToFile(&model, gltfPath, false, false, true, false)) return "could not write " + gltfPath;
    return {};
}

}  // namespace mannequin
