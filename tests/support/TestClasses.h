#pragma once

#include "objects/EntityClass.h"

// The list that the tests' own entity classes enrol in instead of the program's, so that
// RegisterAllClasses leaves them out: a test registers the classes it uses (kClass.Register).
inline constinit EntityClassList gTestClasses;
