/*
 * Loads a skin definition from a .gsm stream, checks it, and answers lookups of its grips,
 * materials and textures. ReadGsm takes the parts in stream order: tag, skeleton, geometry,
 * textures, materials, grips and grippers. Later steps lean on earlier ones, since materials are
 * resolved through the texture list and CheckIndices needs the skeleton's bone count. SortGroups
 * runs last, on indices already checked. Free gives back the skeleton, the texture locks and the
 * arrays, both on unloading and before a new read.
 */
#include "world/SkinRes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/ByteOrder.h"
#include "engine/DebugLog.h"
#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/Stream.h"
#include "engine/StreamReader.h"
#include "engine/TextUtils.h"
#include "world/Skeleton.h"

const uint8_t SkinRes::kOlderTag[16] = {0xc3, 0xea, 0x07, 0x6c, 0x99, 0x0d, 0xd2, 0x11,
                                        0x87, 0x2b, 0x00, 0x20, 0xaf, 0xe6, 0x36, 0xee};
const uint8_t SkinRes::kTag[16] = {0x72, 0xf6, 0x63, 0x1e, 0x5e, 0x47, 0xd2, 0x11,
                                   0x87, 0x99, 0x00, 0x20, 0xaf, 0xe6, 0x36, 0xee};

namespace {
// The file with the older tag stores no version.
constexpr uint16_t kOlderTagVersion = 1;
// A vertex index in the first two bytes, then four bytes that are not examined here.
constexpr uint32_t kBlendPairBytes = 6;

// round(v) kept to its low 8 bits; values no integer holds count as 0.
uint32_t RoundLowByte(float v)
{
    // With the default rounding mode ties go to the even integer, so 127.5 gives 128. Values above
    // 255 wrap instead of clamping: 256 gives 0. The range test is written so that a NaN fails it,
    // and it comes before the cast because converting an out-of-range double is undefined.
    double r = std::nearbyint(static_cast<double>(v));
    if (!(r > -2147483648.0 && r < 2147483647.0))
        return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(r)) & 0xFFu;
}

uint32_t AlphaOfTransparency(float t)
{
    // The result is truncated, not rounded: a transparency of 0.25 gives 191.25 and so 191. Values
    // below 0 end at 255, and values above 1 or NaN at 0.
    double a = 255.0 * (1.0 - static_cast<double>(t));
    if (!(a > 0.0))
        return 0;
    return a >= 255.0 ? 255u : static_cast<uint32_t>(a);
}

bool ReadWords(StreamReader& in, uint16_t* words, int count)
{
    for (int i = 0; i < count; ++i)
        if (!in.U16(words[i]))
            return false;
    return true;
}

// A u16 count and count records of four u16 words.
template <class Record>
bool ReadQuads(StreamReader& in, std::vector<Record>& out)
{
    // The words are copied over the record as they stand, so its fields must follow the order in
    // the stream. The assertion guards the size only; swapping two fields would still compile.
    static_assert(sizeof(Record) == 8);
    uint16_t count = 0;
    if (!in.U16(count) || !in.Fits(count, 8))
        return false;
    out.assign(count, Record());
    for (Record& record : out) {
        uint16_t w[4];
        if (!ReadWords(in, w, 4))
            return false;
        std::memcpy(&record, w, sizeof(w));
    }
    return true;
}

const char* TextureNameOf(const SkinRes& res, const SkinMaterial& material)
{
    if (!material.mTexture)
        return "";
    ResourceHandle handle = res.FindTextureHandle(material.mTexture);
    GEngine* engine = EngineGlobals::mApplication;
    Resource* texture = engine ? engine->mTextures.Get(handle) : nullptr;
    return texture ? texture->GetName() : "";
}
}

SkinRes::SkinRes(const char* name) : Resource(name) {}

SkinRes::~SkinRes()
{
    // Unload refuses to act while a lock is held, so the count is cleared first to let the
    // destructor release everything.
    mLockCount = 0;
    Unload();
}

void SkinRes::Load()
{
    if (IsLoaded())
        return;
    Resource::Load();
    // The eight extra bytes leave room for the extension and the terminator.
    char fileName[kNameSize + 8];
    std::snprintf(fileName, sizeof(fileName), "%s.gsm", mName);
    FileManagerList* files = EngineGlobals::mFileManagers;
    std::unique_ptr<Stream> stream(files ? files->Open(fileName) : nullptr);
    if (!stream) {
        FatalErrorOpening(fileName);
        return;
    }
    if (!ReadGsm(stream.get()))
        FatalErrorReading(fileName);
}

