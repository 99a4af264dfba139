/*
 * Plain data in a tree: a node owns its children and lists its components, and each component
 * carries the appliers for its fields.
 */
#pragma once
// The checked form of a template file, ready to instantiate. Internal to the loader.
#include "engine/content/ContentRegistry.h"
#include "engine/content/Template.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct ComponentDesc {
    const ComponentTypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldDesc::Applier> appliers;
};

struct TemplateNodeDesc {
    int index = 0;
    std::string name;
    // A flag beside a value tells one that was given from a default that happens to be equal, such
    // as layer 0.
    bool hasName = false;
    std::string tag;
    bool hasTag = false;
    int layer = 0;
    bool hasLayer = false;
    bool active = true;
    bool hasActive = false;
    glm::vec3 position{0};
    // glm::quat takes w first, so this is the identity rotation.
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    bool hasPosition = false, hasRotation = false, hasScale = false;
    std::shared_ptr<const Template> instanceOf;
    std::vector<ComponentDesc> components;
    std::vector<std::unique_ptr<TemplateNodeDesc>> children;
};

}  // namespace engine
