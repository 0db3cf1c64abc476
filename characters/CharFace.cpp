/*
 * Voices dialogue lines and animates the face while they play. On the server PlayDialog packs
 * entry and line into mLineWord and sets an end time, and ServerUpdate or the next line leads to
 * EndDialog, which answers the notice. On the client Update consumes the word, has Speak start the
 * sound by the line's mode, and then lets Talk move the mouth or Blink move the eyes. Both paint
 * through SetExpression and SetMouth, which need the textures that CreateSceneObjects prepares.
 */
#include "characters/CharFace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "characters/Char.h"
#include "characters/CharBody.h"
#include "engine/MathUtils.h"
#include "entities/DialogPlayer.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/DialogDataTable.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"

// Two columns by three rows in the upper three quarters of the atlas: frame n lies in row n / 2
// and column n % 2, so frame 3, the closed eyes, begins at (0.5, 0.25).
const CharFace::AtlasFrame CharFace::kExpressionFrames[kExpressionCount] = {
    {0.0f, 0.0f, 0.5f, 0.25f},  {0.5f, 0.0f, 1.0f, 0.25f}, {0.0f, 0.25f, 0.5f, 0.5f},
    {0.5f, 0.25f, 1.0f, 0.5f},  {0.0f, 0.5f, 0.5f, 0.75f}, {0.5f, 0.5f, 1.0f, 0.75f},
};
const CharFace::AtlasFrame CharFace::kMouthFrames[kMouthCount] = {
    {0.0f, 0.75f, 0.25f, 1.0f},
    {0.25f, 0.75f, 0.5f, 1.0f},
    {0.5f, 0.75f, 0.75f, 1.0f},
    {0.75f, 0.75f, 1.0f, 1.0f},
};

CharFace::DialogSettings CharFace::sSettings;

namespace {

constexpr const char* kFacePart = "FACE";
constexpr int kOfficerType = 1;

const char* SkinTone(int race)
{
    static const char* const kTones[] = {"whtblu", "whtbrn", "whtgrn", "blk", "asian"};
    return race >= 0 && race < 5 ? kTones[race] : "hisp";
}

// An edge given as a fraction of a texture side, in pixels after adding `round`, truncated;
// false for an edge off the texture (or not a number), which no rectangle of it can have.
bool ToPixels(float fraction, int side, float round, int32_t* pixels)
{
    const float value = fraction * static_cast<float>(side) + round;
    // Written as a negated range so that NaN fails it, and tested before the cast, since
    // converting a float outside the integer range is undefined. With side 256 and round 0.5, a
    // fraction of 1.0 gives 256.5, passes and becomes 256.
    if (!(value >= 0.0f && value < static_cast<float>(side) + 1.0f))
        return false;
    *pixels = static_cast<int32_t>(value);
    return true;
}

const SkinEntry* SkinRowOf(const Char& c)
{
    return c.mSkinEntry ? c.mSkinEntry : GetSkinEntry(c.GetSkinIndex(0));
}

}  // namespace

void CharFace::ReadSettings()
{
    sSettings.nearMin3D = GetConfigFloat("DialogNearMinDist3D", 60.0f);
    sSettings.nearMax3D = GetConfigFloat("DialogNearMaxDist3D", 600.0f);
    sSettings.farMin3D = GetConfigFloat("DialogFarMinDist3D", 10.0f);
    sSettings.farMax3D = GetConfigFloat("DialogFarMaxDist3D", 120.0f);
    sSettings.min2DDir = GetConfigFloat("DialogMinDist2DDir", 240.0f);
    sSettings.max2DDir = GetConfigFloat("DialogMaxDist2DDir", 1000.0f);
    sSettings.minVol2DDir = GetConfigInt("DialogMinVol2DDir", 70);
}

