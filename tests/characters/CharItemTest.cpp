/*
 * Checks the item classes that RegisterCharItemClasses adds to a PluginRegistry: their order, ids,
 * names and gun bases, and the state of a newly created item. One table of expected classes drives
 * both the tests that fill a local registry and the last test, which reads the global registry
 * after RegisterAllClasses. A local registry starts empty, so its indexes can be compared with the
 * table row by row, while the global one is searched by name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "characters/CharItem.h"
#include "characters/GunClasses.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"

namespace {

struct ItemClassCase {
    const char* name;
    uint32_t id;
    // Stands for two checks that must agree: what IsGun answers, and whether the created object
    // really derives from GunItem.
    bool gun;
};

// The registration order of the item classes and their type ids.
constexpr ItemClassCase kItemClasses[] = {
    {"Semtex", 1030, false},    {"Toolkit", 1031, false},  {"M4", 1010, true},
    {"MP5", 1011, true},        {"MP5S", 1020, true},      {"1911", 1012, true},
    {"Benelli", 1013, true},    {"AK47", 1014, true},      {"1187", 1024, true},
    {"UZI", 1021, true},        {"Scorpion", 1022, true},  {"AUG", 1023, true},
    {"AR15", 1015, true},       {"CZ75", 1016, true},      {"Makarov", 1025, true},
    {"WIN70", 1026, true},      {"Glock_Hip", 1018, true}, {"Glock_Shld", 1017, true},
    {"Glock_Ankle", 1019, true}, {"None", 1040, false},   {"Flashbang", 1120, false},
    {"CSGas", 1122, false},     {"Chemlite", 1121, false}, {"OptiWand", 3000, false},
    {"handcuffs", 4000, false},
};

std::string Lower(const char* text)
{
    std::string s = text;
    // std::tolower is undefined for negative values other than EOF, so a char is made unsigned
    // before the call and narrowed again after it.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(CharItemClasses, RegisterInTheirOrderWithTheirIdsAndAnswerTheirNames)
{
    PluginRegistry registry;
    RegisterCharItemClasses(registry);
    // This has to be an assertion that stops the test, because the loop below uses registry
    // indexes on kItemClasses and a larger count would read past its end.
    ASSERT_EQ(registry.GetCount(), int(std::size(kItemClasses)));
    for (int i = 0; i < registry.GetCount(); ++i) {
        const ItemClassCase& c = kItemClasses[i];
        SCOPED_TRACE(c.name);
        const PluginRecord* record = registry.GetAt(i);
        EXPECT_EQ(record->mType, kPluginType_CharItem);
        EXPECT_STREQ(record->mClassName, c.name);
        EXPECT_EQ(record->mClassId, c.id);
        // Whole names without regard to case; the same object by id.
        std::unique_ptr<CharItem> byName(registry.CreateAs<CharItem>(kPluginType_CharItem, Lower(c.name).c_str(), 0));
        ASSERT_NE(byName, nullptr);
        EXPECT_STREQ(byName->GetName(), c.name);
        EXPECT_EQ(byName->IsGun(), c.gun ? 1 : 0);
        EXPECT_EQ(dynamic_cast<GunItem*>(byName.get()) != nullptr, c.gun);
        // With a null name the lookup rests on the id alone.
        std::unique_ptr<CharItem> byId(registry.CreateAs<CharItem>(kPluginType_CharItem, nullptr, c.id));
        ASSERT_NE(byId, nullptr);
        EXPECT_STREQ(byId->GetName(), c.name);
        // One extra letter shows that a name is not matched by its beginning: "M4x" must not find
        // M4.
        const std::string longer = std::string(c.name) + "x";
        EXPECT_EQ(registry.Create(kPluginType_CharItem, longer.c_str(), 0), nullptr);
    }
    // A second registration is refused record by record.
    RegisterCharItemClasses(registry);
    EXPECT_EQ(registry.GetCount(), int(std::size(kItemClasses)));
}

TEST(CharItemClasses, GunsSitOnTheirBases)
{
    const struct {
        const char* name;
        // The handgun base comes on top of the feeding base: 1911 is a MagazineGun and a Handgun
        // at once, while no row here is both magazine and shell.
        bool magazine, shell, handgun;
    } cases[] = {
        {"M4", true, false, false},      {"1911", true, false, true},     {"Benelli", false, true, false},
        {"1187", false, true, false},    {"WIN70", false, true, false},   {"CZ75", true, false, true},
        {"Glock_Ankle", true, false, true}, {"Scorpion", true, false, false},
    };
    PluginRegistry registry;
    RegisterCharItemClasses(registry);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CharItem> item(registry.CreateAs<CharItem>(kPluginType_CharItem, c.name, 0));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(dynamic_cast<MagazineGun*>(item.get()) != nullptr, c.magazine);
        EXPECT_EQ(dynamic_cast<ShellGun*>(item.get()) != nullptr, c.shell);
        EXPECT_EQ(dynamic_cast<Handgun*>(item.get()) != nullptr, c.handgun);
    }
}

TEST(CharItem, StartsEmptyUnlinkedAndDroppedAndSetCountCarriesIt)
{
    PluginRegistry registry;
    RegisterCharItemClasses(registry);
    // A throwable keeps the base's count, status and pick-up (a gun counts its rounds instead).
    std::unique_ptr<CharItem> item(registry.CreateAs<CharItem>(kPluginType_CharItem, "Chemlite", 0));
    EXPECT_EQ(item->GetCount(), 0);
    EXPECT_EQ(item->IsLinked(), 0);
    EXPECT_EQ(item->IsDropped(), 1);
    // A magic of 0 marks a handle that refers to nothing.
    EXPECT_EQ(item->mUseTarget.Get().mMagic, 0u);
    EXPECT_EQ(item->GetDataRow(), nullptr);
    EXPECT_EQ(item->GetOwner(), nullptr);
    // 0 leaves a dropped item dropped; any other count makes it carried again.
    item->SetCount(0);
    EXPECT_EQ(item->IsDropped(), 1);
    item->SetCount(5);
    EXPECT_EQ(item->IsDropped(), 0);
    EXPECT_EQ(item->GetCount(), 5);
    item->Drop();
    EXPECT_EQ(item->IsDropped(), 1);
    // A negative count is stored as given, not clamped, and being non-zero it also ends the
    // dropped state; the status text below still shows -3.
    item->SetCount(-3);
    EXPECT_EQ(item->IsDropped(), 0);
    item->Drop();
    item->OnPickUp(nullptr);
    EXPECT_EQ(item->IsDropped(), 0);
    char text[16];
    item->GetStatus(text, sizeof text);
    EXPECT_STREQ(text, "count=-3");
    // The size includes the terminator, so 5 bytes leave room for the four letters "coun" and the
    // closing zero.
    item->GetStatus(text, 5);
    EXPECT_STREQ(text, "coun");
    item->GetStatusNote(text, sizeof text);
    EXPECT_STREQ(text, "");
    // Without a row every animation is empty.
    EXPECT_STREQ(item->GetAnimName(0), "");
    EXPECT_STREQ(item->GetUseAnim(2), "");
    EXPECT_STREQ(item->GetTakeOutAnim(), "");
}

}  // namespace

namespace {

TEST(CharItemClasses, TheProgramTableHoldsEveryItemClass)
{
    RegisterAllClasses();
    const PluginRegistry& registry = PluginRegistry::Global();
    for (const ItemClassCase& c : kItemClasses)
        EXPECT_EQ(registry.FindId(kPluginType_CharItem, c.name), c.id) << c.name;
    // A table filled exactly to kMaxPlugins is still within bounds, hence less than or equal.
    EXPECT_LE(registry.GetCount(), PluginRegistry::kMaxPlugins);
}

}  // namespace
