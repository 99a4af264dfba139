#pragma once
// Materials: a shader plus colour, float, int and texture properties by
// integer id (`Material::PropertyToID("_ColorOK")`), a blend mode, a cull
// mode and a queue (opaque draws go in rising queue order: a backdrop set
// later than the course is hidden where the course covers it, so it costs no
// shading there). Plain values: copying one makes an independent material. Which
// renderer uses which copy is MeshRenderer's business.
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class BlendMode { Opaque, Alpha };
enum class CullMode { Back, Front, None };

class Material {
public:
    enum class PropertyType { Float, Int, Color, Texture };
    struct Property {
        int id = 0;
        PropertyType type = PropertyType::Float;
        glm::vec4 value{0};  // Float and Int in x
        std::shared_ptr<const Texture> texture;
    };

    // The same id for the same name, for the life of the program.
    static int PropertyToID(std::string_view name);
    static const std::string& GetPropertyName(int id);

    explicit Material(std::shared_ptr<const Shader> shader = nullptr) : _shader(std::move(shader)) {}
    // A copy is a new material: it gets a version of its own.
    Material(const Material& other);
    Material& operator=(const Material& other);

    const std::string& GetName() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::shared_ptr<const Shader>& GetShader() const { return _shader; }
    void SetShader(std::shared_ptr<const Shader> shader);
    BlendMode GetBlendMode() const { return _blend; }
    void SetBlendMode(BlendMode mode);
    CullMode GetCullMode() const { return _cull; }
    void SetCullMode(CullMode mode);
    bool IsTransparent() const { return _blend == BlendMode::Alpha; }
    static constexpr int kDefaultQueue = 2000;
    int GetQueue() const { return _queue; }
    void SetQueue(int queue) { _queue = queue; }

    void SetFloat(int id, float value);
    void SetInt(int id, int value);
    void SetColor(int id, const glm::vec4& value);
    void SetTexture(int id, std::shared_ptr<const Texture> texture);
    void SetFloat(std::string_view name, float value) { SetFloat(PropertyToID(name), value); }
    void SetInt(std::string_view name, int value) { SetInt(PropertyToID(name), value); }
    void SetColor(std::string_view name, const glm::vec4& value) { SetColor(PropertyToID(name), value); }
    void SetTexture(std::string_view name, std::shared_ptr<const Texture> t) {
        SetTexture(PropertyToID(name), std::move(t));
    }

    bool HasProperty(int id) const { return Find(id) != nullptr; }
    // Unset properties read 0, 0, transparent black and none.
    float GetFloat(int id) const;
    int GetInt(int id) const;
    glm::vec4 GetColor(int id) const;
    std::shared_ptr<const Texture> GetTexture(int id) const;
    const Property* Find(int id) const;
    const std::vector<Property>& GetProperties() const { return _properties; }

    // Changes with every change, and no two materials ever share one, so that
    // a cached picture (or a program's uniforms) knows when to redo.
    uint64_t GetVersion() const { return _version; }

private:
    Property& Slot(int id, PropertyType type);

    std::string _name;
    std::shared_ptr<const Shader> _shader;
    BlendMode _blend = BlendMode::Opaque;
    CullMode _cull = CullMode::Back;
    int _queue = kDefaultQueue;
    std::vector<Property> _properties;  // sorted by id
    uint64_t _version = NextVersion();
    static uint64_t NextVersion();
};

}  // namespace engine