void SkinRes::Free()
{
    if (mTemplate) {
        mTemplate->Unlock();
        delete mTemplate;
        mTemplate = nullptr;
    }
    if (GEngine* engine = EngineGlobals::mApplication)
        for (ResourceHandle handle : mTextureHandles)
            if (handle)
                engine->UnlockTexture(handle);
    mGrips.clear();
    mGrippers.clear();
    mMaterials.clear();
    mSpans.clear();
    mNormalWords.clear();
    mTriangles.clear();
    mVertices.clear();
    mTexCoords.clear();
    mCorners.clear();
    mBlended.clear();
    mBlendedCount = 0;
    mGroups.clear();
    mTextures.clear();
    mTextureHandles.clear();
}

void SkinRes::Unload()
{
    if (!IsLoaded() || mLockCount > 0)
        return;
    Free();
    mLoaded = 0;
}

uint32_t SkinRes::MemoryUsage(uint32_t* extra) const
{
    // The skeleton's bytes are reported through extra and are also part of the returned total, so
    // a caller must not add the two together.
    if (extra)
        *extra = 0;
    uint32_t size = sizeof(*this);
    if (!IsLoaded())
        return size;
    size += static_cast<uint32_t>(mCorners.size() * sizeof(SkinCorner) + mVertices.size() * sizeof(Vector3) +
                                  mBlended.size() + mTexCoords.size() * sizeof(float) +
                                  mTriangles.size() * sizeof(SkinTriangle) + mGroups.size() * sizeof(SkinMaterialGroup) +
                                  mSpans.size() * sizeof(SkinBoneSpan) + mNormalWords.size() * 2 +
                                  mTextures.size() * sizeof(Texture*) + mMaterials.size() * sizeof(SkinMaterial) +
                                  (mGrips.size() + mGrippers.size()) * sizeof(GripRecord));
    if (mTemplate) {
        uint32_t skeleton = mTemplate->MemoryUsage(nullptr);
        size += skeleton;
        if (extra)
            *extra += skeleton;
    }
    return size;
}

bool SkinRes::ReadTag(Stream* stream)
{
    StreamReader in(stream);
    uint8_t tag[16];
    if (!in.Bytes(tag, 16))
        return false;
    uint16_t version = 0;
    // The older tag has no version word after it, so nothing more may be read in that case; the
    // skeleton data comes next.
    if (std::memcmp(tag, kOlderTag, 16) == 0)
        version = kOlderTagVersion;
    else if (std::memcmp(tag, kTag, 16) != 0 || !in.U16(version))
        return false;
    if (version < kOldestVersion)
        FatalErrorf("Error during load of GSM file %s.  Version is older than required version.", mName);
    if (version > kNewestVersion) {
        MessageBoxf("GSM file %s is more recent than the executable.", mName);
        return false;
    }
    return true;
}

// Every count is passed to Fits before its container is sized, so a damaged count is refused
// before it can cause a huge allocation. Indices are stored unchecked here and are tested later by
// CheckIndices, once the skeleton, materials and grips are there too.
bool SkinRes::ReadGeometry(Stream* stream)
{
    StreamReader in(stream);
    if (!ReadQuads(in, mSpans))
        return false;

    uint16_t vertexCount = 0;
    if (!in.U16(vertexCount) || !in.Fits(vertexCount, 12))
        return false;
    mVertices.resize(vertexCount);
    for (Vector3& v : mVertices)
        if (!in.Floats(&v.x, 3))
            return false;

    uint16_t blendedCount = 0;
    uint32_t blendedBytes = 0;
    // Blended records vary in length, so the stream gives their number and their total bytes
    // separately. CheckIndices walks the block to prove that the two agree.
    if (!in.U16(blendedCount) || !in.U32(blendedBytes) || !in.Fits(blendedBytes, 1))
        return false;
    mBlendedCount = blendedCount;
    mBlended.resize(blendedBytes);
    if (!in.Bytes(mBlended.data(), blendedBytes))
        return false;

    uint16_t coordCount = 0;
    if (!in.U16(coordCount) || !in.Fits(coordCount, 8))
        return false;
    mTexCoords.resize(2u * coordCount);
    if (!in.Floats(mTexCoords.data(), 2 * coordCount))
        return false;

    if (!ReadQuads(in, mCorners))
        return false;
    uint16_t triangleCount = 0;
    if (!in.U16(triangleCount) || !in.Fits(triangleCount, 8))
        return false;
    mTriangles.resize(triangleCount);
    for (SkinTriangle& t : mTriangles) {
        // A stored triangle takes 8 bytes: three corner indices and two bytes that are passed
        // over. The class is not stored, so it gets a starting value.
        if (!ReadWords(in, t.mCorners, 3) || !in.Skip(2))
            return false;
        t.mClass = kSkinTriangle_Culled;
    }
    if (!ReadQuads(in, mGroups))
        return false;

    uint32_t wordCount = 0;
    if (!in.U32(wordCount) || !in.Fits(wordCount, 2))
        return false;
    mNormalWords.resize(wordCount);
    return ReadWords(in, mNormalWords.data(), static_cast<int>(wordCount));
}

