#pragma once
// Registers the standalone components and timeline clip types with the content loader.
namespace engine {
class ContentRegistry;
}

namespace poseway {

void RegisterStandaloneContent(engine::ContentRegistry& registry);

}  // namespace poseway
