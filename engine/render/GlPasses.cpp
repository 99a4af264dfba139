/*
 * Turns collected meshes, texts, billboards and overlay batches into OpenGL draw calls. A camera
 * pass clears its target as the camera asks, drops what it does not film, sorts the rest and draws
 * opaque meshes before everything blended. The draws share a cached GL state: SetState runs before
 * UseProgram, because it makes the cache valid, and uniforms are set only once their program is
 * current. Code that changes GL state directly marks the cache unknown, so that the next draw sets
 * everything again. Two further steps work on render textures, resolving multisampled pixels and
 * running a full-screen rim pass.
 */
#include "engine/render/GlRenderer.h"

#include "engine/animation/MeshData.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Node.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace gl_passes_detail {
constexpr int kMaxJoints = 64;  // three rows each fill a skinned shader's u_Joints[192]
}  // namespace gl_passes_detail

// The screen's full clear, to opaque black: the first screen camera's unless it clears to its own
// colour, or the frame's when no camera draws to the screen.
void GlRenderer::ClearScreen(GLuint framebuffer, glm::ivec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    // glClear obeys both the scissor rectangle and the depth mask, so a clip left by the overlay
    // or a mask left off by a blended draw would make the clear partial.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The depth mask was changed without SetState. Were the cache still trusted, a blended draw
    // matching the cached state would return early and write depth with the mask left on.
    _state.known = false;
}

// Renders one camera into the given framebuffer. Opaque meshes go first and fill the depth buffer;
// blended meshes, texts and billboards then share one far-to-near list, so that they mix correctly
// with each other and stay hidden behind solid surfaces.
void GlRenderer::DrawCamera(Camera& camera, GLuint framebuffer, glm::ivec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    _state.known = false;
    // A new pass number makes each program upload the camera, light and time uniforms again at its
    // first mesh of this pass, since DrawMesh compares it with the number stored in the program.
    ++_pass;
    if (camera.clearFlags == ClearFlags::Color) {
        const glm::vec4& c = camera.backgroundColor;
        glClearColor(c.x, c.y, c.z, c.w);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags == ClearFlags::Depth) {
        // Keeps the colours already in the target, so this camera draws on top of them without
        // being hidden by their depth. Any other flag clears nothing.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glm::mat4 view = camera.GetViewMatrix();
    View cull = ViewOf(camera, size);
    const glm::mat4& viewProj = cull.viewProj;
    glm::vec3 cameraPos = camera.GetNode().GetPosition();

    // One entry of the blended list. Exactly one of the three pointers is set, and the drawing
    // loop picks the draw method by which one it is.
    struct Transparent {
        float distance;
        size_t order;
        const MeshItem* mesh;
        TextMesh* text;
        const BillboardItem* billboards;
    };
    // The sort keys are copied here beside the mesh, so that the comparison needs no program
    // lookup.
    struct Opaque {
        int queue;
        int program;
        const Material* material;
        float distance;
        const MeshItem* mesh;
    };
    std::vector<Transparent> later;
    std::vector<Opaque> opaque;
    for (MeshItem& it : _items) {
        if (!camera.FilmsLayer(it.node->GetLayer()) || IsOutside(it, cull)) continue;
        const MeshData& d = *it.source->mesh;
        const Material* m = it.material ? it.material : &_defaultMaterial;
        // The middle of the mesh's bounds stands for the whole mesh in sorting, so large or
        // interpenetrating blended meshes are ordered only approximately.
        glm::vec3 centre = it.source->GetNode().TransformPoint((d.boundsMin + d.boundsMax) * 0.5f);
        // View space looks down -z, so the sign is turned to make distance grow away from the
        // camera: a centre at view z = -5 has distance 5, and one behind the camera has a negative
        // distance.
        float distance = -(view * glm::vec4(centre, 1)).z;
        if (m->IsTransparent()) {
            later.push_back({distance, it.order, &it, nullptr, nullptr});
            continue;
        }
        const GlProgram* p = _resources.GetProgram(m);
        // A material without a usable program sorts as program 0; DrawMesh then skips the mesh.
        opaque.push_back({m->GetQueue(), p ? p->order : 0, m, distance, &it});
    }
    // By queue, then program and material, so that state changes seldom; within
    // one material near to far, so that the depth test spares hidden fragments.
    std::stable_sort(opaque.begin(), opaque.end(), [](const Opaque& a, const Opaque& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.program != b.program) return a.program < b.program;
        // Names are compared before addresses so that the order does not change from run to run
        // with memory layout. The address only separates different materials of the same name,
        // which keeps each one's meshes together.
        if (a.material != b.material)
            return a.material->GetName() < b.material->GetName() ||
                   (a.material->GetName() == b.material->GetName() && a.material < b.material);
        return a.distance < b.distance;
    });
    for (const Opaque& o : opaque) DrawMesh(*o.mesh, viewProj, cameraPos);
    for (TextItem& t : _texts) {
        if (!camera.FilmsLayer(t.text->GetNode().GetLayer()) || IsOutside(t, cull)) continue;
        glm::vec3 p = t.text->GetNode().GetPosition();
        // Texts and billboards join after the meshes, so the stable sort draws them later than a
        // blended mesh at the same distance, and billboards later than texts.
        later.push_back({-(view * glm::vec4(p, 1)).z, _items.size(), nullptr, t.text, nullptr});
    }
    for (const BillboardItem& b : _billboards) {
        if (!camera.FilmsLayer(b.renderer->GetNode().GetLayer())) continue;
        glm::vec3 p = b.renderer->GetNode().GetPosition();
        later.push_back({-(view * glm::vec4(p, 1)).z, _items.size(), nullptr, nullptr, &b});
    }
    // Far to near; equal distances keep the scene's order.
    std::stable_sort(later.begin(), later.end(),
                     [](const Transparent& a, const Transparent& b) { return a.distance > b.distance; });
    for (auto& t : later) {
        if (t.mesh)
            DrawMesh(*t.mesh, viewProj, cameraPos);
        else if (t.text)
            DrawText(*t.text, viewProj);
        else
            DrawBillboards(*t.billboards, viewProj, view);
    }
}

