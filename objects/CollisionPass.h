#pragma once

// Separates the server's actors that moved this tick from the world and from each other, then
// tells every actor that touched something. Runs between the entities' updates and BeginFrame.
void CollisionPass();
