#pragma once

#include <cstdint>

#include "characters/CharBody.h"
#include "characters/CharInv.h"
#include "characters/CharMoveGoal.h"
#include "engine/Resource.h"
#include "engine/Vector3.h"
#include "entities/Actor.h"
#include "objects/EntityHandleProperty.h"
#include "objects/NotifyProperty.h"
#include "objects/ScalarProperty.h"
#include "objects/SpriteProperty.h"
#include "objects/StringPairProperty.h"
#include "objects/VectorProperty.h"

class AmmoDataTable;
class CharHandlerTable;
struct SkinEntry;

// Every person of a mission: the player's officer, the element's officers, suspects, hostages
// and civilians. A character is made only as one of the twelve kinds below, which differ by
// their data files ("<kind>_data.dat"), not by code; the bare class "Char" has neither defaults
// nor published members of its own kind.
class Char : public actor {
public:
    static constexpr uint32_t kClassId = 5000;
    static constexpr const char* kOfficerClassName = "TRV";
    // A flash-bang or gas level never goes above this.
    static constexpr float kMaxStunLevel = 10.0f;

    // The action word mActions.
    enum : uint32_t {
        kAction_Forward = 1u << 0,
        kAction_Backward = 1u << 1,
        kAction_Left = 1u << 2,
        kAction_Right = 1u << 3,
        kAction_Fast = 1u << 4,         // the HUD's "dynamic mode"
        kAction_DoubleSpeed = 1u << 5,  // the HUD's "right button held"
        kAction_Stand = 1u << 16,
        kAction_Crouch = 1u << 17,
        kAction_Stop = 1u << 18,
        kAction_Aim = 1u << 19,
        kAction_ItemUse = 1u << 21,
        kAction_GenericUse = 1u << 22,
        kAction_ItemReload = 1u << 23,
        kAction_LeanLeft = 1u << 24,
        kAction_LeanRight = 1u << 25,
        kAction_NoLean = 1u << 26,
        kAction_ItemTrans = 1u << 27,
        kAction_Flashlight = 1u << 29,
        // Bits 0 to 5: a movement request.
        kAction_MoveMask = 0x3Fu,
    };

    // The body turns when the aim of the still, client-controlled character leaves these
    // (+-70 degrees); aim pitches stay within +-89 degrees; a lean rolls the view by 5 degrees.
    static constexpr float kTurnLimit = 1.2217305f;
    static constexpr float kAimPitchLimit = 1.5533431f;
    static constexpr float kLeanAngle = 0.08726646f;

    // Seconds a non-officer waits after it starts to aim, or after gas or a flash-bang stopped
    // it, before it may fire. Every construction of a kind sets it from the difficulty's
    // configuration key; 0 before the first.
    static float SuspectFireDelay;
    static constexpr float kSuspectFireDelay_Easy = 2.0f;
    static constexpr float kSuspectFireDelay_Med = 1.0f;
    static constexpr float kSuspectFireDelay_Hard = 0.5f;

    ENTITY_CLASS(Char, actor);
    // The bare plugin "Char": members and sub-objects at zero, an empty kind name, no defaults.
    Char();
    // A character of the kind (its class name), with the defaults set through the members.
    explicit Char(const char* kindName);
    // Deletes the state machine when one was built; the sub-objects go in reverse order.
    ~Char() override;

    // Reads the map keys and builds the state machine from the kind's data file. Body:
    // characters/CharSpawn.cpp.
    void Spawn(int solidId, int lightId, ParamList& params) override;
    void Update(float dt) override;
    int HandleMessage(int msg, void* data, int size) override;
    // The command table's words, else a first word that names an event of the state machine
    // (posted without a parameter; its result answers), else the base commands.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    void CreateSceneObjects() override;
    void UpdateSceneObjects(float dt) override;
    int GetRenderObjects(RenderObject** out, int capacity) override;
    void SetPosition(const Vector3& position) override;
    void OnShot(TraceResult* hit, BulletRay* bullet) override;
    // mCharBoundRadius against a character (class id 5000 along its chain), else the actor's.
    float GetRadiusFor(actor* other) override;
    // The larger of the two radii.
    float GetCollisionReach() override;
    void GetBoundBox(BBox* box) override;
    // Links the held models to the body's grips.
    void UpdateSkins() override;
    void TraceRay(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result,
                  uint32_t purpose) override;
    int TraceBoundingSphere(const Vector3& start, const Vector3& end, uint32_t mask, uint32_t purpose,
                            float* entry, float* exit) override;