// Skips the GL call when the program is already current. It does not make the cache valid itself,
// so SetState has to come first.
void GlRenderer::UseProgram(GLuint id) {
    if (_state.known && _state.program == id) return;
    glUseProgram(id);
    _state.program = id;
}

// Applies blending, culling and depth testing together, or nothing when all three match the cache.
// Blending also decides depth writes: anything other than Alpha is drawn as opaque.
void GlRenderer::SetState(BlendMode blend, CullMode cull, bool depthTest) {
    if (_state.known && _state.blend == blend && _state.cull == cull && _state.depthTest == depthTest) return;
    // The current program survives a state change. When the cache is unknown it becomes 0, which
    // matches no real program, so the next UseProgram is sure to call GL.
    GLuint program = _state.known ? _state.program : 0;
    _state = {true, blend, cull, depthTest, program};
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // Equal depth passes too, so a surface drawn again at the same depth replaces the earlier one
    // instead of vanishing.
    glDepthFunc(GL_LEQUAL);
    if (blend == BlendMode::Alpha) {
        glEnable(GL_BLEND);
        // Alpha adds up too, so that a render texture keeps how covered each pixel is.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces are still tested against depth but do not write it; otherwise a nearly
        // clear surface could hide something drawn after it.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    if (cull == CullMode::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
}

// Uploads the material's values to the program, which must already be current. Each program
// remembers the last material and version it was given, so repeated draws skip the plain uniforms
// until the material changes or another one uses the program.
void GlRenderer::BindMaterial(const GlProgram& p, const Material& m) {
    // Uniforms keep their values in the program; textures are bound to units for everyone.
    bool same = p.material == &m && p.materialVersion == m.GetVersion();
    p.material = &m;
    p.materialVersion = m.GetVersion();
    for (const auto& u : p.properties) {
        // Samplers are set even for the same material, because another program may have bound its
        // own textures to these units since.
        if (same && u.type != GL_SAMPLER_2D) continue;
        const Material::Property* prop = m.Find(u.property);
        switch (u.type) {
            // A property the material lacks gets a neutral value: 1 for floats and for every
            // vector component, 0 for integers and booleans, and the white texture for samplers.
            case GL_FLOAT: glUniform1f(u.location, prop ? prop->value.x : 1.0f); break;
            case GL_INT:
            case GL_BOOL: glUniform1i(u.location, prop ? static_cast<int>(prop->value.x) : 0); break;
            case GL_FLOAT_VEC2: {
                glm::vec4 v = prop ? prop->value : glm::vec4(1);
                glUniform2f(u.location, v.x, v.y);
                break;
            }
            case GL_FLOAT_VEC3: {
                glm::vec4 v = prop ? prop->value : glm::vec4(1);
                glUniform3f(u.location, v.x, v.y, v.z);
                break;
            }
            case GL_FLOAT_VEC4: {
                glm::vec4 v = prop ? prop->value : glm::vec4(1);
                glUniform4f(u.location, v.x, v.y, v.z, v.w);
                break;
            }
            case GL_SAMPLER_2D: {
                glActiveTexture(GL_TEXTURE0 + u.unit);
                glBindTexture(GL_TEXTURE_2D, prop ? _resources.GetTextureId(prop->texture) : _resources.GetWhite());
                glUniform1i(u.location, u.unit);
                break;
            }
            default: break;
        }
    }
    // The loop may end on a higher unit. Going back to unit 0 keeps a later bind that names no
    // unit from replacing one of this material's textures.
    glActiveTexture(GL_TEXTURE0);
}

// Draws one mesh with its own material or the default one. A mesh without GPU buffers or a
// material without a program is skipped before any state changes.
void GlRenderer::DrawMesh(const MeshItem& item, const glm::mat4& viewProj, const glm::vec3& cameraPos) {
    using gl_passes_detail::kMaxJoints;
    MeshSource& source = *item.source;
    MeshGpu* mesh = _resources.GetMesh(source.mesh);
    if (!mesh) return;
    const Material& m = item.material ? *item.material : _defaultMaterial;
    const GlProgram* program = _resources.GetProgram(&m);
    if (!program) return;
    const GlProgram& p = *program;
    SetState(m.GetBlendMode(), m.GetCullMode(), true);
    UseProgram(p.id);

    glm::mat4 model = source.GetNode().GetLocalToWorld();
    // Skinning needs both joint data in the vertices and joints on the source. A skinned mesh
    // without joints is drawn rigidly with its node's matrix.
    bool skinned = mesh->skinned && !source.joints.empty();
    if (skinned) {
        // Joint matrices take the vertices straight to world space.
        size_t n = std::min<size_t>(source.joints.size(), kMaxJoints);
        // Warns once for the renderer, not once for each mesh, since this runs every frame.
        if (source.joints.size() > kMaxJoints && !_warnedJoints) {
            _warnedJoints = true;
            Log::Warning("Mesh {0} has {1} joints; only {2} are drawn", source.mesh->name, source.joints.size(),
                         kMaxJoints);
        }
        std::vector<glm::vec4> rows(n * 3);
        for (size_t j = 0; j < n; ++j) {
            Node* jn = source.joints[j].Get();
            // A joint whose node is gone follows the mesh's own node, so its vertices stay with
            // the mesh.
            glm::mat4 jm = jn ? jn->GetLocalToWorld() : model;
            // The inverse bind matrix takes a vertex from the mesh's bind pose into the joint's
            // space, so it must be applied first, on the right. Joints beyond the end of the list
            // go without one.
            if (j < source.inverseBind.size()) jm = jm * source.inverseBind[j];
            // glm stores columns, so a row is gathered across all four. The last row of an affine
            // matrix is always 0, 0, 0, 1 and is left out; a joint moved by 5 along x gives (1, 0,
            // 0, 5) as its first row.
            for (int r = 0; r < 3; ++r) rows[j * 3 + r] = glm::vec4(jm[0][r], jm[1][r], jm[2][r], jm[3][r]);
        }
        if (p.joints >= 0) glUniform4fv(p.joints, static_cast<GLsizei>(rows.size()), glm::value_ptr(rows[0]));
        // The joints already include the world transform; the node's matrix on top would apply it
        // twice.
        model = glm::mat4(1);
    }
    if (p.skinned >= 0) glUniform1i(p.skinned, skinned ? 1 : 0);
    if (p.model >= 0) glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
    if (p.normalMatrix >= 0) {
        // The inverse transpose keeps normals perpendicular to a surface scaled unevenly: a scale
        // of (2, 1, 1) multiplies a normal's x by 0.5. The shader still has to see unit length
        // restored where it matters.
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(nm));
    }
    // The same for every draw of a camera pass: set once a pass for each program.
    if (p.pass != _pass) {
        p.pass = _pass;
        if (p.viewProj >= 0) glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        if (p.cameraPos >= 0) glUniform3fv(p.cameraPos, 1, glm::value_ptr(cameraPos));
        if (p.lightDir >= 0) glUniform3fv(p.lightDir, 1, glm::value_ptr(_lightState.direction));
        if (p.lightColor >= 0) glUniform3fv(p.lightColor, 1, glm::value_ptr(_lightState.color));
        if (p.ambient >= 0) glUniform3fv(p.ambient, 1, glm::value_ptr(_lightState.ambient));
        if (p.time >= 0) glUniform1f(p.time, static_cast<float>(_world.GetTime().GetTime()));
    }
    // This colour belongs to the mesh and not the material, so BindMaterial's cache cannot cover
    // it and it is sent with each draw.
    if (p.baseColor >= 0) glUniform4fv(p.baseColor, 1, glm::value_ptr(source.mesh->baseColor));
    BindMaterial(p, m);

    glBindVertexArray(mesh->vao);
    // Attributes the mesh lacks read these constants.
    if (!mesh->hasNormals) glVertexAttrib3f(1, 0, 1, 0);
    if (!mesh->hasUVs) glVertexAttrib2f(2, 0, 0);
    if (!mesh->hasColors) glVertexAttrib4f(3, 1, 1, 1, 1);
    if (!mesh->skinned) {
        glVertexAttribI4ui(4, 0, 0, 0, 0);
        glVertexAttrib4f(5, 0, 0, 0, 0);
    }
    glDrawElements(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
}

// Draws a text as one batch of triangles from the font's atlas, using the default font when the
// text has none. Without a font, an atlas or any quads nothing is drawn.
void GlRenderer::DrawText(TextMesh& text, const glm::mat4& viewProj) {
    const Font* font = text.font ? text.font.get() : GetDefaultFont().get();
    if (!font || !font->GetAtlas()) return;
    const auto& quads = text.GetQuads(*font);
    if (quads.empty()) return;
    _textVertices.clear();
    for (const auto& q : quads) {
        // Two triangles, counter-clockwise as seen from -z; culling is off anyway.
        const float v[6][5] = {
            {q.min.x, q.min.y, 0, q.uvMin.x, q.uvMax.y}, {q.max.x, q.min.y, 0, q.uvMax.x, q.uvMax.y},
            {q.max.x, q.max.y, 0, q.uvMax.x, q.uvMin.y}, {q.min.x, q.min.y, 0, q.uvMin.x, q.uvMax.y},
            {q.max.x, q.max.y, 0, q.uvMax.x, q.uvMin.y}, {q.min.x, q.max.y, 0, q.uvMin.x, q.uvMin.y}};
        // Each vertex is five floats, position then atlas coordinates, so a quad adds 30. The
        // quad's y grows upward while the atlas runs downward, hence min.y goes with uvMax.y.
        for (auto& vert : v) _textVertices.insert(_textVertices.end(), vert, vert + 5);
    }
    const GlProgram* p = _resources.GetBuiltin(Builtin::Text);
    if (!p) return;
    SetState(BlendMode::Alpha, CullMode::None, true);
    UseProgram(p->id);
    glm::mat4 model = text.GetNode().GetLocalToWorld();
    glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform4fv(p->color, 1, glm::value_ptr(text.color));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _resources.GetTextureId(font->GetAtlas()));
    glUniform1i(p->texture, 0);
    glBindVertexArray(_textVao);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_textVertices.size() * sizeof(float)), _textVertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_textVertices.size() / 5));
    ++_stats.drawCalls;
}

