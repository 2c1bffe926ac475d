#pragma once

class Transform;

// Hands source's place in the tree to destination, which must belong to the same
// game object: destination takes source's scene, its place among its father's
// children (when destination has no father of its own) and its children. With
// copyPose destination also takes source's local values. Source is left without
// hierarchy, father or children, ready to be destroyed.
void MergeTransformInto(Transform& source, Transform& destination, bool copyPose);
