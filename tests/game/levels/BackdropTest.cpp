// The ground's cut for a laid course holds for any ground mesh, not just the
// shipped box: a flat quad with no normals or UVs is cut to its edges and
// stays flat and finite.
#include "game/levels/Backdrop.h"

#include "engine/animation/MeshData.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Backdrop, CutsAFlatGroundWithoutNormalsToItsEdges) {
    engine::World world;
    engine::Node& node = world.CreateNode("Ground");
    auto quad = std::make_shared<engine::MeshData>();
    quad->positions = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    quad->indices = {0, 1, 2, 0, 2, 3};
    quad->ComputeBounds();
    auto& source = node.AddComponent<engine::MeshSource>();
    source.mesh = quad;
    auto& backdrop = node.AddComponent<poseway::Backdrop>();
    backdrop.courseMin = {-2, -20};
    backdrop.courseMax = {2, 20};
    world.Step(1.0f / 60);
    backdrop.SetCourseLaid(true);

    ASSERT_NE(source.mesh, quad);
    const engine::MeshData& cut = *source.mesh;
    EXPECT_TRUE(cut.normals.empty());
    // The gap spans the whole depth: only the two side pieces are left.
    EXPECT_EQ(cut.positions.size(), 2 * quad->positions.size());
    for (const glm::vec3& p : cut.positions) {
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_EQ(p.y, 0);
        EXPECT_TRUE(p.x <= -2 || p.x >= 2) << p.x;
    }
    backdrop.SetCourseLaid(false);
    EXPECT_EQ(source.mesh, quad);
}

}  // namespace