// Builds the quads on the CPU in world space, so no model matrix is needed, and draws one
// renderer's billboards in a single call.
void GlRenderer::DrawBillboards(const BillboardItem& item, const glm::mat4& viewProj, const glm::mat4& view) {
    // The camera's right and up in world space face every quad towards it.
    glm::mat4 toWorld = glm::inverse(view);
    glm::vec3 right = glm::vec3(toWorld[0]), up = glm::vec3(toWorld[1]);
    _textVertices.clear();
    const glm::vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const Billboard& b : item.quads) {
        // Half the size is folded into the cosine and sine, so the rotation below also scales the
        // unit corners: size 2 with no rotation gives c = 1 and s = 0, and corners one unit from
        // the centre.
        float c = std::cos(b.rotation) * b.size * 0.5f, s = std::sin(b.rotation) * b.size * 0.5f;
        for (const glm::vec2& k : corners) {
            glm::vec2 r(k.x * c - k.y * s, k.x * s + k.y * c);
            glm::vec3 p = b.position + right * r.x + up * r.y;
            // Nine floats for each vertex: position, texture coordinates and colour. Corners from
            // -1 to 1 map to coordinates from 0 to 1, taken before rotation so that the picture
            // turns with the quad.
            const float v[9] = {p.x,       p.y,       p.z,       k.x * 0.5f + 0.5f, k.y * 0.5f + 0.5f,
                                b.color.x, b.color.y, b.color.z, b.color.w};
            _textVertices.insert(_textVertices.end(), v, v + 9);
        }
    }
    const GlProgram* p = _resources.GetBuiltin(Builtin::Billboard);
    if (!p) return;
    SetState(BlendMode::Alpha, CullMode::None, true);
    UseProgram(p->id);
    glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    std::shared_ptr<const Texture> tex;
    if (item.renderer->material) tex = item.renderer->material->GetTexture(Material::PropertyToID("_MainTex"));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _resources.GetTextureId(tex));
    glUniform1i(p->texture, 0);
    // Tells the shader whether there is a texture to sample; a missing material or a material
    // without _MainTex gives 0.
    glUniform1i(p->mode, tex ? 1 : 0);
    glBindVertexArray(_billboardVao);
    // The buffer is shared with DrawText. Each call refills it completely just before drawing, so
    // nothing carries over between them.
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_textVertices.size() * sizeof(float)), _textVertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_textVertices.size() / 9));
    ++_stats.drawCalls;
}