bool SkinRes::ReadTextures(Stream* stream)
{
    StreamReader in(stream);
    uint16_t count = 0;
    // The smallest possible entry is 4 bytes: a length word, an empty path and the two bytes
    // skipped after it.
    if (!in.U16(count) || !in.Fits(count, 4))
        return false;
    GEngine* engine = EngineGlobals::mApplication;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t length = 0;
        if (!in.U16(length) || !in.Fits(length, 1))
            return false;
        std::string path(length, '\0');
        if (!in.Bytes(path.data(), length) || !in.Skip(2))
            return false;
        // The stored length may take in a terminator or padding, so the path is cut at its first
        // zero byte. Only the part after the last backslash is used: "art\skins\arm.bmp" loads
        // "arm.bmp".
        path.resize(std::strlen(path.c_str()));
        size_t slash = path.find_last_of('\\');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        ResourceHandle handle = 0;
        Texture* texture = nullptr;
        if (engine) {
            handle = engine->LoadTexture(name.c_str(), 1);
            engine->LockTexture(handle);
            texture = engine->GetTexture(handle);
        }
        // Both lists grow together, even without an engine, so that a material's texture index
        // means the same entry as in the stream and FindTextureHandle can pair them. Adding each
        // entry at once also lets Free unlock the textures taken before a failed read.
        mTextureHandles.push_back(handle);
        mTextures.push_back(texture);
    }
    return true;
}

bool SkinRes::ReadMaterials(Stream* stream)
{
    StreamReader in(stream);
    uint16_t count = 0;
    if (!in.U16(count) || !in.Fits(count, 2))
        return false;
    mMaterials.assign(count, SkinMaterial());
    for (SkinMaterial& material : mMaterials) {
        uint16_t slotCount = 0;
        if (!in.Skip(2) || !in.Name(material.mName, SkinMaterial::kNameSize) || !in.U16(slotCount) ||
            !in.Fits(slotCount, 4))
            return false;
        for (uint16_t s = 0; s < slotCount; ++s) {
            uint16_t mode = 0;
            uint16_t textureIndex = 0;
            // Every slot is read and its index checked, but only the first one sets the material's
            // mode and texture. The texture list must therefore be filled before the materials are
            // read.
            if (!in.U16(mode) || !in.U16(textureIndex) || textureIndex >= mTextures.size())
                return false;
            if (s == 0) {
                material.mMode = mode;
                material.mTexture = mTextures[textureIndex];
            }
        }
        uint16_t second = 0;
        float colour[3];
        float ignored[4];
        float transparency = 0.0f;
        // The ignored values must still be consumed, because the next material starts right behind
        // them.
        if (!in.U16(second) || !in.Floats(colour, 3) || !in.Floats(ignored, 4) || !in.F32(transparency) ||
            !in.Skip(1) || !in.Floats(ignored, 3))
            return false;
        material.mSecondValue = second;
        // The first component goes to the lowest byte: (1.0, 0.5, 0.0) becomes 0x0080FF.
        material.mColour = RoundLowByte(255.0f * colour[2]) << 16 | RoundLowByte(255.0f * colour[1]) << 8 |
                           RoundLowByte(255.0f * colour[0]);
        material.mAlpha = AlphaOfTransparency(transparency);
    }
    // The groups were read with the geometry, before the number of materials was known, so their
    // material indices are tested here and not in CheckIndices. SortGroups and FindMaterial use
    // them without another test.
    for (const SkinMaterialGroup& group : mGroups)
        if (group.mMaterial >= mMaterials.size())
            FatalErrorf("Skin %s: Material index %d is out of range", mName, group.mMaterial);
    return true;
}

