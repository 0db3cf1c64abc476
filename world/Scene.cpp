/*
 * Reads a scene from its .scn stream into solids, lights and spawned entities, draws it frame by
 * frame, and writes it back with its lightmaps. Load takes the header, the solids and then the
 * entities, and remembers where the entities end. Save relies on that position: it copies the
 * solids and entities before it unchanged and writes lightmap data after it. When Load accepts a
 * lightmap section, mStream becomes a temporary copy of it that stays open for paging.
 */
#include "world/Scene.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/ByteOrder.h"
#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/KeyValuePair.h"
#include "engine/MathUtils.h"
#include "engine/Rasterizer.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"
#include "game/tables/ParamList.h"
#include "platform/FileSystem.h"
#include "world/DynamicSolid.h"
#include "world/Frustum.h"
#include "world/QueuedPolygon.h"
#include "world/Lightmap.h"
#include "world/LightmapRecord.h"
#include "world/SceneLight.h"
#include "world/Skybox.h"
#include "world/WorldSolid.h"

namespace {

constexpr uint32_t kOffsetByteCount = 8;
constexpr uint32_t kOffsetEntityCount = 12;
constexpr uint32_t kOffsetSolidCount = 16;
constexpr uint32_t kOffsetLightmapRecords = 60;
constexpr uint32_t kOffsetLightmapOffset = 64;
constexpr uint32_t kEntityHeaderSize = 8;
// The smallest key/value pair: two lengths and two terminating zeros.
constexpr uint32_t kMinPairSize = 6;
constexpr int kMaxDirectory = 300;
constexpr int kPathSize = 260;
constexpr uint32_t kTempNames = 10;

GEngine* Engine() { return EngineGlobals::mApplication; }

bool SoftwareRasterizer()
{
    const GEngine* engine = Engine();
    return engine && engine->mRasterizerChoice == GEngine::kRasterizer_Software;
}

void ReportProgress(int done, int total)
{
    if (GEngine* engine = Engine())
        engine->OnLoadProgress(done, total);
}

[[noreturn]] void FailOpening(const char* name)
{
    if (GEngine* engine = Engine())
        engine->ErrorOpening(name);
    FatalErrorf("Error opening %s", name);
}

std::filesystem::path OnDisk(const std::string& path) { return PlatformResolvePath(path.c_str()); }

void RemoveFile(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove(OnDisk(path), error);
}

// A target that exists without its owner's write permission is never replaced.
bool WriteProtected(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(OnDisk(path), error);
    if (error || !std::filesystem::exists(status))
        return false;
    return (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

uint64_t FileLength(const std::string& path)
{
    std::error_code error;
    const uint64_t length = std::filesystem::file_size(OnDisk(path), error);
    return error ? 0 : length;
}

const char* SkyboxName(const void* item) { return static_cast<const Skybox*>(item)->GetName(); }

} // namespace

Scene::Scene(const char* name) : Resource(name), mSkyboxIndex(mSkyboxes, &SkyboxName, kListGrowBy)
{
    mSolids.SetOwnsElements(1);
    mLights.SetOwnsElements(1);
    mDecals.SetOwnsElements(1);
    mSkyboxes.SetOwnsElements(1);
}

Scene::~Scene()
{
    // A held lock would make Unload return at once. FreeContents is also called directly, because
    // Unload skips a scene that is not loaded, though AddLight or GetSkybox may have filled its
    // lists.
    mLockCount = 0;
    Unload();
    FreeContents();
}

std::string Scene::FileName() const { return std::string(mName) + ".scn"; }

void Scene::FailReading() const
{
    const std::string name = FileName();
    if (GEngine* engine = Engine())
        engine->ErrorReading(name.c_str());
    FatalErrorf("Error reading %s", name.c_str());
}

void Scene::DeleteStream()
{
    delete mStream;
    mStream = nullptr;
}

void Scene::Load()
{
    if (IsLoaded())
        return;
    Resource::Load();
    // Both pools get their full size here. The methods that hand out entries only advance a
    // counter and never grow them, so pointers and indexes into them stay valid.
    mLightRecords.assign(kDynamicLightRecords, DynamicLightRecord());
    mLightRefs.assign(kPolygonLightRefs, PolygonLightRef());
    uint8_t header[kHeaderSize];
    OpenAndCheckHeader(header);
    const uint32_t entityCount = GetU32(header + kOffsetEntityCount);
    const uint32_t solidCount = GetU32(header + kOffsetSolidCount);
    // Rejects counts that the rest of the stream cannot hold. The products are taken in 64 bits so
    // that a large count cannot wrap round and pass.
    if (uint64_t(solidCount) * Solid::kHeaderSize + uint64_t(entityCount) * kEntityHeaderSize >
        StreamRemaining(mStream))
        FailReading();
    const int total = int(entityCount + solidCount);
    ReportProgress(0, total);
    ReadSolids(solidCount, total);
    ReadEntities(entityCount, solidCount, total);
    mEntityEnd = mStream->Tell();
    const uint32_t offset = GetU32(header + kOffsetLightmapOffset);
    // The section is accepted only if it starts exactly where the entities ended and is not empty.
    // Otherwise, or with the software rasteriser, nothing more is read from the stream and it is
    // closed.
    if (offset == mEntityEnd && mEntityEnd < mStream->Size() && !SoftwareRasterizer())
        ReadLightmapSection(offset, GetU32(header + kOffsetLightmapRecords));
    else
        DeleteStream();
    mPolygonCount = 0;
    for (int i = 0; i < mSolids.GetCount(); ++i)
        mPolygonCount += mSolids.Get(i)->GetPolygonCount();
    if (mWorldSolid && mWorldSolid->mHasLightmaps)
        RebuildLightmaps();
}

void Scene::OpenAndCheckHeader(uint8_t* header)
{
    const std::string name = FileName();
    DeleteStream();
    FileManagerList* files = EngineGlobals::mFileManagers;
    mStream = files ? files->Open(name.c_str()) : nullptr;
    if (!mStream)
        FailOpening(name.c_str());
    if (!ReadExact(mStream, header, kHeaderSize) || GetU32(header) != kTag)
        FailReading();
    const uint32_t version = GetU32(header + 4);
    // The major version is in bits 8 to 15 and the minor in bits 0 to 7, so 0x0114 is shown as
    // 1.20.
    if (version != kVersion)
        FatalErrorf("Scene %s uses an unrecognized file version %d.%02d.  Expected: %d.%02d", mName,
                    int((version >> 8) & 0xFF), int(version & 0xFF), int(kVersion >> 8), int(kVersion & 0xFF));
    if (GetU32(header + kOffsetSolidCount) == 0 || GetU32(header + kOffsetEntityCount) == 0)
        FatalErrorf("%s does not contain any geometry", mName);
}

void Scene::ReadSolids(uint32_t count, int total)
{
    for (uint32_t i = 0; i < count; ++i) {
        Solid* solid = nullptr;
        if (i == 0)
            solid = mWorldSolid = new WorldSolid("wsolid", this);
        else
            solid = new DynamicSolid("dsolid", this);
        // mSolids owns the solid from here on; mWorldSolid is a second pointer to element 0, so
        // FreeContents only sets it to null.
        mSolids.Add(solid);
        if (!solid->Load(mStream, nullptr))
            FailReading();
        ReportProgress(int(i + 1), total);
    }
}

void Scene::ReadEntities(uint32_t count, uint32_t solidCount, int total)
{
    GEngine* engine = Engine();
    const ResourceHandle handle = engine ? engine->LoadScene(mName, 0) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t bytes[kEntityHeaderSize];
        if (!ReadExact(mStream, bytes, kEntityHeaderSize))
            FailReading();
        const uint32_t pairCount = GetU32(bytes);
        const uint32_t entityNumber = GetU32(bytes + 4);
        // With 100 bytes left, 16 pairs (96 bytes) pass and 17 (102 bytes) fail, which bounds the
        // loop below by the real data.
        if (uint64_t(pairCount) * kMinPairSize > StreamRemaining(mStream))
            FailReading();
        ParamList params;
        for (uint32_t k = 0; k < pairCount; ++k) {
            auto* pair = new KeyValuePair;
            if (!pair->Read(mStream)) {
                delete pair;
                FailReading();
            }
            params.Add(pair);
        }
        int lightIndex = -1;
        if (StrEqualNoCaseN(params.GetString("classname"), "light", 5))
            lightIndex = mLights.Add(SceneLight::CreateFromEntity(this, params));
        // Both numbers are passed one higher, which leaves 0 to mean no light, since lightIndex
        // stays -1 for other entities.
        if (engine)
            engine->SpawnEntity(handle, &params, int(entityNumber + 1), lightIndex + 1);
        ReportProgress(int(solidCount + i + 1), total);
    }
}

void Scene::ReadLightmapSection(uint32_t offset, uint32_t recordCount)
{
    const uint32_t size = mStream->Size();
    std::string directory = PlatformCurrentDirectory().substr(0, kMaxDirectory);
    if (directory.empty() || directory.back() != '\\')
        directory += '\\';
    // Another game in the same directory may be paging from one of the ten names: take one that
    // nothing holds, created exclusively, and touch no file that exists.
    const uint32_t first = NextRandom() % kTempNames;
    char name[kTempNameSize] = {};
    auto* temp = new StdioStream;
    // Starting from 7, the names tried are temp7, temp8, temp9, temp0 and so on, each at most
    // once, until one can be created.
    for (uint32_t k = 0; k < kTempNames && !temp->IsOpen(); ++k) {
        const std::string candidate = directory + "temp" + std::to_string((first + k) % kTempNames) + ".$$$";
        StrCopyN(name, candidate.c_str(), kTempNameSize);
        temp->CreateNew(name);
    }
    if (!temp->IsOpen()) {
        delete temp;
        FatalErrorf("Error creating temporary file %s", name);
    }
    // Only a file made here is deleted when the scene is unloaded.
    StrCopyN(mTempName, name, kTempNameSize);
    // Copying starts at offset, so position 0 of the temporary file is the start of the lightmap
    // section. A short copy is caught before the scene stream is given up.
    if (!mStream->Seek(offset) || mStream->CopyBytes(temp, size - offset) != size - offset || !temp->Seek(0)) {
        delete temp;
        FailReading();
    }
    DeleteStream();
    mStream = temp;
    if (uint64_t(recordCount) * LightmapRecord::kFileSize > StreamRemaining(mStream))
        FailReading();
    // Light records come first and the solids' lightmaps after them, the order in which Save
    // writes them; the reads are sequential, so both sides must change together.
    for (uint32_t i = 0; i < recordCount; ++i)
        if (!LightmapRecord::Read(this, mStream))
            FailReading();
    for (int i = 0; i < mSolids.GetCount(); ++i)
        if (!mSolids.Get(i)->LoadLightmaps(mStream))
            FailReading();
    if (!CheckLightmapSection(*this))
        FailReading();
}

void Scene::FreeContents()
{
    // The stream may be the temporary file itself, and some systems refuse to remove a file that
    // is still open, so it is closed first.
    DeleteStream();
    if (mTempName[0]) {
        std::remove(PlatformResolvePath(mTempName).c_str());
        mTempName[0] = 0;
    }
    mLightRecords.clear();
    mLightRecords.shrink_to_fit();
    mLightRefs.clear();
    mLightRefs.shrink_to_fit();
    mLights.DeleteAll(1);
    mSolids.DeleteAll(1);
    mDecals.DeleteAll(1);
    // The index gets its names from the elements of mSkyboxes, so it is reset while they still
    // exist.
    mSkyboxIndex.Reset();
    mSkyboxes.DeleteAll(1);
    mWorldSolid = nullptr;
    mLightRecordsUsed = 0;
    mLightRefsUsed = 0;
    mPolygonCount = 0;
    mEntityEnd = 0;
}

void Scene::Unload()
{
    if (!IsLoaded() || mLockCount > 0)
        return;
    FreeContents();
    Resource::Unload();
}

// Returns 1 once the new file is in place and reopened, and 0 when no file is found, nothing has
// been loaded (mEntityEnd is 0) or writing fails. Solids and entities come from the existing file,
// so changes made to them in memory are not saved.
int Scene::Save()
{
    FileManagerList* files = EngineGlobals::mFileManagers;
    const std::string name = FileName();
    char path[kPathSize] = {};
    if (!files || !files->Exists(name.c_str(), path, kPathSize) || !path[0] || mEntityEnd < kHeaderSize)
        return 0;
    const bool inArchive = StrEqualNoCase(path, name.c_str()) != 0;
    std::string target = path;
    if (inArchive) {
        target = "c:\\" + name;
        MessageBoxf("Scene is in a resource file -- writing modified scene to %s", target.c_str());
    }
    // The cells' lightmap blocks are paged from the stream that is about to be replaced.
    if (mWorldSolid)
        for (int c = 1; c <= mWorldSolid->GetCellCount(); ++c)
            mWorldSolid->GetCell(c)->LoadLightmaps(nullptr);

    // mStream may be the temporary copy, which holds only the lightmap section, so the scene file
    // is opened again to supply the header, solids and entities.
    DeleteStream();
    if (inArchive) {
        mStream = files->Open(name.c_str());
    } else {
        auto* source = new StdioStream;
        if (source->Open(path, kStreamMode_Read))
            mStream = source;
        else
            delete source;
    }
    if (!mStream)
        FailOpening(name.c_str());
    uint8_t header[kHeaderSize];
    if (!mStream->Seek(0) || !ReadExact(mStream, header, kHeaderSize))
        return 0;

    // The new file is written beside the target and only renamed into place once complete.
    const std::string temp = target + ".$$$";
    StdioStream out;
    if (WriteProtected(target) || !out.Open(temp.c_str(), kStreamMode_ReadWrite)) {
        MessageBoxf("Cannot create %s", temp.c_str());
        return 0;
    }
    auto fail = [&]() {
        out.Close();
        RemoveFile(temp);
        return 0;
    };
    // The old header is copied too and holds the place until the patched one overwrites it, once
    // the size and record count are known.
    if (!mStream->Seek(0) || mStream->CopyBytes(&out, mEntityEnd) != mEntityEnd)
        return fail();
    // Load accepts the section only when this offset equals the position where it finished reading
    // the entities.
    PutU32(header + kOffsetLightmapOffset, mEntityEnd);
    uint32_t records = 0;
    for (int i = 0; i < mLights.GetCount(); ++i) {
        SceneLight* light = mLights.Get(i);
        for (int k = 0; k < light->GetLightmapRecordCount(); ++k, ++records)
            if (!light->GetLightmapRecord(k)->Write(this, &out))
                return fail();
    }
    for (int i = 0; i < mSolids.GetCount(); ++i)
        if (!mSolids.Get(i)->SaveLightmaps(&out))
            return fail();
    const uint32_t size = out.Size();
    PutU32(header + kOffsetByteCount, size - kHeaderSize);
    PutU32(header + kOffsetLightmapRecords, records);
    if (!out.Seek(0) || out.Write(header, kHeaderSize) != kHeaderSize)
        return fail();
    out.Close();
    // Checking the length on disk after closing catches data lost in the final flush while the old
    // scene is still in place.
    if (FileLength(temp) != size)
        return fail();
    // The source may be the very file being replaced, so it is closed before the rename. If the
    // rename fails, the scene is opened again under its name.
    DeleteStream();
    std::error_code error;
    std::filesystem::rename(OnDisk(temp), OnDisk(target), error);
    if (error) {
        RemoveFile(temp);
        mStream = files->Open(name.c_str());
        return 0;
    }
    mStream = files->Open(name.c_str());
    if (!mStream)
        FailOpening(name.c_str());
    if (GEngine* engine = Engine())
        engine->mLightmapCacheSize = kSavedLightmapBudget;
    return 1;
}

void Scene::Render(RenderObject** objects, int objectCount, RenderObject** overlays, int overlayCount)
{
    if (!IsLoaded())
        Load();
    if (GEngine* engine = Engine(); engine && engine->mTextureQualityDirty) {
        if (engine->mTextureMode == GEngine::kRenderMode_Lightmapped && mWorldSolid && mWorldSolid->mHasLightmaps)
            RebuildLightmaps();
        engine->mTextureQualityDirty = 0;
    }
    Rasterizer* r = EngineGlobals::mRasterizer;
    if (r)
        r->BeginFrame();
    Frustum* root = MakeRootView();
    if (mWorldSolid)
        mWorldSolid->Render(root, objects, objectCount);
    if (root) {
        root->DrawQueuedPolygons(QueuedPolygons(), QueuedPolygonCount());
        DropQueuedPolygons(0);
    }
    if (mWorldSolid)
        mWorldSolid->PostRender();
    for (int i = 0; i < objectCount; ++i)
        if (objects[i])
            objects[i]->PostRender();
    // The pools keep their storage and hand out the same entries again next frame, so records and
    // links obtained while drawing are meaningless after this point.
    mLightRecordsUsed = 0;
    mLightRefsUsed = 0;
    if (GEngine* engine = Engine(); engine && root)
        engine->DrawDebugLines(root);
    // Overlays are drawn with no view and no object list, so a Render used this way must accept
    // null for both.
    for (int i = 0; i < overlayCount; ++i)
        if (overlays[i])
            overlays[i]->Render(nullptr, nullptr, 0);
    if (r)
        r->EndFrame();
    if (EngineGlobals::mFrameCounter % kEvictInterval == 0)
        EvictLightmaps();
    ++EngineGlobals::mVisitStamp;
}

Frustum* Scene::MakeRootView()
{
    const Rasterizer* r = EngineGlobals::mRasterizer;
    const Camera* camera = r ? r->mCamera : nullptr;
    // The engine's camera is only a fallback for when the rasteriser has none. With no camera, no
    // Frustum to take or a failed Init, the result is null, and Render then skips the queued
    // polygons and debug lines.
    if (!camera)
        if (const GEngine* engine = Engine())
            camera = engine->mCamera;
    Frustum* root = camera ? Frustum::Take() : nullptr;
    if (!root || !root->Init(this, camera->mEye, camera->mView, nullptr, Frustum::kRootPlanes, 1, nullptr, nullptr))
        return nullptr;
    return root;
}

DynamicLightRecord* Scene::AllocDynamicLightRecord()
{
    // Gives null when the pool is used up, and also before Load has sized it, so callers must
    // check.
    if (mLightRecordsUsed >= int(mLightRecords.size()))
        return nullptr;
    return &mLightRecords[size_t(mLightRecordsUsed++)];
}

// link packs a polygon's light list into 32 bits: the first record's index in the low half and the
// mLightRefs index of the next entry in the high half, 0xFFFF for none. Later records go in
// directly behind the first. With no refs used yet, adding records 3, 5 and 8 gives 0xFFFF0003,
// 0x00000003 and 0x00010003, chained as 3, 8, 5. A full pool leaves link unchanged. The record
// must point into mLightRecords, since its index is a pointer difference.
void Scene::AddPolygonLightRef(const DynamicLightRecord* record, uint32_t& link)
{
    if (mLightRefsUsed >= int(mLightRefs.size()))
        return;
    const auto index = uint16_t(record - mLightRecords.data());
    if (link == 0xFFFFFFFF) {
        link = 0xFFFF0000u | index;
        return;
    }
    mLightRefs[size_t(mLightRefsUsed)] = PolygonLightRef{index, uint16_t(link >> 16)};
    link = (link & 0xFFFF) | (uint32_t(mLightRefsUsed) << 16);
    ++mLightRefsUsed;
}

Skybox* Scene::GetSkybox(const char* name)
{
    if (auto* known = static_cast<Skybox*>(mSkyboxIndex.FindByName(name)))
        return known;
    auto* skybox = new Skybox(name);
    // The index is given the position in mSkyboxes, which owns the skybox, so a later request for
    // the same name finds it until FreeContents runs.
    mSkyboxIndex.InsertByName(mSkyboxes.Add(skybox));
    return skybox;
}

int Scene::AddLight(SceneLight* light) { return mLights.Add(light); }

uint32_t Scene::MemoryUsage(uint32_t* secondary) const
{
    uint64_t total = 0;
    uint32_t second = 0;
    for (int i = 0; i < mSolids.GetCount(); ++i) {
        uint32_t s = 0;
        total += mSolids.Get(i)->MemoryUsage(&s);
        second += s;
    }
    for (int i = 0; i < mLights.GetCount(); ++i)
        total += mLights.Get(i)->GetMemoryUsage(nullptr);
    total += uint64_t(mDecals.GetCount()) * sizeof(DecalRecord);
    for (int i = 0; i < mSkyboxes.GetCount(); ++i) {
        uint32_t s = 0;
        total += mSkyboxes.Get(i)->MemoryUsage(&s) + sizeof(void*);
        second += s;
    }
    // The dynamic-light pools count at their full size, however few entries are in use; lights and
    // decals add nothing to the secondary figure.
    total += mLightRecords.size() * sizeof(DynamicLightRecord) + mLightRefs.size() * sizeof(PolygonLightRef);
    if (secondary)
        *secondary = second;
    return uint32_t(total);
}