// Draws the 2D list in batch order without depth testing, so later batches cover earlier ones. It
// binds no framebuffer and sets no viewport: the caller must have both in place.
void GlRenderer::DrawOverlay(const DrawList2D& list, glm::ivec2 size) {
    if (list.indices.empty() || list.batches.empty()) return;
    const GlProgram* p = _resources.GetBuiltin(Builtin::Overlay);
    if (!p) return;
    SetState(BlendMode::Alpha, CullMode::None, false);
    UseProgram(p->id);
    // Kept at 1 or more so that the shader never receives a zero screen size, as from a minimised
    // window.
    glUniform2f(p->screen, static_cast<float>(std::max(size.x, 1)), static_cast<float>(std::max(size.y, 1)));
    glUniform1i(p->texture, 0);
    glBindVertexArray(_overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, _overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(Vertex2D)),
                 list.vertices.data(), GL_STREAM_DRAW);
    // The index buffer binding is stored in the vertex array, so _overlayVao must be bound before
    // this line.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _overlayIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const DrawBatch2D& b : list.batches) {
        if (b.indexCount == 0) continue;
        // A batch reaching past the index list ends the overlay, later batches included, rather
        // than reading outside the buffer.
        if (b.firstIndex + b.indexCount > list.indices.size()) break;
        // A negative clip width means no clipping, while a width of 0 hides the batch. The height
        // is clamped because glScissor rejects negative sizes.
        if (b.clip.z >= 0) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.clip.x, b.clip.y, b.clip.z, std::max(b.clip.w, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        int mode = b.kind == DrawBatch2D::Kind::Solid ? 0 : b.kind == DrawBatch2D::Kind::Image ? 1 : 2;
        // An image or text batch without a texture falls back to solid drawing, with the white
        // texture bound.
        if (mode != 0 && !b.texture) mode = 0;
        glUniform1i(p->mode, mode);
        glBindTexture(GL_TEXTURE_2D, mode == 0 ? _resources.GetWhite() : _resources.GetTextureId(b.texture));
        // With an index buffer bound, the pointer argument is a byte offset: firstIndex 6 becomes
        // 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
        ++_stats.drawCalls;
    }
    // The cached state does not track the scissor test, and a clip left on would also cut later
    // draws, clears and blits.
    glDisable(GL_SCISSOR_TEST);
}

