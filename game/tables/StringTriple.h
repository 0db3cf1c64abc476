#pragma once

#include "engine/PtrArray.h"
#include "engine/String.h"

// Three texts kept together; screens keep lists of them.
struct StringTriple {
    String mFirst;
    String mSecond;
    String mThird;
};

// Owns its records once the owner sets ownership: each is destroyed with its three texts.
using StringTripleArray = PtrArrayOf<StringTriple>;
