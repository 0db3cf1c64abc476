#pragma once

#include <cstdint>

#include "characters/BodyController.h"
#include "engine/Resource.h"
#include "engine/Vector3.h"
#include "objects/ScalarProperty.h"
#include "objects/SoundProperty.h"

struct DialogLine;

// The character's face and voice. The server holds the dialogue line the character speaks, ends
// it when its time is up and sends it to the clients as one word. Each client gives the
// character its own copy of the skin's "FACE" texture, paints eye expressions and mouth shapes
// into it from an expression atlas (blinking, glancing, talking) and plays the line's sound.
class CharFace : public BodyController {
public:
    // A frame of the expression atlas, as fractions of its width and height.
    struct AtlasFrame {
        float left, top, right, bottom;
    };
    static constexpr int kExpressionCount = 6;
    static constexpr int kMouthCount = 4;
    static const AtlasFrame kExpressionFrames[kExpressionCount];
    static const AtlasFrame kMouthFrames[kMouthCount];
    // Expression 0 is the rest, 1 and 2 a line may ask for, 3 the closed eyes, 4 and 5 glances.
    enum : int { kExpression_Rest = 0, kExpression_Wounded = 1, kExpression_Closed = 3, kExpression_GlanceA = 4 };

    // The line word: 0 nothing new, -1 stop, else ((entry + 1) << 16) | line.
    static constexpr int32_t kWord_None = 0;
    static constexpr int32_t kWord_Stop = -1;
    // Modes of a dialogue line's sound.
    enum : int { kMode_Plain = 0, kMode_Directional = 1, kMode_3D = 2 };

    // Below this health the face rests wounded and a health change cuts the line.
    static constexpr int kDownedHealth = 16;
    static constexpr float kBlinkHold = 0.1f;
    static constexpr float kGlanceHoldMin = 0.5f, kGlanceHoldMax = 1.0f;
    static constexpr float kGlanceGapMin = 0.5f, kGlanceGapMax = 3.0f;
    static constexpr float kMouthInterval = 0.1f;
    // Directional lines are placed with this range; 3D lines out of sight of a listener whose
    // height differs by more than kHeightGap are heard at kLowVolume.
    static constexpr float kDirectionalRange = 10000.0f;
    static constexpr float kHeightGap = 72.0f;
    static constexpr float kFullVolume = 100.0f;
    static constexpr float kLowVolume = 70.0f;

    // The "Dialog*" settings of the configuration table, read at each face creation and shared
    // by all characters.
    struct DialogSettings {
        float nearMin3D = 60.0f;
        float nearMax3D = 600.0f;
        float farMin3D = 10.0f;
        float farMax3D = 120.0f;
        float min2DDir = 240.0f;
        float max2DDir = 1000.0f;
        int minVol2DDir = 70;
    };
    static DialogSettings sSettings;
    static void ReadSettings();

    // The volume in percent of a directional line heard `distance` units away.
    static int DirectionalVolume(float distance);

    CharFace(CharBody* body, Char* owner);
    // Gives the skin its own "FACE" texture back and deletes the copy.
    ~CharFace() override;

    // Server: ends the line once its time is up.
    void ServerUpdate(float dt) override;
    // Client, once: the atlas and the face copy (either missing disables only the painting), the
    // dialog settings, the health seen. A second call keeps the copy made by the first.
    void CreateSceneObjects() override;
    // Client, every frame: the wounded and dead faces, the line word, talking and blinking.
    void Update(float dt) override;

    // Server: speaks line lineNumber of dialogue entry `entry`, its length read from the table
    // (`line` is the callers' copy of lineNumber). A line still held ends first; notify, when
    // given, is answered when the line ends. The word reaches every client even when unchanged.
    void PlayDialog(int line, int entry, int lineNumber, NotifyProperty* notify);
    // Server: ends the line and tells the clients to stop it.
    void StopDialog();
    // Server: answers a held notice with -2 while the line's time is not up (cut short), else 0.
    virtual void EndDialog();

    // Paint a frame into the face copy when both textures exist and n differs from the frame
    // painted now; n outside the frames paints nothing.
    void SetExpression(int n);
    void SetMouth(int n);

    // The line of a line word, null when the word names no entry or line of the table.
    static const DialogLine* FindLine(int32_t word);

    float mLineEndTime = 0.0f;
    uint8_t mLastExpression = 0;
    uint8_t mTalkExpression = 0;
    IntProperty mLineWord;
    float mExpressionHoldEnd = 0.0f;
    float mNextGlanceTime = 0.0f;
    float mLastMouthChange = 0.0f;
    SoundProperty mDialogSound;
    uint8_t mMouthShape = 0;
    uint8_t mExpression = 0;
    ResourceHandle mFaceTexture = 0;
    ResourceHandle mExpressionAtlas = 0;
    int mFaceSize[2] = {0, 0};
    int mAtlasSize[2] = {0, 0};
    uint8_t mHealthSeen = 0;

private:
    // The atlas's name for the character: the officers' by skin tone, else by skin row.
    void AtlasName(char* buffer, int size) const;
    void Paint(const AtlasFrame& frame, float stripHeight, const float* rect);
    void Speak(const DialogLine& line);
    // The listener's character, null without one.
    const Char* Listener() const;
    void Blink();
    void Talk();
    // The expression the face rests in.
    int RestExpression() const;
    float Now() const;

    // The skin's own "FACE" texture, shown again when the face goes.
    ResourceHandle mOwnFaceTexture = 0;
};
