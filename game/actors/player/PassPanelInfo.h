#pragma once
// A wall the runner went through: which one, where its hole is, and how far
// from the hole's middle the runner went (0 dead centre, 1 at the hole's edge).

#include <glm/glm.hpp>

namespace poseway {

class PassPanelInfo {
public:
    PassPanelInfo(int panelIndex, const glm::vec3& holePosition, float offCentre)
        : _panelIndex(panelIndex), _holePosition(holePosition), _offCentre(offCentre) {}

    int PanelIndex() const { return _panelIndex; }
    const glm::vec3& HolePosition() const { return _holePosition; }
    float OffCentre() const { return _offCentre; }

private:
    int _panelIndex;
    glm::vec3 _holePosition;
    float _offCentre;
};

}  // namespace poseway
