#include "ai/navigation/CubeCellMap.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ai/navigation/CubeCell.h"
#include "engine/ByteOrder.h"
#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/Stream.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "platform/MessageBox.h"
#include "platform/WindowSystem.h"

namespace {

constexpr float kNoBounds = 1e8f;
constexpr int kMaxPath = 260;
constexpr int kDoorOpen = 2;

bool IsKept(cell* room)
{
    return room->mBoundBox1.Get().x < kNoBounds && room->mMultiLevels.Get() != 2 && !*room->mAssociatedCell.Get();
}

void OpenAllDoors()
{
    EntityIterator doors;
    while (GameEntity* e = doors.NextOfClass("door"))
        if (door* d = AsDoor(e))
            d->SetOpenState(kDoorOpen);
}

void ResetAllDoors()
{
    EntityIterator doors;
    while (GameEntity* e = doors.NextOfClass("door"))
        if (door* d = AsDoor(e))
            d->InitState();
}

} // namespace

CubeCellMap::~CubeCellMap() { FreeCells(); }

void CubeCellMap::FreeCells()
{
    delete[] mCells;
    mCells = nullptr;
    mCellCount = 0;
}

void CubeCellMap::SetNodes(AIWaypoint* waypoints, int16_t waypointCount, AIThreat* threats, int16_t threatCount)
{
    mWaypointRecords = waypoints;
    mWaypointRecordCount = waypoints ? waypointCount : 0;
    mThreatRecords = threats;
    mThreatRecordCount = threats ? threatCount : 0;
}

CubeCell* CubeCellMap::GetCell(int index) const
{
    return mCells && index >= 0 && index < mCellCount ? &mCells[index] : nullptr;
}

int CubeCellMap::CollectKeptCells(cell** out, int capacity)
{
    int count = 0;
    EntityIterator rooms;
    while (GameEntity* e = rooms.NextOfClass("cell")) {
        cell* room = AsCell(e);
        if (!room || !IsKept(room))
            continue;
        if (count == CubeCell::kMaxCells || count == capacity)
            FatalErrorf("Too many cells in this map.  Max is %d", CubeCell::kMaxCells);
        out[count++] = room;
    }
    return count;
}

bool CubeCellMap::AskCancelBuild(const char*, int, int)
{
    WindowMessage message;
    if (!GetWindowSystem().PeekMessageOfType(message, kWindowMessage_KeyDown) || message.wParam != kEscapeKey)
        return true;
    const GEngine* engine = EngineGlobals::mApplication;
    return !GetMessageBoxes().Ask(engine ? engine->mWindow : nullptr, "Cancel .ccm file creation?", "Create .ccm file");
}

bool CubeCellMap::Init(const char* scene)
{
    FreeCells();
    mBuilt = 0;
    cell* kept[CubeCell::kMaxCells];
    const int count = CollectKeptCells(kept, CubeCell::kMaxCells);
    mCells = new CubeCell[size_t(count)];
    mCellCount = int16_t(count);
    uint64_t cubes = 0;
    for (int i = 0; i < count; ++i) {
        mCells[i].SetMap(this);
        cubes += uint64_t(mCells[i].CountCubes(kept[i]));
    }

    const std::string name = std::string(scene) + ".ccm";
    Stream* stream = EngineGlobals::mFileManagers ? EngineGlobals::mFileManagers->Open(name.c_str()) : nullptr;
    if (stream) {
        const uint64_t end = cubes * Cube::kRecordSize;
        uint8_t marker[4] = {};
        const bool synced = end < UINT32_MAX && stream->Seek(uint32_t(end)) && stream->Read(marker, 4) == 4 &&
                            GetU32(marker) == kEndMarker;
        if (!synced) {
            stream->Close();
            delete stream;
            char text[512];
            std::snprintf(text, sizeof text,
                          "Cube Cell Map %s is out of sync with the .scn file.  AI Not Initialized.", scene);
            if (EngineGlobals::mApplication)
                EngineGlobals::mApplication->MessageBox(text);
            return false;
        }
        stream->Seek(0);
    } else {
        mBuilt = 1;
        OpenAllDoors();
    }

    for (int i = 0; i < count; ++i) {
        if (!mCells[i].Build(kept[i], i, stream)) {
            if (stream) {
                stream->Close();
                delete stream;
            }
            return false;
        }
    }
    if (stream) {
        stream->Close();
        delete stream;
        return true;
    }
    const bool written = WriteFile(scene);
    ResetAllDoors();
    return written;
}

bool CubeCellMap::WriteFile(const char* scene)
{
    std::string path = std::string(scene) + ".ccm";
    char found[kMaxPath + 1] = {};
    const std::string sceneFile = std::string(scene) + ".scn";
    if (EngineGlobals::mFileManagers && EngineGlobals::mFileManagers->Exists(sceneFile.c_str(), found, sizeof found)) {
        const size_t n = std::strlen(found);
        if (n >= 4)
            path = std::string(found, n - 4) + ".ccm";
    }
    StdioStream out;
    if (!out.Open(path.c_str(), 2))
        return false;
    for (int i = 0; i < mCellCount; ++i)
        mCells[i].WriteCubes(&out);
    uint8_t marker[4];
    PutU32(marker, kEndMarker);
    out.Write(marker, 4);
    out.Close();
    return true;
}

int16_t CubeCellMap::FindCellOfRoom(const GameEntity* entity) const
{
    for (int i = 0; i < mCellCount; ++i)
        if (mCells[i].HasRoom(entity))
            return int16_t(i);
    return -1;
}

int16_t CubeCellMap::FindCellIndex(const Vector3& world) const
{
    GameEntity* room = PointInCell(world);
    if (!room)
        return -1;
    const int16_t index = FindCellOfRoom(room);
    if (index < 0 || mCells[index].mWaypointCount == 0)
        return -1;
    return index;
}

void CubeCellMap::GetCellAndCube(const AIPoint& p, int16_t* cellIndex, int32_t* cubeIndex) const
{
    *cellIndex = -1;
    *cubeIndex = -1;
    if (!p.IsValid())
        return;
    Vector3 w;
    p.ToWorld(&w.x, &w.y, &w.z);
    *cellIndex = FindCellIndex(w);
    if (*cellIndex >= 0)
        *cubeIndex = mCells[*cellIndex].CubeIndexOfPoint(p);
}
