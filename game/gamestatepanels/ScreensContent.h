#pragma once
// Registers the components of the game's screens with the content loader:
// the touch panel and run-start button, the state panels, the developer
// panel, the small scene behaviours and the safe-area fitter.
namespace engine {
class ContentRegistry;
}

namespace poseway {

void RegisterScreensContent(engine::ContentRegistry& registry);

}  // namespace poseway
