#pragma once

// The GI module's line of the engine module list: the manager is made at the
// modules' initialisation (RegisterRealtimeGIModule: the kit's allocator,
// IEnlighten, frame slot 74) and goes at the engine's destroy-objects notice,
// or at the removal, whichever comes first.
void RegisterGIModule();
void RemoveGIModule();
