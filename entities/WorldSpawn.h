#pragma once

#include "game/EntityServices.h"
#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/StringPairProperty.h"

class Career;
class Char;
class char_start;
class trv_start;

// The "key=value" texts a character is created with, in order (at most kMaxTexts).
class CreationParams {
public:
    static constexpr int kMaxTexts = 26;

    // Appends one formatted text (cut at kMaxEntityParamChars); nothing once the list is full.
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* const* Get() const { return mPointers; }
    int Count() const { return mCount; }
    const char* At(int i) const { return i >= 0 && i < mCount ? mPointers[i] : ""; }

private:
    char mText[kMaxTexts][kMaxEntityParamChars + 1];
    const char* mPointers[kMaxTexts] = {};
    int mCount = 0;
};

// The level's settings entity: its default music texts ("music" and "dynamicmusic", read by the
// cells at their spawn), the texture flow rate, and the mission's characters, which it creates
// from the start points and the career once, at the server's start.
class worldspawn : public GameEntity {
public:
    // Officer slots: 0 to 7 the element (the player slots), 8 and 9 red, 10 and 11 blue; the
    // others are numbered from kFirstCharacterNumber up.
    static constexpr int kElementSlots = 8;
    static constexpr int kOfficerSlots = 12;
    static constexpr int kFirstCharacterNumber = 12;
    // The career's role of the element's officers; the red and blue ones are n + 61 (69 to 72).
    static constexpr int kElementRole = 68;
    static constexpr int kTeamRoleOffset = 61;
    // A group of character start points of one name holds fewer than this.
    static constexpr int kMaxCharacterStarts = 1000;
    // Below this health a character starts downed and collides with nothing.
    static constexpr int kCollidingHealth = 15;
    // An item count that never runs out.
    static constexpr int kUnlimitedCount = 9999;

    ENTITY_CLASS(worldspawn, GameEntity);
    worldspawn();

    // Reads "music", "dynamicmusic" and "flowrate" (1.0 when absent); sets the flow rate.
    void Spawn(int a, int b, ParamList& params) override;
    // Client copy: sets the flow rate from the replicated member.
    void CreateSceneObjects() override;

    // The server's start, once, on the first unnamed worldspawn: the officers from the career and
    // the trv_start points, one character for every group of char_start points, then every start
    // point and this entity removed. Fatal: a group of kMaxCharacterStarts start points. Bodies of
    // the creation: characters/MissionStart.cpp.
    void CreateCharacters(Career& career);
    // Officer n (0 to 11) as the career's officer number (68 to 72) at its start point for the
    // career's entry port; nothing (traced) when no start point has the number. Answers the
    // officer or null.
    Char* CreateOfficer(Career& career, int officerNumber, int n);
    // The character of one start point, numbered `next`, which grows by one when it is created;
    // null (traced) when its skin names no character kind.
    Char* CreateCharacter(char_start& start, int& next);

    // The 26 texts of officer n of the career's officer number at the start point, and the 24 of
    // the character of a start point with its number: attributes from the roster or the
    // characters table with the difficulty's modifiers, clamped to 0..10.
    static void OfficerParams(Career& career, int officerNumber, int n, const trv_start& start, CreationParams& out);
    static void CharacterParams(const char_start& start, int number, CreationParams& out);

    StringPairProperty mMusic;
    StringPairProperty mDynamicMusic;
    FloatProperty mTextureFlowRate;

private:
    // The start point of slot n for the entry port (else the slot's first one, traced); for slot 0
    // without any, one made where a placed officer of number 0 stood. Null when there is none.
    trv_start* FindOfficerStart(int n, int entryPort);
    trv_start* StartFromPlacedOfficer(int entryPort);
};

// The worldspawn of an entity of that class; null for any other entity.
worldspawn* AsWorldSpawn(GameEntity* entity);