int CharFace::DirectionalVolume(float distance)
{
    const DialogSettings& s = sSettings;
    int volume = 100;
    // With the default settings a distance of 430 gives 100 - 190 * 100 / 760 = 75. Testing the
    // far limit first also guards the division: if max2DDir is not above min2DDir, no distance
    // reaches it.
    if (distance >= s.max2DDir)
        volume = s.minVol2DDir;
    else if (distance > s.min2DDir)
        volume = 100 - static_cast<int>((distance - s.min2DDir) * 100.0f / (s.max2DDir - s.min2DDir));
    // By default the floor takes over well before max2DDir: a distance of 620 computes 50 and is
    // raised to 70. std::min keeps the lower bound from passing 100, as std::clamp requires.
    return std::clamp(volume, std::min(s.minVol2DDir, 100), 100);
}

CharFace::CharFace(CharBody* body, Char* owner) : BodyController(body, owner), mLineWord(kPropertyMode_ServerToClient) {}

CharFace::~CharFace()
{
    if (!mFaceTexture)
        return;
    // The skin must get its own texture back before the copy is deleted, or it would go on naming
    // a deleted texture.
    mChar->mSkins[0].SetPartTexture(kFacePart, mOwnFaceTexture);
    DeleteTexture(mFaceTexture);
}

float CharFace::Now() const { return GameApp::mGameTime; }

const DialogLine* CharFace::FindLine(int32_t word)
{
    // The high half is the entry index + 1 (an arithmetic shift keeps negative words negative).
    const int entryIndex = (word >> 16) - 1;
    const int lineIndex = word & 0xFFFF;
    DialogDataTable* table = GetDialogTable();
    if (!table || entryIndex < 0)
        return nullptr;
    const DialogMessage* entry = table->GetEntry(entryIndex);
    if (!entry || lineIndex >= static_cast<int>(entry->lines.size()))
        return nullptr;
    return entry->lines[lineIndex].get();
}

// ---- server

void CharFace::PlayDialog(int, int entry, int lineNumber, NotifyProperty* notify)
{
    // Comes first because it answers the notice still held, which the next line replaces.
    EndDialog();
    mNotify.Assign(notify);
    const int32_t word = static_cast<int32_t>(static_cast<uint32_t>(entry + 1) << 16) | (lineNumber & 0xFFFF);
    const DialogLine* line = FindLine(word);
    // An unknown line gets no duration, so the next ServerUpdate ends it and its notice is
    // answered with 0.
    mLineEndTime = Now() + (line ? line->GetDuration() : 0.0f);
    mLineWord = word;
    // A replay of the same line reaches the clients as well.
    mLineWord.SetAllChangeBits();
}

void CharFace::StopDialog()
{
    // EndDialog leaves kWord_None in the word, so the stop word has to be written after it.
    EndDialog();
    mLineWord = kWord_Stop;
    mLineWord.SetAllChangeBits();
}

void CharFace::EndDialog()
{
    if (mNotify.mTarget.mMagic) {
        // The answer depends on mLineEndTime, so it is worked out before that is reset. Clearing
        // mNotify afterwards keeps a second EndDialog from answering again.
        AddTimedEntityPair(&mNotify, mLineEndTime > Now() ? -2 : 0, 0.0f);
        mNotify.Assign(nullptr);
    }
    mLineEndTime = 0.0f;
    mLineWord = kWord_None;
}

void CharFace::ServerUpdate(float)
{
    if (mLineEndTime > 0.0f && Now() >= mLineEndTime)
        EndDialog();
}

// ---- client

void CharFace::AtlasName(char* buffer, int size) const
{
    if (mChar->mCharType.Get() == kOfficerType) {
        std::snprintf(buffer, static_cast<size_t>(size), "trv_%s_face_exp", SkinTone(mChar->mRace.Get()));
        return;
    }
    const SkinEntry* row = SkinRowOf(*mChar);
    std::snprintf(buffer, static_cast<size_t>(size), "%s_face_exp", row ? row->name.Text() : "");
}

