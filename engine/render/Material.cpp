/*
 * Implements materials as a list of properties sorted by integer id, with a process-wide table
 * that hands out those ids by name. Setters go through Slot, which finds or inserts the entry,
 * while getters go through Find and fall back to zero or null. The changes made here draw a new
 * version from one shared counter, which lets a cache compare a single number instead of the whole
 * material.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <deque>
#include <map>

namespace engine {
namespace {

// The table of property ids: one per program, like the names it maps.
struct PropertyTable {
    // The transparent comparator lets find take a string_view without building a std::string for
    // each lookup.
    std::map<std::string, int, std::less<>> ids;
    // Indexed by id. A deque keeps its elements in place when it grows at the end, so references
    // from GetPropertyName stay good as names are added; a vector would move them.
    std::deque<std::string> names;
};

PropertyTable& Table() {
    static PropertyTable table;
    return table;
}

}  // namespace

// Ids count up from 0 in order of first use, so they can differ between runs and must not be
// saved.
int Material::PropertyToID(std::string_view name) {
    auto& t = Table();
    if (auto it = t.ids.find(name); it != t.ids.end()) return it->second;
    int id = static_cast<int>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Material::GetPropertyName(int id) {
    static const std::string none;
    auto& t = Table();
    return id >= 0 && id < static_cast<int>(t.names.size()) ? t.names[id] : none;
}

// Counts from 1, so 0 is never a material's version and can mean "nothing seen yet" to a cache.
uint64_t Material::NextVersion() {
    static uint64_t next = 0;
    return ++next;
}

// Leaves _version out of the list on purpose of uniqueness: its default initialiser then draws a
// fresh number.
Material::Material(const Material& other)
    : _name(other._name),
      _shader(other._shader),
      _blend(other._blend),
      _cull(other._cull),
      _queue(other._queue),
      _properties(other._properties) {}

Material& Material::operator=(const Material& other) {
    if (this != &other) {
        _name = other._name;
        _shader = other._shader;
        _blend = other._blend;
        _cull = other._cull;
        _queue = other._queue;
        _properties = other._properties;
        // Taking other's version would give two materials the same one, and later changes could go
        // unnoticed.
        _version = NextVersion();
    }
    return *this;
}

void Material::SetShader(std::shared_ptr<const Shader> shader) {
    _shader = std::move(shader);
    _version = NextVersion();
}

void Material::SetBlendMode(BlendMode mode) {
    _blend = mode;
    _version = NextVersion();
}

void Material::SetCullMode(CullMode mode) {
    _cull = mode;
    _version = NextVersion();
}

// The reference lasts only until the next insertion, so callers write through it at once.
Material::Property& Material::Slot(int id, PropertyType type) {
    auto it =
        std::lower_bound(_properties.begin(), _properties.end(), id, [](const Property& p, int i) { return p.id < i; });
    // With ids 2, 5 and 9, asking for 7 stops at 9 and inserts before it, which keeps the order
    // both binary searches rely on.
    if (it == _properties.end() || it->id != id) {
        Property p;
        p.id = id;
        it = _properties.insert(it, p);
    }
    it->type = type;
    _version = NextVersion();
    return *it;
}

void Material::SetFloat(int id, float value) { Slot(id, PropertyType::Float).value = glm::vec4(value, 0, 0, 0); }
void Material::SetInt(int id, int value) {
    // Kept as a float, so whole numbers are exact only up to 16777216 either way from zero.
    Slot(id, PropertyType::Int).value = glm::vec4(static_cast<float>(value), 0, 0, 0);
}
void Material::SetColor(int id, const glm::vec4& value) { Slot(id, PropertyType::Color).value = value; }
void Material::SetTexture(int id, std::shared_ptr<const Texture> texture) {
    Slot(id, PropertyType::Texture).texture = std::move(texture);
}

const Material::Property* Material::Find(int id) const {
    auto it =
        std::lower_bound(_properties.begin(), _properties.end(), id, [](const Property& p, int i) { return p.id < i; });
    return it != _properties.end() && it->id == id ? &*it : nullptr;
}

float Material::GetFloat(int id) const {
    auto* p = Find(id);
    return p && p->type != PropertyType::Texture ? p->value.x : 0.0f;
}

int Material::GetInt(int id) const {
    auto* p = Find(id);
    // The cast drops the fraction: a Float property of 2.9 reads as 2.
    return p && p->type != PropertyType::Texture ? static_cast<int>(p->value.x) : 0;
}

glm::vec4 Material::GetColor(int id) const {
    auto* p = Find(id);
    return p && p->type == PropertyType::Color ? p->value : glm::vec4(0);
}

std::shared_ptr<const Texture> Material::GetTexture(int id) const {
    auto* p = Find(id);
    return p ? p->texture : nullptr;
}

}  // namespace engine
