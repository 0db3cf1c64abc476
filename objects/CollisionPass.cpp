#include "objects/CollisionPass.h"

void CollisionPass()
{
}
