#pragma once

#include <cstdint>
#include <memory>

#include "engine/Vector3.h"
#include "objects/SoundProperty.h"

class AnimChannel;
class AnimDataTable;
class BloodDrops;
class Char;
class CharFace;
class CharTurn;
class LowerBodyAnim;
class NotifyProperty;
class SpineAim;
class TransDataTable;
class UpperBodyAnim;
struct AnimEntry;

// A character's body: its lower- and upper-body animation channels, turning, the aim of the
// spine, the face and the blood drops, driven by the kind's "Animation" and "Transition"
// sections. Owned by the character; the controllers are built with it.
class CharBody {
public:
    // Regions of the animation records and of the channels.
    enum : int { kRegion_Full = 0, kRegion_Lower = 1, kRegion_Upper = 2 };
    // The transition time when the table names none for a pair.
    static constexpr float kDefaultBlend = 0.2f;
    // The torso's tolerance for the element's AI officers (numbers 8 to 11) and for everybody else.
    static constexpr float kOfficerTurnTolerance = 0.01f;
    static constexpr float kTurnTolerance = 0.1f;

    explicit CharBody(Char* owner);
    // The controllers go in the order upper channel, lower channel, spine, turn, blood drops, face.
    ~CharBody();
    CharBody(const CharBody&) = delete;
    CharBody& operator=(const CharBody&) = delete;

    // Server, at spawn: the tables of "<kind>_data.dat" for both channels, then the other
    // controllers' Spawn.
    void LoadAnimTable();
    // Client, once: marks the skeleton's bones by region (the nine leg bones lower, every other
    // upper), gives the channels their tables and creates the other controllers' scene objects.
    void FindLegBones();
    // Server, every frame: turn, upper channel, lower channel, spine, blood drops, face.
    void ServerUpdate(float dt);
    // Client, every frame; decides whether the upper body may aim.
    void Update(float dt);

    // Plays the named record on its region (a name the table lacks plays its first record);
    // 1 when it started. notify, when given, is answered when the record ends or is refused.
    int PlayAnim(const char* name, NotifyProperty* notify, float minTime);
    // Plays a full or lower record without a notice; its motion is the record's forward (z) speeds
    // times the direction vector, so one speed serves every way a gait is walked. Always 0.
    int PlayAnimDir(const char* name, const Vector3& direction, int follow);
    // Starts the record on channel unless its priority is refused (the notice is then answered
    // with -3); a record on the full body cancels the other channel. 1 when it started.
    int PlayOnRegion(const AnimEntry* record, int index, AnimChannel* channel, AnimChannel* other,
                     NotifyProperty* notify, float minTime);
    // 1 while the lower channel plays nothing; the index of its record (-1 none).
    int IsLowerIdle() const;
    int GetLowerAnim() const;
    // Ends the channel's record as done (post: its done event is posted) or cancels it.
    void PostToLower(int post);
    void PostToUpper(int post);
    void CancelLower();
    void CancelUpper();

    // The face's dialogue line.
    void PlayDialog(int line, int entry, int lineNumber, NotifyProperty* notify);
    void StopDialog();
    void SetSpineFlag(int side);
    void SetRecoil(float angle);
    // 1 once the spine can turn to the aim heading (0.01 rad for the element's AI officers,
    // 0.1 for everybody else).
    int CanTorsoTurn() const;
    // The animation-event handler of the client: sounds and footsteps.
    void OnAnimEvent(const char* text);

    // 0 while the lower channel plays on the full body or the upper channel an "abs" record.
    int IsAimAllowed() const { return mAimAllowed; }
    // 1 while the character's skin was drawn within the last half second.
    int IsVisible() const { return mVisible; }
    Char* GetOwner() const { return mOwner; }
    CharTurn& GetTurn() const { return *mTurn; }
    LowerBodyAnim& GetLower() const { return *mLowerAnim; }
    UpperBodyAnim& GetUpper() const { return *mUpperAnim; }
    SpineAim& GetSpine() const { return *mSpine; }
    BloodDrops& GetBlood() const { return *mBlood; }
    CharFace& GetFace() const { return *mFace; }
    // The sound member the animations' "sound=" events play through.
    const SoundProperty& GetSound() const { return mSound; }
    // Null until loaded; not owned.
    AnimDataTable* GetAnimTable() const { return mAnimTable; }
    TransDataTable* GetTransTable() const { return mTransTable; }

private:
    // The tables of the owner's kind file.
    void LoadTables();
    // The item in hand (the next one while the hand puts one away) has no hold animation.
    int ItemLacksHoldAnim() const;
    void PlayEventSound(const char* name);

    std::unique_ptr<CharTurn> mTurn;
    std::unique_ptr<LowerBodyAnim> mLowerAnim;
    std::unique_ptr<UpperBodyAnim> mUpperAnim;
    std::unique_ptr<SpineAim> mSpine;
    std::unique_ptr<BloodDrops> mBlood;
    std::unique_ptr<CharFace> mFace;
    TransDataTable* mTransTable = nullptr;
    AnimDataTable* mAnimTable = nullptr;
    SoundProperty mSound;
    uint8_t mAimAllowed = 1;
    uint8_t mVisible = 1;
    Char* mOwner;
};
