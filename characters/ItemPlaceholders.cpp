// Stand-ins for the tool, throwable, optiwand, handcuffs and empty-hands classes until their own
// files exist: each has its place in the item class tree, its name and type id, its use-target
// test, and starts no use. A class defined in its own file takes its block out of here (the
// linker refuses both).
#include "characters/CharItem.h"

class ItemTrigger : public CharItem {
public:
    int Use(int, const EntityHandleProperty*) override { return 0; }
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override
    {
        return FindTargetedUseTarget(heading, pitch, genericAnswer, flags, 0);
    }
};

class Semtex : public ItemTrigger {
public:
    CHAR_ITEM_CLASS(Semtex)
};
CHAR_ITEM_RECORD(Semtex, "Semtex", 1030);

class Toolkit : public ItemTrigger {
public:
    CHAR_ITEM_CLASS(Toolkit)
};
CHAR_ITEM_RECORD(Toolkit, "Toolkit", 1031);

class None : public CharItem {
public:
    CHAR_ITEM_CLASS(None)
    void Init() override { mDropped = 0; }
    int IsLinked() override { return 1; }
    int Use(int, const EntityHandleProperty*) override { return 0; }
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override
    {
        return FindEmptyHandsUseTarget(heading, pitch, genericAnswer, flags);
    }
};
CHAR_ITEM_RECORD(None, "None", 1040);

class ThrowItem : public CharItem {
public:
    int Use(int, const EntityHandleProperty*) override { return 0; }
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override
    {
        return FindTargetedUseTarget(heading, pitch, genericAnswer, flags, 0);
    }
};

class Flashbang : public ThrowItem {
public:
    CHAR_ITEM_CLASS(Flashbang)
};
CHAR_ITEM_RECORD(Flashbang, "Flashbang", 1120);

class CSGas : public ThrowItem {
public:
    CHAR_ITEM_CLASS(CSGas)
};
CHAR_ITEM_RECORD(CSGas, "CSGas", 1122);

class Chemlite : public ThrowItem {
public:
    CHAR_ITEM_CLASS(Chemlite)
};
CHAR_ITEM_RECORD(Chemlite, "Chemlite", 1121);

class OptiWand : public CharItem {
public:
    CHAR_ITEM_CLASS(OptiWand)
    int Use(int, const EntityHandleProperty*) override { return 0; }
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override
    {
        return FindAimedUseTarget(heading, pitch, genericAnswer, flags);
    }
};
CHAR_ITEM_RECORD(OptiWand, "OptiWand", 3000);

class handcuffs : public CharItem {
public:
    CHAR_ITEM_CLASS(handcuffs)
    int Use(int, const EntityHandleProperty*) override { return 0; }
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override
    {
        return FindTargetedUseTarget(heading, pitch, genericAnswer, flags, kRestraintTraceMask);
    }
};
CHAR_ITEM_RECORD(handcuffs, "handcuffs", 4000);
