#pragma once
// Registers every component type the game's content may name, the engine's
// and the game's, with the content loader.
namespace engine {
class ContentRegistry;
}

namespace poseway {

void RegisterGameContent(engine::ContentRegistry& registry);

}  // namespace poseway
