#pragma once
// Registers the crowd's components (followers, mates, shadow guide) with
// their content fields.
namespace engine {
class ContentRegistry;
}

namespace poseway {

void RegisterCrowdContent(engine::ContentRegistry& registry);

}  // namespace poseway
