#pragma once
// The ground around the course, one box below it. Where a laid course lies over
// it, every pixel of it is hidden by the road and sides and would only cost
// depth tests: while a course is laid, its mesh leaves that part out. Not the
// course itself, nor anything the physics stands on.
#include "engine/animation/MeshData.h"
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

#include <memory>

namespace poseway {

class Backdrop : public engine::Component {
public:
    // The part that a laid course always covers, as world x and z corners.
    glm::vec2 courseMin{0}, courseMax{0};

    void SetCourseLaid(bool laid);
    bool IsCourseLaid() const { return _laid; }

protected:
    void Start() override;

private:
    void Apply();

    std::shared_ptr<const engine::MeshData> _whole, _around;
    bool _laid = false;
};

}  // namespace poseway