bool SkinRes::ReadGrips(Stream* stream, std::vector<GripRecord>& out)
{
    StreamReader in(stream);
    uint16_t count = 0;
    if (!in.U16(count) || !in.Fits(count, 2 + 48 + 2))
        return false;
    out.assign(count, GripRecord());
    for (GripRecord& grip : out)
        if (!in.Name(grip.mName, GripRecord::kNameSize) || !in.Floats(grip.mTransform.m, 12) || !in.U16(grip.mBone))
            return false;
    return true;
}

// Needs the skeleton and all arrays in place. Passing it means that the indices tested below can
// be followed without bounds checks.
bool SkinRes::CheckIndices() const
{
    // Corners may name a loaded vertex or a blended one, so both count: 300 loaded and 20 blended
    // vertices allow indices 0 to 319.
    const size_t bufferSize = mVertices.size() + mBlendedCount;
    if (bufferSize > kMaxElements || mCorners.size() > kMaxElements || mTriangles.size() > kMaxElements)
        return false;
    const int boneCount = mTemplate->GetBoneCount();
    // A span may have no bone, but its vertices must be loaded ones. The sum is made in int, so
    // 65535 + 1 gives 65536 and does not wrap to a small value that would pass.
    for (const SkinBoneSpan& span : mSpans)
        if ((span.mBone != SkinBoneSpan::kNoBone && span.mBone >= boneCount) ||
            span.mFirstVertex + span.mVertexCount > static_cast<int>(mVertices.size()))
            return false;
    // Every blended record lies inside the byte block and names vertices of the buffer.
    size_t offset = 0;
    for (uint32_t k = 0; k < mBlendedCount; ++k) {
        if (offset + 2 > mBlended.size())
            return false;
        // A record is a source count followed by that many 6-byte pairs, so three sources take 20
        // bytes. Each size is tested before the bytes are read.
        uint32_t sources = GetU16(&mBlended[offset]);
        offset += 2;
        if (offset + sources * kBlendPairBytes > mBlended.size())
            return false;
        for (uint32_t s = 0; s < sources; ++s, offset += kBlendPairBytes)
            if (GetU16(&mBlended[offset]) >= bufferSize)
                return false;
    }
    const size_t groupCount = GetNormalGroupCount();
    if (groupCount > mCorners.size())
        return false;
    // Texture coordinates are stored as pairs of floats, so coordinate 299 starts at float 598 and
    // needs a list of 600.
    for (const SkinCorner& corner : mCorners)
        if (corner.mTexCoord * 2u >= mTexCoords.size() || corner.mVertex >= bufferSize ||
            corner.mNormalGroup >= groupCount)
            return false;
    for (const SkinTriangle& t : mTriangles)
        for (uint16_t c : t.mCorners)
            if (c >= mCorners.size())
                return false;
    for (const SkinMaterialGroup& group : mGroups)
        if (group.mFirstTriangle + group.mTriangleCount > static_cast<int>(mTriangles.size()))
            return false;
    // The lists start at the second word. Each is a count followed by that many triangle indices:
    // 2, 5, 9, 1, 7 holds one group with triangles 5 and 9 and another with triangle 7.
    size_t word = 1;
    for (size_t g = 0; g < groupCount; ++g) {
        if (word >= mNormalWords.size())
            return false;
        size_t count = mNormalWords[word++];
        if (word + count > mNormalWords.size())
            return false;
        for (size_t i = 0; i < count; ++i)
            if (mNormalWords[word + i] >= mTriangles.size())
                return false;
        word += count;
    }
    // Unlike a vertex span, a grip or gripper has no exemption for a missing bone.
    for (const std::vector<GripRecord>* list : {&mGrips, &mGrippers})
        for (const GripRecord& grip : *list)
            if (grip.mBone >= boneCount)
                return false;
    return true;
}

