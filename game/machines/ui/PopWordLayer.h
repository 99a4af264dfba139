#pragma once
// The overlay's layer of pop words: puts a word over a place in the world,
// as the main camera sees it, kept whole on the screen, and takes it back
// into its pool when it is done. Under the state panels, so that they cover it.
#include "game/machines/MainCamera.h"
#include "game/machines/ui/PopWord.h"

#include "engine/content/ContentLoader.h"
#include "engine/pool/NodePool.h"
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace poseway {

class PopWordLayer : public engine::Component {
public:
    std::shared_ptr<const engine::Template> popPrefab;

    // None when the place is behind the camera or there is no camera or word template.
    PopWord* Show(const glm::vec3& world, const PopWord::Look& look);
    // Every word off the screen at once.
    void EndAll();
    std::vector<PopWord*> GetPlayingWords() const;

    void Update();

protected:
    void OnDestroy() override;

private:
    std::optional<engine::NodePool<PopWord>> _words;
    std::vector<engine::Ref<PopWord>> _playing;
    MainCameraRef _camera;
};

}  // namespace poseway
