#include <gtest/gtest.h>

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "engine/UIObject.h"

namespace {

class Receiver : public UIObject {
public:
    int HandleMessage(int, void*, int) override { return 0; }
};

// Alone in its program: the magic counter is process-wide and never reset.
TEST(ObjectRegistryMagic, TheFirstMagicIs1AndAFreedOneIsNotHandedOutAgain)
{
    ObjectRegistry registry;
    EngineGlobals::mObjectRegistry = &registry;
    {
        Receiver first;
        EXPECT_EQ(first.mMagic, 1u);
        EXPECT_EQ(first.mIndex, 0);
    }
    Receiver second;
    EXPECT_EQ(second.mIndex, 0);
    EXPECT_EQ(second.mMagic, 2u);
    EngineGlobals::mObjectRegistry = nullptr;
}

}  // namespace
