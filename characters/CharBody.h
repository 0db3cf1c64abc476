#pragma once

#include <cstdint>

class Char;
class NotifyProperty;

// A character's body: its lower- and upper-body animation channels, turning, the aim of the
// spine, the face and the blood drops, driven by the kind's "Animation" and "Transition"
// sections. Owned by the character. The channels and controllers come with the body's own
// work; until then the body plays nothing and every animation ends at once.
class CharBody {
public:
    explicit CharBody(Char* owner);
    ~CharBody();
    CharBody(const CharBody&) = delete;
    CharBody& operator=(const CharBody&) = delete;

    // Server, at spawn: the animation and transition tables of "<kind>_data.dat".
    void LoadAnimTable();
    // Client, once: marks the skeleton's bones by region and gives the channels their tables.
    void FindLegBones();
    // Server and client, every frame.
    void ServerUpdate(float dt);
    void Update(float dt);

    // Plays the named record on its region; 1 when it started.
    int PlayAnim(const char* name, NotifyProperty* notify, float minTime);
    // Plays a full or lower record along a direction; always 0.
    int PlayAnimDir(const char* name, float direction, int follow);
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
    // 0 while a full-body record plays on the lower channel or an "abs" record on the upper one.
    int IsAimAllowed() const { return 1; }
    // The animation-event handler.
    void OnAnimEvent(const char* text);

    Char* GetOwner() const { return mOwner; }

private:
    Char* mOwner;
};