    // --- Events and queries: what the AI, the move goal, the items and the HUD call directly.
    // Bodies: characters/CharEvents.cpp. Server's copy unless said. A poster given a notice
    // stores it in mCmdNotify (none clears it), posts its event and answers -1 at once when no
    // row takes the event; when one does, whatever finishes the action answers. Each answers 1
    // when a row took its event, else 0.
    int PostComply(NotifyProperty* notice);
    int PostUncomply(NotifyProperty* notice);
    int PostSecure(NotifyProperty* notice);
    int PostFlashbanged(NotifyProperty* notice);
    int PostGassed(NotifyProperty* notice);
    int PostUnhide(NotifyProperty* notice);
    // Leaves mCmdNotify alone and answers the notice with 0 after the dispatch in every case.
    int PostItemDrop(NotifyProperty* notice);
    // mNextItem := the item of that class name (FindItem's rules); 255 when no row takes it.
    int PostItemTrans(const char* itemName, NotifyProperty* notice);
    // The use's strength, its target (null none) and the aim line (from, to; either may be
    // null) for the handler; the aim line is empty again when the call returns.
    int PostItemUse(int strength, const EntityHandleProperty* target, NotifyProperty* notice,
                    const Vector3* from = nullptr, const Vector3* to = nullptr);
    int PostGenericUse(int strength, const EntityHandleProperty* target, NotifyProperty* notice);
    // "itemreload" whatever the item.
    int PostItemReloadArg(NotifyProperty* notice);
    // Only when the item concerned (GetSelectedItemIndex) is a gun, which is first set to load
    // the other kind of ammunition; otherwise nothing at all happens and the notice waits.
    int PostItemReload(NotifyProperty* notice);
    // Stops the body's current line when a row takes "dialog".
    int PostDialog();
    // The character says a dialogue line itself: mPlayersVisible from the player slots, then
    // "dialog", and when a row takes it the body plays the line with the notice. The notice is
    // not stored; null (the triggers' flag 0) means none.
    int PostDialogFromTrigger(int line, int dialogIndex, int lineIndex, NotifyProperty* notice);
    // The command "evacuate": the notice answered with 0 at once, the evacuation line and
    // invisibility when visible, the move goal cleared.
    void SendEvacDone(NotifyProperty* notice);
    // Leaves the mission (what the AI's fleeing suspect calls at an escape node): the notice
    // answered with 0 at once, hidden, no collisions, game event "Escaped", move goal cleared.
    void Escape(NotifyProperty* notice);

    // Turns mActions into events: "move" for any of bits 0 to 5, then each single bit's event
    // in the action table's order; the word ends at 0.
    void PostMove();
    // Radians. The pitch clamped to +-89 degrees, the heading wrapped (WrapAngle), both stored,
    // then "aim" posted without a notice. A heading or pitch that is not finite drops the call.
    void SetAimAngles(float heading, float pitch);
    // Aims from the eye (the lean and mEyeHeight) at the point, as SetAimAngles stores and posts;
    // a point that is not finite drops the call.
    void AimAtPoint(const Vector3& point);

