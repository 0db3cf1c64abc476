/*
 * Checks how a plugin registry picks the record that makes an object. Each test factory builds an
 * object that reports a fixed number, so a creation can be traced to its record, and CreatedBy
 * turns a failed creation into 0. The fixture fills a registry with five records of three kinds
 * before each of its tests; tests that care about order or capacity build their own. Registries
 * are given pointers to records, so the records here are declared first and outlive them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"

namespace {

// What the test factories make: an object that tells which record made it.
struct Made {
    // CreatedBy deletes the object through a Made pointer, which needs a virtual destructor
    // because the real type is MadeBy.
    virtual ~Made() = default;
    virtual int Which() const = 0;
};

// The number is part of the type, so each N gives its own factory function and needs no state. Use
// N above 0, since 0 stands for no object.
template <int N>
struct MadeBy : Made {
    int Which() const override { return N; }
};

template <int N>
PluginRecord MakeRecord(int32_t type, const char* name, uint32_t id)
{
    return PluginRecord(type, name, id, &NewPlugin<Made, MadeBy<N>>);
}

// Creates and answers which record made the object, 0 for none.
int CreatedBy(const PluginRegistry& registry, int32_t type, const char* name, uint32_t id)
{
    // The caller owns what CreateAs returns; it is destroyed here once its number has been read.
    std::unique_ptr<Made> made(registry.CreateAs<Made>(type, name, id));
    return made ? made->Which() : 0;
}

class PluginRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: it fixes the zero-based indices, which puts mSparks at 4 for the
        // FindId test.
        for (PluginRecord* record : {&mDoor, &mLight, &mAnimTable, &mLightFlash, &mSparks})
            ASSERT_GT(mRegistry.Register(record), 0);
    }

    // Ids 1001 and 1003 are each used twice, but in different kinds, so lookups by id must also
    // compare the kind.
    PluginRecord mDoor = MakeRecord<1>(kPluginType_Entity, "door", 1001);
    PluginRecord mLight = MakeRecord<2>(kPluginType_Entity, "light*", 1003);
    PluginRecord mAnimTable = MakeRecord<3>(kPluginType_DataTable, "AnimDataTable", 1001);
    PluginRecord mLightFlash = MakeRecord<4>(kPluginType_Effect, "LightFlash", 1003);
    PluginRecord mSparks = MakeRecord<5>(kPluginType_Effect, "Sparks", 1005);
    PluginRegistry mRegistry;
};

struct CreateCase {
    int32_t type;
    const char* name;
    uint32_t id;
    int expected;   // which record makes the object, 0 none
};

TEST_F(PluginRegistryTest, CreatesByNameWithinItsKindAndByIdWhenNoName)
{
    // "LiGhT_spot" matches "light*" on its first five characters, case ignored, while "ligh" is
    // too short. "doorway" fails because "door" has no star and must match whole. A null name
    // switches the search to the id.
    const CreateCase cases[] = {
        {kPluginType_Entity, "door", 0, 1},
        {kPluginType_Entity, "DOOR", 0, 1},
        {kPluginType_DataTable, "door", 0, 0},
        {kPluginType_Entity, "light", 0, 2},
        {kPluginType_Entity, "LiGhT_spot", 0, 2},
        {kPluginType_Entity, "ligh", 0, 0},
        {kPluginType_Entity, "doorway", 0, 0},
        {kPluginType_Entity, nullptr, 1003, 2},
        {kPluginType_Effect, nullptr, 1003, 4},
        {kPluginType_DataTable, nullptr, 1001, 3},
        {kPluginType_Entity, nullptr, 1001, 1},
        {kPluginType_CharItem, nullptr, 1001, 0},
        {kPluginType_Entity, nullptr, 4242, 0},
        {kPluginType_Effect, "sparks", 9999, 5},   // a name is searched, the id then ignored
    };
    for (const CreateCase& c : cases)
        EXPECT_EQ(CreatedBy(mRegistry, c.type, c.name, c.id), c.expected)
            << "type " << c.type << " name " << (c.name ? c.name : "(null)") << " id " << c.id;
}

TEST_F(PluginRegistryTest, RefusesNamesAndIdsAlreadyTakenWithinTheKind)
{
    // Each of the first two records clashes in one way only: this one by name, differing in case,
    // and the next by id.
    PluginRecord doorAgain = MakeRecord<6>(kPluginType_Entity, "Door", 2222);
    PluginRecord idAgain = MakeRecord<7>(kPluginType_Entity, "gate", 1001);
    PluginRecord swallowed = MakeRecord<8>(kPluginType_Entity, "lightning", 3333);
    PluginRecord otherKind = MakeRecord<9>(kPluginType_CharItem, "door", 1001);
    EXPECT_EQ(mRegistry.Register(&doorAgain), 0);
    EXPECT_EQ(mRegistry.Register(&idAgain), 0);
    EXPECT_EQ(mRegistry.Register(&swallowed), 0);   // the earlier wildcard holds the name
    EXPECT_EQ(mRegistry.GetCount(), 5);
    // The three refusals used no slot, so the next accepted record is the sixth, and Register
    // answers the new count.
    EXPECT_EQ(mRegistry.Register(&otherKind), 6);
    EXPECT_EQ(CreatedBy(mRegistry, kPluginType_Entity, "door", 0), 1);
    EXPECT_EQ(CreatedBy(mRegistry, kPluginType_Entity, "lightning", 0), 2);
}

TEST(PluginRegistry, RegistrationOrderDecidesWhichRecordWinsAName)
{
    PluginRecord wildcard = MakeRecord<1>(kPluginType_Entity, "light*", 1003);
    PluginRecord exact = MakeRecord<2>(kPluginType_Entity, "lightning", 1004);

    PluginRegistry wildcardFirst;
    wildcardFirst.Register(&wildcard);
    EXPECT_EQ(wildcardFirst.Register(&exact), 0);
    EXPECT_EQ(CreatedBy(wildcardFirst, kPluginType_Entity, "lightning", 0), 1);

    PluginRegistry exactFirst;
    exactFirst.Register(&exact);
    // "light*" is accepted after "lightning" because the earlier record does not match the new
    // one's name. In the other order the wildcard matches "lightning" and the exact record is
    // refused.
    EXPECT_EQ(exactFirst.Register(&wildcard), 2);
    EXPECT_EQ(CreatedBy(exactFirst, kPluginType_Entity, "lightning", 0), 2);
    EXPECT_EQ(CreatedBy(exactFirst, kPluginType_Entity, "lights", 0), 1);
}

TEST_F(PluginRegistryTest, FindIdGivesTheIdAndIndexOrNothing)
{
    // Starting from 99 shows that both calls write the index: 4 on a hit, -1 on a miss.
    int index = 99;
    EXPECT_EQ(mRegistry.FindId(kPluginType_Effect, "Sparks", &index), 1005u);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(mRegistry.FindId(kPluginType_Effect, "Smoke", &index), 0u);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(mRegistry.FindId(kPluginType_Entity, "lightbulb"), 1003u);
}

TEST(PluginRegistry, HoldsAtMostTwoHundredRecords)
{
    // The records are built from c_str() pointers, so the strings sit in a fixed array where they
    // neither move nor die before the registry.
    static std::string names[PluginRegistry::kMaxPlugins + 1];
    std::vector<PluginRecord> records;
    records.reserve(PluginRegistry::kMaxPlugins + 1);
    for (int i = 0; i <= PluginRegistry::kMaxPlugins; ++i) {
        names[i] = "class" + std::to_string(i);
        // Ids start at 1 because FindId answers 0 for a miss.
        records.push_back(MakeRecord<1>(kPluginType_Entity, names[i].c_str(), static_cast<uint32_t>(i + 1)));
    }
    PluginRegistry registry;
    for (int i = 0; i < PluginRegistry::kMaxPlugins; ++i)
        ASSERT_EQ(registry.Register(&records[static_cast<size_t>(i)]), i + 1);
    EXPECT_EQ(registry.Register(&records.back()), 0);
    EXPECT_EQ(registry.GetCount(), PluginRegistry::kMaxPlugins);
    // "class200" is the refused 201st record; "class199" filled the last slot.
    EXPECT_EQ(CreatedBy(registry, kPluginType_Entity, "class200", 0), 0);
    EXPECT_EQ(CreatedBy(registry, kPluginType_Entity, "class199", 0), 1);
    EXPECT_EQ(registry.GetAt(PluginRegistry::kMaxPlugins), nullptr);
}

TEST(PluginRegistry, KindsHaveTheirTexts)
{
    EXPECT_STREQ(PluginRegistry::TypeName(kPluginType_Entity), "entity");
    EXPECT_STREQ(PluginRegistry::TypeName(kPluginType_DataTable), "data table");
    EXPECT_STREQ(PluginRegistry::TypeName(kPluginType_Effect), "effect");
    EXPECT_STREQ(PluginRegistry::TypeName(kPluginType_CharItem), "charitem");
    EXPECT_STREQ(PluginRegistry::TypeName(7), "unknown");
}

TEST(PluginRegistry, RecordsKnowTheirWildcardPrefix)
{
    // The factory may be null here because these records are only matched and never asked to
    // create.
    constexpr PluginRecord plain(kPluginType_Entity, "door", 1001, nullptr);
    constexpr PluginRecord wildcard(kPluginType_Entity, "light*", 1003, nullptr);
    // The prefix length counts the characters before the star, 5 for "light*", and 0 marks a plain
    // name.
    static_assert(plain.mPrefixLength == 0 && wildcard.mPrefixLength == 5);
    EXPECT_TRUE(wildcard.MatchName(kPluginType_Entity, "LIGHT"));
    EXPECT_FALSE(wildcard.MatchName(kPluginType_Effect, "light"));
    EXPECT_FALSE(plain.MatchName(kPluginType_Entity, nullptr));
}

TEST(PluginRegistry, RegisterAllClassesFillsTheGlobalTableOnce)
{
    RegisterAllClasses();
    // The count is taken after the first call instead of being written as a number, so adding a
    // class does not break this test.
    const int count = PluginRegistry::Global().GetCount();
    EXPECT_EQ(PluginRegistry::Global().FindId(kPluginType_DataTable, "StringDataTable"), 1202u);
    RegisterAllClasses();
    EXPECT_EQ(PluginRegistry::Global().GetCount(), count);
}

} // namespace
