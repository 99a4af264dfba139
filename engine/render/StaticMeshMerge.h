#pragma once
// Merges the plain static meshes below a node into one mesh per material and
// layer, at build time, so that a course of many boxes costs a few draws.
// A mesh is plain when its node holds only the mesh (a MeshSource, its
// MeshRenderer, maybe a PrimitiveMesh), has no children, is active and sits
// below the root through nodes that hold nothing: nothing can move, switch or
// recolour it alone. Its renderer is switched off and the merged mesh, in the
// root's space, moves with the root. Not for skinned meshes or own materials.
namespace engine {

class Node;

// Returns the number of merged meshes made.
int MergeStaticMeshes(Node& root);

}  // namespace engine