    // The eye point in the world from the server's view offset (sideways, vertical, lean roll)
    // turned by the roll and the aim heading; the aim point the same with mClientViewOffset.
    Vector3 GetEyePosition() const;
    Vector3 GetAimPosition() const;
    // mAimHeading and mAimPitch; either pointer may be null.
    void GetAimAngles(float* heading, float* pitch) const;
    // Client's copy (the HUD). mAimCmd := the angles in degrees as "%.2f %.2f", sent again even
    // when unchanged; then the flashlight follows.
    void SetAimCmd(float heading, float pitch);
    // mActions := word, sent again even when unchanged.
    void SetActions(uint32_t word);
    void SetUseStrength(int value);
    void SetNextItem(int index);
    // The inventory's next item while it puts an item away, else its current item.
    int GetSelectedItemIndex() const;
    // Null for none.
    CharItem* GetInventoryItem(int index) const;
    // 255 for none.
    int GetNextItemIndex() const;
    // 0 to 100.
    int GetUseProgress();
    // The held item's use test toward the angles (the inventory's FindUseTarget).
    int FindUseTarget(float heading, float pitch, int* inReach, int* exit);
    int GetItemCount(int index) const;
    // An order to the AI: mAICmd := order + 1, the target and door handles (null none), the
    // point, mAICmdTeam := team x 16 + option in one byte; mAICmd is sent again even when
    // unchanged. (The team nibble is the AI's red selection, the option its blue one.)
    void SetAICommand(int order, const EntityHandleProperty* entity, const EntityHandleProperty* door,
                      const Vector3& point, int team, int option);
    // Below level 3: one level up, mComplianceTime := game time + 0.3; else nothing.
    void RaiseCompliance();
    // A waiting tutorial text is copied into the buffer (at most size characters with its end)
    // and taken; with none the buffer is not touched. 1 when a text was taken.
    int PopTutorialMsg(char* buffer, int size);
    // The low 24 bits of the colour word of every skin instance and of the shadow: the views
    // (one bit each) that draw the character.
    void SetSkinsParam(uint32_t mask);

    // --- The server's frame, aim and fire rules. Bodies: characters/CharUpdate.cpp.
    // Update, SetPosition and OnShot above are built there too: a move below 0.001 on every
    // axis is none, a real one makes the crouch check due; a shot passes the character's guards
    // before the ray's ApplyShot does the damage, then the game events of the hit are sent.
    // Bits of mAutoCrouchFlags: the check is due (set by every real move), and the crouch was
    // the check's own (only such a crouch is undone by it).
    enum : uint8_t { kAutoCrouch_Due = 1, kAutoCrouch_Auto = 2 };
    // Seconds between checks standing and crouched; a free height of at most this needs a crouch.
    static constexpr float kCrouchCheckStanding = 0.2f;
    static constexpr float kCrouchCheckCrouched = 1.0f;
    static constexpr float kCrouchFreeHeight = 70.0f;
    // A dead body keeps updating this long after mDeadTime; a suspect stays a threat this long
    // after it last aimed a linked gun; a gas or flash-bang level above kStunFireLimit stops fire.
    static constexpr float kDeadUpdateSeconds = 20.0f;
    static constexpr float kThreatSeconds = 6.0f;
    static constexpr float kStunFireLimit = 2.0f;
    // The client-controlled character: reads mAimCmd ("%f %f" degrees, heading then pitch; a
    // request that is not two finite numbers is dropped, and the text is emptied in every case),
    // turns the body toward the aim while moving or once the aim leaves +-70 degrees of it, and
    // posts the action word.
    void UpdateAim();
    // Mode 0 stops aiming, 1 aims ("aim" posted on a change); starting to aim sets when the
    // character may fire: a suspect SuspectFireDelay x factor later, anybody else at once.
    void SetAimState(int mode, float factor);
    // 1 when the character may fire now (asked by the guns before each shot), else 0; gas or a
    // flash-bang moves a non-officer's next chance to SuspectFireDelay from now.
    int CanShoot();
    // Due after a move: crouches (and marks the crouch as automatic) where the character does not
    // fit upright, and stands an automatic crouch up again where it fits.
    void UpdateAutoCrouch();
    // True when the character standing at the point would not fit upright: the cell must be
    // crouched in, or the free height there (within 100 units up and down) is at most 70 and
    // still holds the character crouched.
    bool NeedsCrouchAt(const Vector3& point);

