#pragma once
// A body panel as a runner who enters it sees it: is this the hole's place?
#include <glm/glm.hpp>

namespace poseway {

class IPoseJudge {
public:
    virtual ~IPoseJudge() = default;
    virtual bool IsInCorrectPosition(const glm::vec3& position) const = 0;
    virtual int PanelIndex() const = 0;
    // The middle of the hole on the ground, in the world.
    virtual glm::vec3 HolePosition() const = 0;
};

}  // namespace poseway
