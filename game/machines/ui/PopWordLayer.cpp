/*
 * Turns a point in the world into a point of this layer's rectangle, rents a PopWord from the pool
 * and plays it there. Rented words are listed in _playing; Update returns those that have
 * finished, while EndAll returns them all. The pool is built by the first Show that passes its
 * checks, and words are listed only after that, so whoever handles a listed word can use the pool
 * without testing it.
 */
#include "game/machines/ui/PopWordLayer.h"

#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

#include <algorithm>

namespace poseway {

PopWord* PopWordLayer::Show(const glm::vec3& world, const PopWord::Look& look) {
    auto* camera = _camera.Get(GetWorld());
    auto* screen = GetWorld().GetModule<engine::Screen>();
    auto* layer = GetComponent<engine::RectTransform>();
    if (!popPrefab || !camera || !screen || !layer) return nullptr;
    glm::vec3 s = camera->WorldToScreenPoint(world, glm::vec2(screen->GetWidth(), screen->GetHeight()));
    glm::vec2 local;
    if (s.z <= 0 || !layer->ScreenPointToLocalPoint(glm::vec2(s), local)) return nullptr;
    if (!_words)
        _words.emplace([this]() -> PopWord& {
            auto& node = engine::Instantiate(GetWorld(), *popPrefab, &GetNode());
            if (auto* w = node.GetComponent<PopWord>()) return *w;
            return node.AddComponent<PopWord>();
        });
    PopWord* word = _words->Rent();
    if (!word) return nullptr;
    // Whole on the screen, however near its edge the place is.
    if (auto* rect = word->GetComponent<engine::RectTransform>()) {
        engine::Rect area = layer->GetRect();
        // Capping at half the layer's width keeps the lower clamp bound from passing the upper.
        // With an area from -270 of width 540, a word 200 wide at scale 1.5 has half = 150 and
        // stays within -120 to 120.
        float half = std::min(rect->sizeDelta.x * look.scale * 0.5f, area.width * 0.5f);
        local.x = std::clamp(local.x, area.x + half, area.x + area.width - half);
    }
    word->Play(local, look);
    _playing.emplace_back(word);
    return word;
}

void PopWordLayer::Update() {
    std::erase_if(_playing, [this](const engine::Ref<PopWord>& ref) {
        auto* word = ref.Get();
        // A word whose node is gone is dropped from the list without going back to the pool.
        if (!word) return true;
        if (word->IsPlaying()) return false;
        _words->Return(*word);
        return true;
    });
}

std::vector<PopWord*> PopWordLayer::GetPlayingWords() const {
    std::vector<PopWord*> out;
    for (auto& ref : _playing)
        if (auto* w = ref.Get(); w && w->IsPlaying()) out.push_back(w);
    return out;
}

void PopWordLayer::EndAll() {
    for (auto& ref : _playing)
        if (auto* word = ref.Get()) _words->Return(*word);
    _playing.clear();
}

void PopWordLayer::OnDestroy() {
    _playing.clear();
    if (_words) _words->Dispose();
}

}  // namespace poseway
