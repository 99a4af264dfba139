#pragma once
// The game's sound bank component, for content.
namespace engine {
class ContentRegistry;
}

namespace poseway {

void RegisterGameAudioContent(engine::ContentRegistry& registry);

}  // namespace poseway