// Returns 1 on success and 0 at the first part that fails. After a failure the parts already read
// stay in place until the next Free.
int SkinRes::ReadGsm(Stream* stream)
{
    Free();
    if (!ReadTag(stream))
        return 0;
    mTemplate = new Skeleton(nullptr, "default");
    if (!mTemplate->Load(stream))
        return 0;
    mTemplate->Lock();
    if (!ReadGeometry(stream) || !ReadTextures(stream) || !ReadMaterials(stream) || !ReadGrips(stream, mGrips) ||
        !ReadGrips(stream, mGrippers) || !CheckIndices())
        return 0;
    // Must follow the checks, since the comparison looks up materials by the groups' indices.
    SortGroups();
    return 1;
}

void SkinRes::SortGroups()
{
    // Groups without a texture come first, then the rest by texture name regardless of case, so
    // groups sharing a texture end up side by side. Groups that compare equal keep their stream
    // order. Only the groups move; their triangle ranges stay valid because the triangles are left
    // alone.
    std::stable_sort(mGroups.begin(), mGroups.end(), [this](const SkinMaterialGroup& a, const SkinMaterialGroup& b) {
        const SkinMaterial& ma = mMaterials[a.mMaterial];
        const SkinMaterial& mb = mMaterials[b.mMaterial];
        if (!ma.mTexture || !mb.mTexture)
            return !ma.mTexture && mb.mTexture;
        return StrCompareNoCase(TextureNameOf(*this, ma), TextureNameOf(*this, mb)) < 0;
    });
}

// The first match wins, regardless of case. The pointer leads into mGrips and is valid only until
// the definition is freed or read again.
const GripRecord* SkinRes::FindGrip(const char* name) const
{
    for (const GripRecord& grip : mGrips)
        if (StrEqualNoCase(grip.mName, name))
            return &grip;
    return nullptr;
}

const GripRecord* SkinRes::FindGripper(const char* name) const
{
    for (const GripRecord& gripper : mGrippers)
        if (StrEqualNoCase(gripper.mName, name))
            return &gripper;
    return nullptr;
}

// Returns the first triangle of the first group using the material, in sorted group order, and not
// a material index. A material that no group uses gives -1, just like an unknown name.
int SkinRes::FindMaterial(const char* name) const
{
    for (const SkinMaterialGroup& group : mGroups)
        if (StrEqualNoCase(mMaterials[group.mMaterial].mName, name))
            return group.mFirstTriangle;
    return -1;
}

ResourceHandle SkinRes::FindTextureHandle(const Texture* texture) const
{
    for (size_t i = 0; i < mTextures.size(); ++i)
        if (mTextures[i] == texture)
            return mTextureHandles[i];
    return 0;
}

// The test is not symmetric. Grippers must agree in number, order and name, but the other
// definition may have extra grips at the end: 2 grips here against 5 there can pass, while the
// reverse call fails. Bone indices of grips and grippers are logged on a mismatch but not compared
// here.
int SkinRes::CheckCompatible(SkinRes& other)
{
    Load();
    Touch();
    other.Load();
    other.Touch();
    if (!mTemplate || !other.mTemplate || !mTemplate->CheckCompatible(*other.mTemplate))
        return 0;
    if (mGrippers.size() != other.mGrippers.size()) {
        DebugLog("%s has %d grippers, and %s has %d grippers", mName, static_cast<int>(mGrippers.size()), other.mName,
                 static_cast<int>(other.mGrippers.size()));
        return 0;
    }
    for (size_t i = 0; i < mGrippers.size(); ++i) {
        if (!StrEqualNoCase(mGrippers[i].mName, other.mGrippers[i].mName)) {
            DebugLog("Gripper mismatch: %s %s bone index = %d, %s %s bone index = %d", mName, mGrippers[i].mName,
                     mGrippers[i].mBone, other.mName, other.mGrippers[i].mName, other.mGrippers[i].mBone);
            return 0;
        }
    }
    for (size_t i = 0; i < mGrips.size(); ++i) {
        // A definition with fewer grips does not match the ones it lacks.
        const GripRecord* theirs = i < other.mGrips.size() ? &other.mGrips[i] : nullptr;
        if (!theirs || !StrEqualNoCase(mGrips[i].mName, theirs->mName)) {
            DebugLog("Grip mismatch: %s %s bone index = %d, %s %s bone index = %d", mName, mGrips[i].mName,
                     mGrips[i].mBone, other.mName, theirs ? theirs->mName : "", theirs ? theirs->mBone : -1);
            return 0;
        }
    }
    return 1;
}
