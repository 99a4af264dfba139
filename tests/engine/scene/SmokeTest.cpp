/*
 * Passes if a world builds, takes a node and steps once.
 */
#include "engine/scene/World.h"
#include <gtest/gtest.h>
TEST(Smoke, Builds) { engine::World w; w.CreateNode("a"); w.Step(0.016f); }