    // --- Showing the character: scene objects, render objects, box, grips, traces. Bodies:
    // characters/CharRender.cpp. The client copy's view offset follows the server's at these
    // speeds (units a second sideways and up, radians a second of lean roll); complying decays a
    // level at a time this far apart; the box's top drops to this share of its height when
    // crouched, or once complying or secured for this long.
    static constexpr float kViewOffsetSpeed = 80.0f;
    static constexpr float kViewRollSpeed = 0.43633232f;
    static constexpr float kComplianceDecayStep = 0.3f;
    static constexpr float kShortBoxTop = 0.75f;
    static constexpr float kComplianceBoxDelay = 3.0f;
    // The vest label holds at most this many characters of the name.
    static constexpr int kMaxLabelChars = 79;
    // Traces of kinds 1, 3 and 4 (shots, the toolkit's and the fourth) hit a visible character
    // even while it collides with no other character; no trace hits an invisible one.
    bool AnswersTrace(uint32_t kind) const;
    // Client: the name in upper case on a new copy of the "NAME" part's texture (nothing without
    // the part); the starting blood stain on the skin at the spine; mClientViewOffset one frame
    // nearer mViewOffset.
    void MakeVestLabel();
    void PlaceStartStain();
    void FollowViewOffset(float dt);
    // Puts the plate's own texture back on the part and deletes the label made for it.
    void ReleaseVestLabel();
    // The label texture this copy made (0 none) and the part's texture it replaced.
    ResourceHandle mVestLabel = 0;
    ResourceHandle mVestPlate = 0;
    // The font of the vest label for an element officer number (8, 9 red; 10, 11 blue; else white).
    static const char* VestFontFor(int charId);

    // Commands, messages and hiding. Bodies: characters/CharCommands.cpp.
    // mCharType.
    enum : uint8_t {
        kCharType_Officer = 1,
        kCharType_Civilian = 2,
        kCharType_Suspect = 3,
        kCharType_Hostage = 4,
    };
    // Hiding records are named from the kind and the place; a longer name names none.
    static constexpr int kMaxHideAnimName = 96;
    // The command "evacuate": the notice is answered with 0 at once; a visible character says its
    // kind's evacuation line and becomes invisible; the move goal is dropped.
    void Evacuate(NotifyProperty* notice);
    // mPlayersVisible := bit i for each player slot 0 to 6 whose character and this one know of
    // each other.
    void UpdatePlayersVisible();
    // Starts hiding at the place: its "<kind>_hide_<place>" and "<kind>_unhide_<place>" records
    // must both exist. The notice (null for none) is stored; a refusal answers it with -1.
    void Hide(const char* location, NotifyProperty* notice);
    // Answers the notice with the result (nothing for null or for one without a target); when it
    // is mCmdNotify, that is cleared, so a notice is answered once.
    void AnswerNotice(NotifyProperty* notice, int result);
    // Stores the notice in mCmdNotify (null clears it; mCmdNotify itself stays), posts the named
    // event and, when no row takes it, answers mCmdNotify with -1. Answers 1 when a row took it.
    int PostNoticeEvent(const char* eventName, NotifyProperty* notice);
    // Posts the named event without a parameter, mCmdNotify untouched; 1 when a row took it.
    int PostEventNamed(const char* eventName);
    // Jumps to the named state without running a handler (previous state := current state, the
    // posture from the new name); an unknown name traces "'%s' is not a valid state". 1 on a jump.
    int SetStateNamed(const char* stateName);
    // The format ("%s_hide_%s" and the like) filled with the class name and the place; false when
    // the name does not fit.
    bool FormatHideAnim(char (&out)[kMaxHideAnimName], const char* format, const char* place);
    // Plays the hiding record of the format at mHideLocation on the body, without a notice.
    void PlayHideAnim(const char* format);

    // --- Posture and animation. Bodies: characters/CharHandlers.cpp.
    // Below this health a character moves wounded, and only the officers still run.
    static constexpr int kWoundedHealth = 41;
    // Plays the name on the body when it is not empty: the body's answer (1 queued), else 0.
    int PlayAnim(const char* name);
    // 1 while leaning right, 2 while leaning left (the reverse of the body's sides), else 0.
    int GetLeanSide() const;
    // The body drops what it holds and falls to its free side, then no longer collides.
    void Collapse(const char* anim);
    // How a falling body lies for d, the free side's heading less the body's (-pi..pi): the
    // letter of its record, the turn from the old heading, pitch, bank and mDownedDir.
    struct FallPose {
        char letter;
        float turn;
        float pitch;
        float bank;
        uint8_t dir;
    };
    static FallPose ChooseFall(float d, float groundPitch);
    // A crouch or stand-up that did not start puts the state machine's previous state back.
    void RestorePreviousState();
    // Nothing above the position (and, for the client-controlled character, around it) keeps
    // the character crouched.
    bool HasRoomToStand();

