// The program's entity classes as the worlds see them: every class registered, in class-id order,
// with the rows, published members and member numbering that the wire relies on.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "objects/ClassInfo.h"
#include "objects/ClassRegistrations.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/PluginRegistry.h"
#include "objects/PropertyValue.h"
#include "world/WorldFixture.h"

namespace {

// One registered entity class. `parent` is the name of its row's parent ("" for none), null
// when the class has no row. `members` are the published names of its own row. `numbering` is
// every registered member of an instance in index order, as type id and mode (l local,
// s server to client, c client to server; a capital when reliable), runs written "x*n".
// `queued` are the indices of the members queued as changed once the instance is made.
struct ClassCase {
    // Compared exactly with the registry record's name and, where there is a row, with the row's
    // name, so case and punctuation count, as in Mover or light*.
    const char* name;
    // Serves three times: the registry record at this position must carry it, Create makes the
    // instance from it, and the instance and its row must report it back.
    uint32_t id;
    // The difference between "" and null matters: the test first demands that a row exists exactly
    // when this is not null, and only then makes a std::string of it, which null would not allow.
    // SoundSender is the one entry with null.
    const char* parent;
    // Holds the class's own names only; what a parent publishes stands in the parent's entry.
    // Registered members need not be published: discoball publishes five names but also registers
    // runs such as 6l*50.
    const char* members;
    // Covers the inherited members too, and they come first. The runs take no notice of where a
    // class ends: the actor closes with 3l*2, swingdoor opens with eight more 3l members, and its
    // entry reads 3l*10.
    const char* numbering;
    // Positions in numbering, counted from 0 with the runs written out. In flashbang and csgrenade
    // 17 is the 6S after 9l*4 1S*8 6s 6l*4, since 4 + 8 + 1 + 4 = 17 members come before it; among
    // the actor's published names that is RotationAxis.
    const char* queued;
};

// Every character numbers the actor's members, then its body's (each animation channel's index,
// last index, region, animation and four timers; the spine's lean side; the face's line word)
// and its inventory's (current and next item, flashlight, corona, two beam lights, muzzle light,
// item state), and every kind then the character's, in the order the character publishes them.
// The channels' index and region are stored at construction.
constexpr const char* kCharNumbering =
    "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
    "1s 1l 0s 10l 8l*4 1s 1l 0s 10l 8l*4 0s 2s 0S*3 14l 13l*3 0S";
// The actor's members take indices 0 to 47, so the first animation channel starts at 48, with its
// index at 48 and its region two further on at 50. A channel has eight members, which puts the
// second channel's at 56 and 58. A member added to the actor would move all four.
constexpr const char* kCharQueued = "48 50 56 58";
// Starts with the same 74 members as kCharNumbering, indices 0 to 73, so a change there must be
// made here as well. The character's published members follow: StartPos is 74, AimPitch and
// AimHeading are the 3s*2 at 75 and 76, and AimCmd is the 11c at 77.
constexpr const char* kCharKindNumbering =
    "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
    "1s 1l 0s 10l 8l*4 1s 1l 0s 10l 8l*4 0s 2s 0S*3 14l 13l*3 0S "
    "6l 3s*2 11c 3s*3 3L*2 2c 0c 16c 0S*2 0c 17l 3l*2 3S 6s 6l 0S*3 0L 0S 11S 0S*2 3S 3l 0c 16c*2 6c "
    "0c 14L 1C 3s*2 0S 0L*6 11s 11L 0L 0S*2 3L 0L 3L*2 16s 0l 3l*2 0l 3S 0S*3 1s 0L";

// Entries stand in ascending class id and are paired with the registered entities by position, so
// one left out fails the size check and one misplaced fails on name and id. Char publishes its
// members in its row, but its own instance stops at the inventory; the twelve kinds publish none
// and carry the character's members in their numbering.
const ClassCase kClasses[] = {
    {"actor", 1000, "",
     "Pos LastPos PosVel PosAccel PosTargetVel RotationAxis Angle LastAngle AngleVel AngleAccel "
     "AngleTargetVel Mass BoundHeightA BoundHeightB BoundBoxHeight BoundRadius CollideWorld "
     "CollideActors HeightOffGround MoveAxes Falling Visible Solid SolidHandle Sprite "
     "SpriteIndex Render Expires RenderOffset Origin BoundCircle1 BoundCircle2 BoundBoxLines "
     "ShowBounds GravMult FricMult",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2", ""},
    {"door", 1001, "actor",
     "Flags MaxAngle CloseSpeed Thickness Dir State PivotOffset SemtexPlaced SemtexPos LatchPos "
     "Locked KnownLocked SemtexDecal ShowSemtex Sound StartOpeningSound OpeningSound "
     "StopOpeningSound SlamOpenSound StartClosingSound ClosingSound StopClosingSound "
     "SlamClosedSound CantOpenSound SemtexEffect PortalActive PortalHandleA PortalHandleB Length "
     "PairedDoor Chaining OpenTarget CloseTarget TryTarget BreachTarget",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "2S 3l*3 6l 0s 3l 0s 6S 6l 0S*2 18l 0S 19s 11l*10 0S 2l*2 3l 11l 0l 11l*4", ""},
    {"Mover", 1002, "actor",
     "MoveDir State NumActors Flags",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "16l*20 6l 0l 1l*2", ""},
    {"light*", 1003, "",
     "Light Handle Enabled Style SpotTarget SpotDir Value1 Value2 Value3 Value4 Sprite "
     "SpriteIndex SpriteFalloff SpriteBank",
     "13l 2S 0S*2 11l 6S 3l*4 14l 1S 3S*2", ""},
    {"LitActor", 1004, "actor",
     "Light LightEnabled LightColor LightRange",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "13l 0S 6S 3S", ""},
    {"Target", 1005, "",
     "Pos Target",
     "6l 11l", ""},
    {"trigger", 1008, "actor",
     "Timer Flags Effect Effect2 TriggerDelay ResetDelay Target State Sound STutMsg DTutMsg "
     "SDialog DDialog Player",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "8l 1S 0l 11l 3l*2 11l 0s 11S 11l*4 16l", ""},
    {"Evidence", 1009, "actor",
     "ItemName",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*3 "
     "16l 0l 6l 0l 11l 0l 11S", ""},
    {"timer", 1010, "",
     "Timer Enabled Frequency RandomAddTime Target",
     "8l 0l 3l*2 11l", ""},
    {"SoundSender", 1011, nullptr,
     "",
     "1s*16 6s*16 19l*16", ""},
    {"soundent", 1014, "",
     "Flags State Pos LastPos SoundName Channel",
     "0l*2 6s 6l 11l 19s", ""},
    {"fan", 1015, "actor",
     "State RunAngleVel SpinUpTime SpinDownTime",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "0s 3l*3", ""},
    {"slidingdoor", 1016, "door",
     "ClosedPos OpenPos TotalMoveTime CurMoveTime MoveTimeDivisor",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "2S 3l*3 6l 0s 3l 0s 6S 6l 0S*2 18l 0S 19s 11l*10 0S 2l*2 3l 11l 0l 11l*4 6l*2 3l*3", ""},
    {"swingdoor", 1017, "actor",
     "MaxAngle MinAngle Speed Accel Dampening LastTouched Length Thickness Dir PivotOffset MidSound",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*10 "
     "6l 3l 11l", ""},
    {"spriteent", 1018, "",
     "Pos Angle Visible Sprite SpriteIndex LastIndex Text",
     "6S 3S 0s 14l 1s 1l 11S", ""},
    {"info_commandgroup", 1019, "",
     "Target",
     "11l", ""},
    {"cell", 1020, "",
     "Handle BoundBox1 BoundBox2 MultiLevels Pos StealthMusicIndex DynamicMusicIndex "
     "AmbientIndex SoundEnv Cleared BaseName AssociatedCell IsOutside Atmosphere NoiseLevel "
     "LightLevel UseFlashlight MustCrouch",
     "2S 6S*2 0S 6S 1S*3 0S*2 11S*2 0S*6", ""},
    {"trigger_switch", 1021, "trigger",
     "Target2 Switch",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "8l 1S 0l 11l 3l*2 11l 0s 11S 11l*4 16l 11l 0l", ""},
    {"securitycam", 1022, "actor",
     "Yaw Pitch YawRange PitchRange YawSpeed PitchSpeed BaseYaw BasePitch LightColor Flags "
     "LightOffset Corona CoronaIndex Target CurTarget TrackEnt State CheckTime SeekTime "
     "HuntPauseTime WanderPoint Sound Moved ScanTime LightCone",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "13l 3s*2 3l*4 3S*2 6S 1S 6S 14l 1S 11l*2 16l 0s 3l*3 6l 19s 3l*2 3S", ""},
    {"discoball", 1023, "fan",
     "CoronaIndex NumRefLights UseLights CoronaUpdateTime CoronaUpdateIndex",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "0s 3l*3 6S*8 6s*8 13l*10 6l*50 1l*50 14l*4 1S 0S 11l 3l 0l", ""},
    {"trigger_random", 1024, "trigger",
     "Selection Target2 Group Chance",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "8l 1S 0l 11l 3l*2 11l 0s 11S 11l*4 16l 0l 11l*2 2l 0l", ""},
    {"rat", 1025, "actor",
     "State NavPoint Alertness UpdateTime SenseTime FleeChar FleePos ScanDir SoundTime Mad MadDir",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "0l 6l 3l*3 16l 6l 3l*2 0l 3l", ""},
    {"trigger_device", 1026, "trigger",
     "Target2",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "8l 1S 0l 11l 3l*2 11l 0s 11S 11l*4 16l 11l", ""},
    {"info_effect", 1027, "",
     "Pos Dir Effect Target Flags",
     "6l*2 11l*2 0l", ""},
    {"Info_Trigger", 1028, "trigger",
     "Nothing",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "8l 1S 0l 11l 3l*2 11l 0s 11S 11l*4 16l 0l", ""},
    {"info_explosion", 1029, "",
     "Pos Radius Damage Flags",
     "6l 3l*2 0l", ""},
    {"InfoDecal", 1031, "",
     "Pos SpriteIndex LastIndex TexIndex AnimEnabled Depth Bank Visible Decal Initialized",
     "6S 1S 1l 1s 0s 1s*2 0s 18l 0l", ""},
    {"Rain", 1035, "",
     "",
     "", ""},
    {"EffectSender", 1050, "",
     "NumQueued",
     "1s 6s*2 11s 1s 6s*2 11s 1s 6s*2 11s 1s 6s*2 11s 1s 6s*2 11s 1s 6s*2 11s 1s 6s*2 11s 1s "
     "6s*2 11s 1s 6s*2 11s 1s 6s*2 11s 1s 6s*2 11s 1s 6s*2 11s 1s 6s*2 11s 1s 6s*2 11s 1s 6s*2 "
     "11s 1s 6s*2 11s 2L", ""},
    {"worldspawn", 1110, "",
     "Music DynamicMusic TextureFlowRate",
     "11l*2 3S", ""},
    {"trv_start", 1111, "",
     "Pos ID EntryPort Angle",
     "6l 2l*2 3l", ""},
    {"char_start", 1112, "",
     "Pos Type Used Skin GunType1 AmmoPercent1 GunType2 AmmoPercent2 Angle Health HidingLoc "
     "FriendlyToTROV ImmuneToCSGas StartMode Flags",
     "6l 0l*2 11l 0l*4 3l 0l 11l 0l*3 2l", ""},
    {"DialogPlayer", 2000, "",
     "Player Sound",
     "2s*4 16l 19l", ""},
    {"GameEventSender", 2001, "",
     "NumQueued",
     "2S*100 2l", ""},
    {"Gun", 2100, "Evidence",
     "GunType Rounds1 Rounds2 OldPos OldAngle SavedBoundRadius",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*3 "
     "16l 0l 6l 0l 11l 0l 11S 0L*3 6L 3L*2", ""},
    {"LinkedGun", 2101, "Gun",
     "LinkType LinkedSkinIndex LinkedMaterial LinkedChar Player Bounds LastUpdateTime HalfSize",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*3 "
     "16l 0l 6l 0l 11l 0l 11S 0L*3 6L 3L*2 0S*2 11S 16S 16l 20l 3l 3S", ""},
    {"throwable", 3000, "actor",
     "Elasticity Owner IgnoreOwner LastBouncePos NumBounces BounceSound NumRandomBounces",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*3 "
     "16l 0l 6l 0l 11l 0l", ""},
    {"pathnode", 3020, "",
     "Pos NextNode Speed Stance AimTargetName AimTarget AimType UseAimTarget Leaning",
     "6l 11l 0l*2 11l 6l 0l*3", ""},
    {"Launcher", 3025, "actor",
     "HitTarget",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 0l", ""},
    {"Zapper", 3050, "actor",
     "State Fov FireDelay ResetDelay LastTime HealthLoss Player Pos Dir Solid SolidHandle",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*2 "
     "0l 3l*4 2l 16l 6l*2 7l 2S", ""},
    {"grenade", 3100, "throwable",
     "Timer Fuse ExplDuration State",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*3 "
     "16l 0l 6l 0l 11l 0l 3s 3l*2 0s", ""},
    {"flashbang", 3110, "grenade",
     "BaseRotAxis",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*3 "
     "16l 0l 6l 0l 11l 0l 3s 3l*2 0s 6l", "17"},
    {"chemlite", 3111, "throwable",
     "Light LightOn Color Range",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*3 "
     "16l 0l 6l 0l 11l 0l 13s 0l 6l 3l", ""},
    {"csgrenade", 3112, "grenade",
     "BaseRotAxis NextGasTime",
     "9l*4 1S*8 6s 6l*4 6S 3s 3l*5 3S*4 0S*2 3S 6l 0l 0S 7l 1S 14l 1S 0S 3l 6S*2 15l*3 0S 3l*3 "
     "16l 0l 6l 0l 11l 0l 3s 3l*2 0s 6l 3l", "17"},
    {"script", 4000, "",
     "",
     "", ""},
    {"Char", 5000, "actor",
     "StartPos AimPitch AimHeading AimCmd CharHeading CharPitch CharBank Pitch Bank Actions "
     "UseStrength UseTarget PrimaryItem SecondaryItem NextItem CmdNotify CrouchOffset "
     "TurnToHeading EyeHeight ViewOffset ClientViewOffset IsClientControlled Health Skill "
     "MaxSkill Race CharName CharID CharType CharBoundRadius DeadTime AICmd AICmdEntity "
     "AICmdDoor AICmdPoint AICmdTeam Shadow DialogIndex FlashbangLevel CSGasLevel "
     "ImmuneToCSGas AIStress AIMarksmanship AIAggression AIExperience AIFriendly AILeadership "
     "TutorialMsg HideLocation AimType State ComplianceLevel ComplianceTime StartMode "
     "LastThreatTime CanShootTime Attacker DownedDir DownedFidgetTime AutoCrouchCheckTime "
     "AutoCrouchFlags WoundedTime MarkedToEvac MarkedNeutralized MarkedDown PlayersVisible "
     "Secured",
     kCharNumbering, kCharQueued},
    {"TRV", 5001, "Char", "", kCharKindNumbering, kCharQueued},
    {"BG1", 5002, "Char", "", kCharKindNumbering, kCharQueued},
    {"BG2", 5003, "Char", "", kCharKindNumbering, kCharQueued},
    {"BG3", 5004, "Char", "", kCharKindNumbering, kCharQueued},
    {"MH1", 5005, "Char", "", kCharKindNumbering, kCharQueued},
    {"MH2", 5006, "Char", "", kCharKindNumbering, kCharQueued},
    {"BF1", 5007, "Char", "", kCharKindNumbering, kCharQueued},
    {"KID", 5008, "Char", "", kCharKindNumbering, kCharQueued},
    {"PRH", 5009, "Char", "", kCharKindNumbering, kCharQueued},
    {"TAC", 5010, "Char", "", kCharKindNumbering, kCharQueued},
    {"FH1", 5011, "Char", "", kCharKindNumbering, kCharQueued},
    {"FH2", 5012, "Char", "", kCharKindNumbering, kCharQueued},
    {"AI_Entity", 10000, "", "", "", ""},
    {"waypointnode", 10010, "", "Pos", "6l", ""},
    {"threatnode", 10020, "", "Pos", "6l", ""},
    {"AISender", 10030, "",
     "RedLastCell BlueLastCell AllLastCell RedLastDoor BlueLastDoor AllLastDoor RedLastPoint "
     "BlueLastPoint AllLastPoint RedValid BlueValid AllValid PlayerSuspect PlayerHostage PlayerCivilian",
     "16S*6 6S*3 0S*3 16S*3", ""},
};

// Writes a property list in the notation of ClassCase::numbering. The first pass turns each member
// into a token of type id and mode letter, the second folds equal neighbours, so 9l 9l 9l 9l 1S
// becomes 9l*4 1S. An empty list gives an empty text, as Rain and script expect.
std::string Numbering(const PropertyList& list)
{
    std::vector<std::string> tokens;
    for (int i = 0; i < list.Count(); ++i) {
        const PropertyValue* member = list.Get(i);
        // The low two bits of the mode pick the letter: 1 gives l, 2 gives s, 3 gives c. A 0 gives
        // a question mark, which no entry of kClasses contains, so such a member makes the
        // comparison fail.
        char mode = "?lsc"[member->GetMode() & 3];
        if (member->IsReliable())
            mode = char(mode - 'a' + 'A');
        // The id has to become a string before the letter is added; as plain numbers the two would
        // be summed. Type 6, server to client and reliable, gives 6S.
        tokens.push_back(std::to_string(member->GetTypeId()) + mode);
    }
    std::string text;
    for (size_t i = 0; i < tokens.size();) {
        size_t end = i;
        // A token equals itself, so end moves at least one past i and the outer loop gets on. The
        // bound is tested first, which keeps a run that reaches the last token from reading beyond
        // it.
        while (end < tokens.size() && tokens[end] == tokens[i])
            ++end;
        text += (text.empty() ? "" : " ") + tokens[i];
        if (end - i > 1)
            text += "*" + std::to_string(end - i);
        i = end;
    }
    return text;
}

// Lists a row's published names in record order. The parent link is not followed, and a row
// without records, like that of TRV, gives an empty text.
std::string Members(const ClassInfo* row)
{
    std::string text;
    for (int i = 0; i < row->mRecordCount; ++i)
        text += (i ? " " : "") + std::string(row->mRecords[i].mName);
    return text;
}

// Gives the indices of the queued members in the order of the changed list, without sorting, so
// the expected text fixes the order of queueing too.
std::string Queued(const PropertyList& changed)
{
    std::string text;
    for (int i = 0; i < changed.Count(); ++i)
        text += (i ? " " : "") + std::to_string(changed.Get(i)->GetIndex());
    return text;
}

// A server record with a new entity of the class of `id` in it, as the server spawns one.
EntityRecord* Create(uint32_t id)
{
    auto* record = new EntityRecord;
    // The side is set before the entity is made, so that construction already works on a server
    // record.
    record->mSide = 1;
    // Nothing here hands the entity to the record: construction finds the record through this
    // setting, and the caller afterwards reads mEntity and the two lists from it. It therefore has
    // to come before CreateAs.
    EntityRecord::SetUnderConstruction(record);
    GameEntity* entity = PluginRegistry::Global().CreateAs<GameEntity>(kPluginType_Entity, nullptr, id);
    // Cleared as soon as the entity exists, so that nothing made later takes this record for its
    // own.
    EntityRecord::SetUnderConstruction(nullptr);
    // A non-fatal check, because gtest's ASSERT macros return without a value and cannot stand in
    // a function that returns a pointer. The record comes back even when creation failed, so the
    // caller checks mEntity itself and later calls Release.
    EXPECT_NE(entity, nullptr) << id;
    return record;
}

// Goes through the registry and kClasses in step. For each class it checks the registered name and
// id, makes an instance, and compares that instance's row, property list and changed list with the
// entry.
TEST(EntityClasses, EveryClassIsRegisteredInClassIdOrderWithItsRowAndNumbering)
{
    RegisterAllClasses();
    const PluginRegistry& registry = PluginRegistry::Global();
    std::vector<const PluginRecord*> entities;
    // Keeps the registry's own order and drops records of other plugin types, so position i below
    // counts entity classes only.
    for (int i = 0; i < registry.GetCount(); ++i)
        if (registry.GetAt(i)->mType == kPluginType_Entity)
            entities.push_back(registry.GetAt(i));
    // Fatal, because the loop indexes kClasses by the position in entities; with more classes
    // registered than listed it would read past the table.
    ASSERT_EQ(entities.size(), std::size(kClasses));

    for (size_t i = 0; i < entities.size(); ++i) {
        const ClassCase& c = kClasses[i];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(entities[i]->mClassName, c.name);
        EXPECT_EQ(entities[i]->mClassId, c.id);

        EntityRecord* record = Create(c.id);
        GameEntity* entity = record->mEntity;
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetTypeId(), c.id);
        const ClassInfo* row = entity->GetClassInfo();
        // Both sides are true or both false. Past this line a row means a non-null parent, which
        // the std::string below depends on.
        ASSERT_EQ(row != nullptr, c.parent != nullptr);
        if (row) {
            EXPECT_STREQ(row->mClassName, c.name);
            EXPECT_EQ(row->mClassId, c.id);
            // A row without a parent reads as an empty name. With std::string on one side the
            // characters are compared, where two plain pointers would be compared by address.
            EXPECT_EQ(row->mParent ? row->mParent->mClassName : "", std::string(c.parent));
            EXPECT_EQ(Members(row), c.members);
        }
        // Stands outside the row's block, since a class without a row still registers members:
        // SoundSender has 48 of them.
        EXPECT_EQ(Numbering(record->mPropertyList), c.numbering);
        EXPECT_EQ(Queued(record->mChangedList), c.queued);
        record->Release();
    }
}

// The demo map's entities, created by their "classname": every one is a class of the program
// but the starts, whose classes the character code will bring.
TEST(EntityClasses, EveryClassOfTheDemoMapIsKnown)
{
    RegisterAllClasses();
    const std::set<std::string> notYet = {"trv_start", "char_start"};
    const SceneData map = CompileDemoMap();
    ASSERT_FALSE(map.entities.empty());
    int known = 0;
    for (const SceneEntityData& entity : map.entities)
        for (const auto& [key, value] : entity.pairs)
            if (key == "classname" && !notYet.count(value)) {
                EXPECT_NE(PluginRegistry::Global().FindId(kPluginType_Entity, value.c_str()), 0u) << value;
                ++known;
            }
    // Counts entities, not different classes. It keeps the test from passing on a map whose
    // entities carry no classname pairs: at least 41 must have been looked up.
    EXPECT_GT(known, 40);
}

}  // namespace
