// The handcuffs on the demo office: an element officer secures a complying hostage through the
// commands, the state tables and the cuffing animation; everybody else is refused.

#include <gtest/gtest.h>

#include <string>

#include "characters/ItemFixture.h"

namespace {

// Places a hostage, brings it into a state with its own commands, and lets an officer 40 units
// away use the handcuffs on a named target. The inventory state, read right after the command,
// tells whether the use was accepted; two seconds later the hostage's state tells whether it was
// cuffed. Both people are removed at the end of each case, so the next case can use the same
// names.
class HandcuffsTest : public ItemTest {};

TEST_F(HandcuffsTest, OnlyAComplyingPersonIsCuffedAndTheCountIsKept)
{
    const struct {
        const char* name;
        const char* before;  // the hostage's commands before the use
        const char* target;
        bool cuffs;
    } cases[] = {
        {"a complying hostage", "comply", "host", true},
        {"a standing hostage", "", "host", false},
        {"a secured hostage", "comply;secure", "host", false},
        {"a door", "", "front_door", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Char* host = Person("FH1", "host", "200 0 200", 0.0f, 20, Char::kCharType_Hostage);
        ASSERT_NE(host, nullptr);
        // The words are looked for as parts of the text and run in this order, so "comply;secure"
        // gives both commands a second apart and the empty text gives none.
        for (const std::string& word : {std::string("comply"), std::string("secure")})
            if (std::string(test.before).find(word) != std::string::npos) {
                Command(host, word);
                Seconds(1.0f);
            }
        const int stateBefore = host->mState.Get();
        Char* c = Officer("cuffer", "200 0 160", 0.0f);
        CharItem* cuffs = TakeOut(c, "handcuffs");
        ASSERT_NE(cuffs, nullptr);
        Command(c, std::string("useitem ") + test.target);
        EXPECT_EQ(c->mInventory.GetState(), test.cuffs ? kItemState_Using : kItemState_Ready);
        Seconds(2.0f);
        if (test.cuffs) {
            EXPECT_EQ(host->mState.Get(), 2) << "secured";
            EXPECT_EQ(host->mSecured.Get(), 1);
            UntilReady(c, 3.0f);
            EXPECT_EQ(c->mInventory.GetState(), kItemState_Ready);
        } else {
            EXPECT_EQ(host->mState.Get(), stateBefore);
        }
        // Even a successful use leaves the count at 100.
        EXPECT_EQ(cuffs->GetCount(), 100);
        host->Remove();
        c->Remove();
        Tick();
    }
}

}  // namespace
