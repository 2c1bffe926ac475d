// The 3D physics module's line of the engine module list. The kit and its
// scene start with the PhysicsManager class's initialisation, so the module
// has nothing to install yet: its frame steps and pages come with the bodies,
// colliders and queries that use them.

void RegisterPhysicsModule()
{
}

void RemovePhysicsModule()
{
}