// A texel's samples become one colour: its alpha is then how much of it the drawing covers.
void GlRenderer::ResolveSamples(GLuint samples, const TextureGpu& target) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, samples);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
    // Both rectangles have the same size because a multisampled blit cannot scale.
    glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, target.width, target.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // Binds the target for reading and drawing again, so that what follows does not go on reading
    // from the multisampled buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
}

// Runs the rim shader over the target's texture into a spare framebuffer, since a texture cannot
// be reliably sampled while it is being drawn to. Without the program or a spare, the target stays
// as it was.
void GlRenderer::BakeRim(TextureGpu& target, int rim) {
    const GlProgram* p = _resources.GetBuiltin(Builtin::Rim);
    GLuint spare = p ? _resources.GetSpareFramebuffer(target) : 0;
    if (!spare) return;
    // The full-screen quad is made at first use and kept: two triangles in clip space, so it needs
    // no matrices.
    if (!_quadVao) {
        const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        glGenVertexArrays(1, &_quadVao);
        glGenBuffers(1, &_quadVbo);
        glBindVertexArray(_quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, _quadVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, spare);
    glViewport(0, 0, target.width, target.height);
    // Blending is off so that the shader's colour and alpha replace the spare's old contents
    // instead of mixing with them.
    SetState(BlendMode::Opaque, CullMode::None, false);
    UseProgram(p->id);
    // Converts the rim from texels to texture coordinates for each axis, so it is equally wide
    // both ways on a target that is not square: a rim of 2 on 256 by 128 gives steps of 0.0078125
    // and 0.015625.
    glUniform2f(p->step, static_cast<float>(rim) / static_cast<float>(target.width),
                static_cast<float>(rim) / static_cast<float>(target.height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glUniform1i(p->texture, 0);
    glBindVertexArray(_quadVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++_stats.drawCalls;
    // Comes last, after the draw that reads the target's present texture and fills the spare.
    _resources.TakeSpare(target);
}

}  // namespace engine