    // The state machine's handlers, in its registration order; each takes its row's parameter
    // text ("" when none). Bodies: characters/CharHandlers.cpp.
    void HandleDoNothing(const char* param);
    void HandlePlay(const char* param);
    void HandlePlayRandom(const char* param);
    void HandleLowerDone(const char* param);
    void HandleUpperDone(const char* param);
    void HandleDebug(const char* param);
    void HandleItemTrans(const char* param);
    void HandleItemUse(const char* param);
    void HandleItemOnTime(const char* param);
    void HandleItemDone(const char* param);
    void HandleItemCanceled(const char* param);
    void HandleItemTrigger(const char* param);
    void HandleItemTakeOutDone(const char* param);
    void HandleItemTakeOutCanceled(const char* param);
    void HandleItemPutAwayDone(const char* param);
    void HandleItemPutAwayCanceled(const char* param);
    void HandleItemLink(const char* param);
    void HandleItemUnlink(const char* param);
    void HandleItemReload(const char* param);
    void HandleItemReloadDone(const char* param);
    void HandleItemReloadCanceled(const char* param);
    void HandleItemReloadLink(const char* param);
    void HandleItemReloadUnlink(const char* param);
    void HandleItemDrop(const char* param);
    void HandleSpawnInventoryEvidence(const char* param);
    void HandleItemDropMag(const char* param);
    void HandleGenericUse(const char* param);
    void HandleGenericOnTime(const char* param);
    void HandleGenericDone(const char* param);
    void HandleGenericCanceled(const char* param);
    void HandleGenericTrigger(const char* param);
    void HandleStandToCrouch(const char* param);
    void HandleCrouchToStand(const char* param);
    void HandleExplicitCrouch(const char* param);
    void HandleTurn(const char* param);
    void HandleDowned(const char* param);
    void HandleKilled(const char* param);
    void HandleFlashlight(const char* param);
    void HandleAim(const char* param);
    void HandleLLean(const char* param);
    void HandleRLean(const char* param);
    void HandleNoLean(const char* param);
    void HandlePlayMove(const char* param);
    void HandlePlayBase(const char* param);
    void HandlePlayDialog(const char* param);
    void HandlePlayHide(const char* param);
    void HandlePlayUnhide(const char* param);
    void HandlePlayHideDie(const char* param);
    void HandleUnhideDone(const char* param);