void CharFace::CreateSceneObjects()
{
    if (!mChar)
        return;
    char name[64];
    AtlasName(name, sizeof name);
    int exists = 0;
    const ResourceHandle atlas = LoadTextureFile(name, &exists);
    SkinProperty& skin = mChar->mSkins[0];
    // A second call keeps the copy the skin already shows.
    const ResourceHandle face = exists && !mFaceTexture ? skin.GetPartTexture(kFacePart) : 0;
    // If the atlas or the skin's face texture is missing on the first call, the handles stay 0;
    // SetExpression, SetMouth, Blink and Talk then return early while sound still plays.
    if (face) {
        mExpressionAtlas = atlas;
        mOwnFaceTexture = face;
        mFaceTexture = CreateTexture(face);
        skin.SetPartTexture(kFacePart, mFaceTexture);
        GetTextureSize(mFaceTexture, mFaceSize);
        GetTextureSize(mExpressionAtlas, mAtlasSize);
    }
    ReadSettings();
    mHealthSeen = mChar->mHealth.Get();
}

void CharFace::Paint(const AtlasFrame& frame, float stripHeight, const float* rect)
{
    // Only a strip of the frame is copied, stripHeight down from its top: with an atlas 512 high,
    // a top of 0.25 and a strip of 0.125 give rows 128 to 192.
    const float sourceEdges[4] = {frame.left, frame.top, frame.right, frame.top + stripHeight};
    int32_t source[4];
    int32_t dest[4];
    for (int i = 0; i < 4; ++i)
        if (!ToPixels(sourceEdges[i], mAtlasSize[i & 1], 0.0f, &source[i]) ||
            !ToPixels(rect[i], mFaceSize[i & 1], 0.5f, &dest[i]))
            return;
    const WindowRect sourceRect{source[0], source[1], source[2], source[3]};
    const WindowRect destRect{dest[0], dest[1], dest[2], dest[3]};
    // The blit refuses a rectangle that is empty or leaves either texture.
    StretchBlitTextureKeyed(mFaceTexture, mExpressionAtlas, &destRect, &sourceRect, 0);
}

void CharFace::SetExpression(int n)
{
    if (!mFaceTexture || !mExpressionAtlas || n == mExpression || n < 0 || n >= kExpressionCount)
        return;
    if (const SkinEntry* row = SkinRowOf(*mChar)) {
        const SkinRegion& eyes = row->firstRegion;
        const float rect[4] = {eyes.left, eyes.top, eyes.right, eyes.bottom};
        Paint(kExpressionFrames[n], eyes.heightRatio, rect);
    }
    // Recorded even when nothing was painted, so a frame that cannot be painted is not tried again
    // while the same number is asked for.
    mExpression = static_cast<uint8_t>(n);
}

void CharFace::SetMouth(int n)
{
    if (!mFaceTexture || !mExpressionAtlas || n == mMouthShape || n < 0 || n >= kMouthCount)
        return;
    if (const SkinEntry* row = SkinRowOf(*mChar)) {
        const SkinRegion& mouth = row->secondRegion;
        const float rect[4] = {mouth.left, mouth.top, mouth.right, mouth.bottom};
        Paint(kMouthFrames[n], mouth.heightRatio, rect);
    }
    mMouthShape = static_cast<uint8_t>(n);
}

const Char* CharFace::Listener() const
{
    Client* client = GetClient();
    return client ? AsChar(client->GetLocalObject()) : nullptr;
}

void CharFace::Speak(const DialogLine& line)
{
    const Vector3 at = mChar->mPos.Get();
    const Char* listener = Listener();
    const DialogSettings& s = sSettings;
    const uint32_t group = DialogPlayer::kDialogVolumeGroup;
    if (line.marker == kMode_Directional) {
        const float distance = listener ? listener->mPos.Get().Distance(at) : 0.0f;
        mDialogSound.PlayLocal(line.soundData, &at, kDirectionalRange, kDirectionalRange, 0,
                               static_cast<float>(DirectionalVolume(distance)), 0, group);
    } else if (line.marker == kMode_3D) {
        const int id = listener ? listener->mCharID.Get() : -1;
        // The range check comes first because the shift needs a valid bit number. Listener 3 tests
        // bit 3, and no listener (-1) counts as not seeing the speaker.
        const bool seen = id >= 0 && id < 16 && ((mChar->mPlayersVisible.Get() >> id) & 1);
        if (seen) {
            mDialogSound.PlayLocal(line.soundData, &at, s.nearMin3D, s.nearMax3D, 0, kFullVolume, 0, group);
        } else {
            const bool apart = listener && std::fabs(listener->mPos.Get().y - at.y) > kHeightGap;
            mDialogSound.PlayLocal(line.soundData, &at, s.farMin3D, s.farMax3D, 0, apart ? kLowVolume : kFullVolume,
                                   0, group);
        }
    } else {
        mDialogSound.PlayLocal(line.soundData, nullptr, 0.0f, 0.0f, 0, kFullVolume, 1, group);
    }
}

