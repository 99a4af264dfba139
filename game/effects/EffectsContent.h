#pragma once
// Registers the world effect components with the content loader.
namespace engine {
class ContentRegistry;
}

namespace poseway {

void RegisterEffectsContent(engine::ContentRegistry& registry);

}  // namespace poseway