    // Members in declaration order; the class publishes them in another order (Char.cpp).
    VectorProperty mStartPos;
    CharBody mBody;
    CharMoveGoal mMoveGoal;
    FloatProperty mAimHeading;
    FloatProperty mAimPitch;
    StringPairProperty mAimCmd;
    FloatProperty mCharHeading;
    FloatProperty mCharPitch;
    FloatProperty mCharBank;
    FloatProperty mPitch;
    FloatProperty mBank;
    FloatProperty mCrouchOffset;
    IntProperty mActions;
    ByteProperty mUseStrength;
    EntityHandleProperty mUseTarget;
    ByteProperty mPrimaryItem;
    ByteProperty mSecondaryItem;
    ByteProperty mNextItem;
    NotifyProperty mCmdNotify;
    CharInv mInventory;
    FloatProperty mTurnToHeading;
    FloatProperty mEyeHeight;
    VectorProperty mViewOffset;
    VectorProperty mClientViewOffset;
    ByteProperty mIsClientControlled;
    ByteProperty mHealth;
    ByteProperty mSkill;
    ByteProperty mRace;
    ByteProperty mMaxSkill;
    ByteProperty mCharID;
    ByteProperty mCharType;
    StringPairProperty mCharName;
    FloatProperty mCharBoundRadius;
    FloatProperty mDeadTime;
    ByteProperty mAICmd;
    EntityHandleProperty mAICmdEntity;
    EntityHandleProperty mAICmdDoor;
    VectorProperty mAICmdPoint;
    ByteProperty mAICmdTeam;
    SpriteProperty mShadow;
    // The kind's ammunition table and the main skin's entry, fetched at spawn; not owned.
    AmmoDataTable* mAmmoTable = nullptr;
    SkinEntry* mSkinEntry = nullptr;
    ShortProperty mDialogIndex;
    FloatProperty mFlashbangLevel;
    FloatProperty mCSGasLevel;
    ByteProperty mImmuneToCSGas;
    ByteProperty mAIStress;
    ByteProperty mAIMarksmanship;
    ByteProperty mAIAggression;
    ByteProperty mAIExperience;
    ByteProperty mAIFriendly;
    ByteProperty mAILeadership;
    StringPairProperty mTutorialMsg;
    StringPairProperty mHideLocation;
    ByteProperty mAimType;
    FloatProperty mLastThreatTime;
    ByteProperty mState;
    ByteProperty mComplianceLevel;
    FloatProperty mComplianceTime;
    ByteProperty mStartMode;
    EntityHandleProperty mAttacker;
    ByteProperty mDownedDir;
    FloatProperty mDownedFidgetTime;
    FloatProperty mAutoCrouchCheckTime;
    FloatProperty mWoundedTime;
    ByteProperty mMarkedToEvac;
    ByteProperty mMarkedNeutralized;
    ByteProperty mMarkedDown;
    ShortProperty mPlayersVisible;
    FloatProperty mCanShootTime;
    ByteProperty mSecured;
    // The line (from, to) the next shot of the held gun follows, given with an AI use request
    // and cleared by the ItemUse handler; not owned.
    const Vector3* mAimLineFrom = nullptr;
    const Vector3* mAimLineTo = nullptr;
    ByteProperty mAutoCrouchFlags;
    // The client's copy of this character in the same process, looked up once by the server's
    // update; not owned.
    Char* mClientCopy = nullptr;
    // Owned; built at spawn, so a client copy never has one.
    CharHandlerTable* mStateMachine = nullptr;
};

// The twelve kinds. Each adds nothing to Char but its class record (parent "Char") and its name,
// which names its data files. A kind reads its item list once the character's members are
// numbered, so the items' members (as many as the kind has items) follow them on the wire.
#define TROV_CHAR_KIND(Kind)                       \
    class Kind : public Char {                     \
    public:                                        \
        ENTITY_CLASS(Kind, Char);                  \
        Kind() : Char(#Kind) { mInventory.ReadItems(); } \
    }
TROV_CHAR_KIND(TRV);
TROV_CHAR_KIND(BG1);
TROV_CHAR_KIND(BG2);
TROV_CHAR_KIND(BG3);
TROV_CHAR_KIND(MH1);
TROV_CHAR_KIND(MH2);
TROV_CHAR_KIND(BF1);
TROV_CHAR_KIND(KID);
TROV_CHAR_KIND(PRH);
TROV_CHAR_KIND(TAC);
TROV_CHAR_KIND(FH1);
TROV_CHAR_KIND(FH2);
#undef TROV_CHAR_KIND

// The name of a player slot or element officer number: "player0" to "player7", "red1", "red2",
// "blue1", "blue2"; any other number "id=%d" in one static buffer that the next call overwrites.
const char* GetPlayerColourName(int number);

// An angle in radians brought into [-2 pi, 2 pi] as adding or subtracting 2 pi until it lies there
// would, in bounded time whatever its size; a value that is not finite gives 0 (callers that must
// drop such a value test it first).
float WrapAngle(float angle);

// The character behind an entity of the character class chain (class id 5000); null otherwise.
inline Char* AsChar(GameEntity* entity)
{
    return entity && entity->IsKindOfId(Char::kClassId) ? static_cast<Char*>(static_cast<actor*>(entity)) : nullptr;
}
