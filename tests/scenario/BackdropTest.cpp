// The backdrop leaves out the ground below the course while a course is laid:
// every frame, the ground is whole or a course's road and sides cover what it
// leaves out, through a whole stage, after its finish, into the next stage and
// when a build is cancelled with no course laid; and it leaves out only that.
#include "tests/scenario/SceneFixture.h"

#include "game/autoplay/Autoplay.h"
#include "game/levels/Backdrop.h"
#include "game/levels/LevelPool.h"
#include "game/levels/LevelPrefab.h"

#include "engine/animation/MeshData.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tasks/Cancellation.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace poseway;

struct Box {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};
};

void Grow(Box& box, const engine::MeshData& mesh, const glm::mat4& toWorld) {
    for (int i = 0; i < 8; ++i) {
        glm::vec3 p((i & 1) ? mesh.boundsMax.x : mesh.boundsMin.x, (i & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
                    (i & 4) ? mesh.boundsMax.z : mesh.boundsMin.z);
        glm::vec3 q(toWorld * glm::vec4(p, 1));
        box.min = glm::min(box.min, q);
        box.max = glm::max(box.max, q);
    }
}

// The world x-z area of a mesh's upward faces.
float TopArea(const engine::MeshData& mesh, const glm::mat4& toWorld) {
    float area = 0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        if (mesh.normals[mesh.indices[t]].y < 0.5f) continue;
        glm::vec3 a(toWorld * glm::vec4(mesh.positions[mesh.indices[t]], 1));
        glm::vec3 b(toWorld * glm::vec4(mesh.positions[mesh.indices[t + 1]], 1));
        glm::vec3 c(toWorld * glm::vec4(mesh.positions[mesh.indices[t + 2]], 1));
        area += 0.5f * std::abs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
    }
    return area;
}

class BackdropTest : public SceneFixture, public ::testing::WithParamInterface<int> {
protected:
    Backdrop* Ground() { return World().FindComponent<LevelPool>(true)->backdrop.Get(); }
    const engine::MeshSource& GroundMesh() { return *Ground()->GetNode().GetComponent<engine::MeshSource>(); }
    // The drawn road and sides of a level: the ground below them never shows.
    static Box Course(LevelPrefabDev& level) {
        Box box;
        for (auto* r : level.scroll->GetComponentsInChildren<engine::MeshRenderer>()) {
            const auto& material = r->GetSharedMaterial();
            auto* source = r->GetNode().GetComponent<engine::MeshSource>();
            if (!r->IsEnabled() || !material || !source || !source->mesh) continue;
            const std::string& name = material->GetName();
            if (name == "materials/road.json" || name.find("_side.json") != std::string::npos)
                Grow(box, *source->mesh, source->GetNode().GetLocalToWorld());
        }
        return box;
    }
    bool Covered(const Box& piece) {
        for (auto* level : World().FindComponents<LevelPrefabDev>()) {
            Box c = Course(*level);
            if (c.min.x <= piece.min.x && c.max.x >= piece.max.x && c.min.z <= piece.min.z && c.max.z >= piece.max.z &&
                c.min.y >= piece.max.y)
                return true;
        }
        return false;
    }
};

TEST_P(BackdropTest, TheGroundBelowTheCourseIsLeftOutOnlyWhileACourseCoversIt) {
    Boot();
    Steps(3);
    for (int i = 0; i < GetParam(); ++i) {
        Director().NextStage();
        Steps(3);
    }
    ASSERT_NE(Ground(), nullptr);
    glm::mat4 toWorld = Ground()->GetNode().GetLocalToWorld();
    Box whole, gap;
    Grow(whole, *GroundMesh().mesh, toWorld);
    gap.min = glm::vec3(Ground()->courseMin.x, whole.min.y, Ground()->courseMin.y);
    gap.max = glm::vec3(Ground()->courseMax.x, whole.max.y, Ground()->courseMax.y);
    Autoplay play(*session, Autoplay::Mode::Perfect);
    int hidden = 0, shown = 0;
    const float wholeArea = (whole.max.x - whole.min.x) * (whole.max.z - whole.min.z);
    auto check = [&] {
        if (!Ground()->IsCourseLaid()) {
            ++shown;
            return;
        }
        ++hidden;
        ASSERT_TRUE(Covered(gap)) << "frame " << ticks << ": the ground below the course shows";
        const glm::vec3 size = gap.max - gap.min;
        ASSERT_NEAR(TopArea(*GroundMesh().mesh, toWorld), wholeArea - size.x * size.z, wholeArea * 1e-5f)
            << "the ground leaves out the course's part, no more";
    };
    // The whole run, and a while after the finish, where the course comes to rest nearest its end.
    for (int after = 0; after < 120 && ticks < 8000 && !HasFatalFailure(); after += log.Contains("Finish") ? 1 : 0) {
        Frame();
        check();
    }
    EXPECT_TRUE(log.Contains("Finish"));
    // On into the next course.
    Director().NextStage();
    for (int i = 0; i < 120 && !HasFatalFailure(); ++i) {
        Frame();
        check();
    }
    EXPECT_GT(hidden, 600);
    // A build cancelled after it took the old course away lays none: the ground is whole again.
    engine::CancellationSource cancel;
    cancel.Cancel();
    World().FindComponent<LevelPool>(true)->GenerateLevel(GetParam(), cancel.Token()).Forget();
    Frame();
    check();
    EXPECT_GT(shown, 0);
}

INSTANTIATE_TEST_SUITE_P(EachLevelTemplate, BackdropTest, ::testing::Values(0, 1, 2, 3, 4));

}  // namespace