int CharFace::RestExpression() const
{
    if (mChar->mHealth.Get() < kDownedHealth)
        return RandomInt(0, 1) ? kExpression_Closed : kExpression_Wounded;
    return kExpression_Rest;
}

void CharFace::Blink()
{
    if (!mFaceTexture)
        return;
    const float now = Now();
    // A nonzero mExpressionHoldEnd means an expression is being held. Until it runs out nothing
    // new starts, and then the face goes to its rest expression.
    if (mExpressionHoldEnd != 0.0f) {
        if (now >= mExpressionHoldEnd) {
            mExpressionHoldEnd = 0.0f;
            SetExpression(RestExpression());
        }
        return;
    }
    if (now < mNextGlanceTime)
        return;
    float hold = kBlinkHold;
    if (RandomInt(0, 2) < 2) {
        SetExpression(kExpression_Closed);
    } else {
        SetExpression(kExpression_GlanceA + RandomInt(0, 1));
        hold = RandomFloat(kGlanceHoldMin, kGlanceHoldMax);
    }
    mExpressionHoldEnd = now + hold;
    // The gap is counted from the end of the hold: a blink at time 10 ends at 10.1, and the next
    // change comes between 10.6 and 13.1.
    mNextGlanceTime = mExpressionHoldEnd + RandomFloat(kGlanceGapMin, kGlanceGapMax);
}

void CharFace::Talk()
{
    const SkinEntry* row = SkinRowOf(*mChar);
    const SkinRegion* mouth = row ? &row->secondRegion : nullptr;
    if (!mFaceTexture || !mouth || mouth->right <= mouth->left || mouth->bottom <= mouth->top)
        return;
    const float now = Now();
    if (now - mLastMouthChange <= kMouthInterval)
        return;
    int shape = RandomInt(0, kMouthCount - 1);
    if (shape == mMouthShape)
        shape = (shape + 1) % kMouthCount;
    SetMouth(shape);
    mLastMouthChange = now;
}

void CharFace::Update(float)
{
    if (!mChar || !mBody)
        return;
    const int health = mChar->mHealth.Get();
    if (health < kDownedHealth) {
        if (health != mHealthSeen) {
            mDialogSound.Stop();
            mHealthSeen = static_cast<uint8_t>(health);
        }
        // Returns before the line word is read, so no new line starts for a dead character or a
        // downed one under client control.
        if (health == 0 || mChar->mIsClientControlled.Get()) {
            SetMouth(0);
            SetExpression(kExpression_Closed);
            return;
        }
    }
    const int32_t word = mLineWord.Get();
    if (word == kWord_None) {
        if (!mBody->IsVisible())
            return;
    } else {
        mDialogSound.Stop();
        // Clearing the copy makes each received word act once. A line is voiced even when the body
        // is not visible; only its expression is held back.
        mLineWord = kWord_None;
        // A word that names no line of the table only stops what was playing.
        const DialogLine* line = word == kWord_Stop ? nullptr : FindLine(word);
        if (line) {
            Speak(*line);
            if (mBody->IsVisible() && health >= kDownedHealth) {
                mTalkExpression = static_cast<uint8_t>(line->expression);
                if (mTalkExpression == 1 || mTalkExpression == 2)
                    SetExpression(mTalkExpression);
            }
        }
    }
    if (!mDialogSound.IsPlaying()) {
        if (mMouthShape != 0)
            SetMouth(0);
        mLastExpression = mTalkExpression;
        Blink();
        return;
    }
    Talk();
    // A line that asked for an expression keeps it while it is spoken, since Blink would paint
    // over it.
    if (mTalkExpression == 0)
        Blink();
}
