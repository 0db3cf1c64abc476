/*
 * Loads or builds the table of cells that the AI navigates by, and tells which cell a point lies
 * in. Init goes over the same kept rooms twice: first to count cubes, which gives the place of the
 * file's end marker, then to have each cell read its records or measure itself. The file is a
 * plain run of cube records, so room order and cube counts are what tie it to the scene. Point
 * queries turn a point into a cell index, with -1 for none, and hand the rest to that CubeCell.
 * The records given to SetNodes serve the cells, so that call comes before Init.
 */
#include "ai/navigation/CubeCellMap.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ai/AIParameters.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "engine/ByteOrder.h"
#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/MathUtils.h"
#include "engine/Stream.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "platform/MessageBox.h"
#include "platform/WindowSystem.h"

namespace {

// A room whose bounding box has an x of 1e8 or more counts as having no bounds.
constexpr float kNoBounds = 1e8f;
constexpr int kMaxPath = 260;
constexpr int kMaxReadPath = 4096;
constexpr int kDoorOpen = 2;

bool IsKept(cell* room)
{
    return room->mBoundBox1.Get().x < kNoBounds && room->mMultiLevels.Get() != 2 && !*room->mAssociatedCell.Get();
}

// Doors are opened only for a measuring build, so that closed ones do not stand in the way of the
// measurement; Init resets them after the file is written.
void OpenAllDoors()
{
    EntityIterator doors;
    while (GameEntity* e = doors.NextOfClass("door"))
        if (door* d = AsDoor(e))
            d->SetOpenState(kDoorOpen);
}

// The first source of the list that holds the name, with the path it gives; null when none.
FileManager* FindSource(const char* name, char* path, int pathSize)
{
    FileManagerList* files = EngineGlobals::mFileManagers;
    for (int i = 0; files && i < files->GetCount(); ++i)
        if (files->GetAt(i)->Exists(name, path, pathSize))
            return files->GetAt(i);
    return nullptr;
}

// The map's file for reading, from the first source that holds it. A directory's file is read
// where it lies, seeking without copying it whole, so its size does not matter; an archive's
// comes as its copy. Null when no source holds it or it cannot be opened.
Stream* OpenMapFile(const char* name)
{
    char path[kMaxReadPath] = {};
    FileManager* source = FindSource(name, path, sizeof path);
    if (!source)
        return nullptr;
    // Only a directory source gives a path that can be opened directly; any other source has to
    // open the name itself.
    if (!dynamic_cast<DirFileManager*>(source))
        return source->Open(name);
    auto* file = new StdioStream;
    if (file->Open(path, kStreamMode_Read))
        return file;
    delete file;
    return nullptr;
}

// Beside the scene file when a directory holds it; for a scene in an archive, in the first
// directory of the "Paths"; else the relative name.
std::string MapFilePath(const char* scene)
{
    const std::string sceneFile = std::string(scene) + ".scn";
    char found[kMaxPath + 1] = {};
    FileManager* source = FindSource(sceneFile.c_str(), found, sizeof found);
    // The last four characters of the found path are the .scn suffix. For maps/house.scn the
    // length is 14, the first 10 characters are kept and the result is maps/house.ccm.
    const size_t n = std::strlen(found);
    // A path that fills the buffer may have been cut short.
    if (dynamic_cast<DirFileManager*>(source) && n >= 4 && n < size_t(kMaxPath))
        return std::string(found, n - 4) + ".ccm";
    // Reached with a source when that is no directory or its path was too long to rely on. Without
    // a source the loop does not run and the relative name is used.
    FileManagerList* files = EngineGlobals::mFileManagers;
    for (int i = 0; source && files && i < files->GetCount(); ++i)
        if (auto* directory = dynamic_cast<DirFileManager*>(files->GetAt(i)))
            return directory->GetFirstDirectory() + scene + ".ccm";
    return std::string(scene) + ".ccm";
}

} // namespace

CubeCellMap::~CubeCellMap() { FreeCells(); }

// Clearing the pointer and the count lets Init run again on the same map and makes GetCell answer
// null in between.
void CubeCellMap::FreeCells()
{
    delete[] mCells;
    mCells = nullptr;
    mCellCount = 0;
}

// Only the pointers are kept. A null array gets a count of 0 whatever was passed, so a loop
// bounded by the count does not touch it.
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
        // Tested before the store, so a list filled exactly to the limit is accepted, and the next
        // kept room is fatal instead of being written past the end.
        if (count == CubeCell::kMaxCells || count == capacity)
            FatalErrorf("Too many cells in this map.  Max is %d", CubeCell::kMaxCells);
        out[count++] = room;
    }
    return count;
}

// The message is looked at only when the peek found one, and the box appears only for Escape. The
// box's answer is inverted, since a yes there means stop and true here means go on.
bool CubeCellMap::AskCancelBuild(const char*, int, int)
{
    WindowMessage message;
    if (!GetWindowSystem().PeekMessageOfType(message, kWindowMessage_KeyDown) || message.wParam != kEscapeKey)
        return true;
    const GEngine* engine = EngineGlobals::mApplication;
    return !GetMessageBoxes().Ask(engine ? engine->mWindow : nullptr, "Cancel .ccm file creation?", "Create .ccm file");
}

// The previous cells are freed first, so pointers taken from GetCell do not survive a second call.
// mBuilt ends as 1 only when the cells were measured instead of read.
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
    Stream* stream = OpenMapFile(name.c_str());
    if (stream) {
        // With 1000 cubes of 72 bytes the marker must start at byte 72000. If the scene has since
        // gained one cube, the check looks at byte 72072, beyond the end of the 72004-byte file,
        // and refuses it. A total too large for the 32-bit seek is refused as well.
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
        // The check left the position behind the marker, while the cells read their records from
        // the start, one cell after another.
        stream->Seek(0);
    } else {
        mBuilt = 1;
        OpenAllDoors();
    }

    // The order must match the counting pass and WriteFile, because nothing in the file says where
    // one cell's records end. A null stream makes Build measure.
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
    // The result is held back so that the doors are reset even when the file could not be written.
    const bool written = WriteFile(scene);
    ResetAllDoorStates();
    return written;
}

bool CubeCellMap::WriteFile(const char* scene)
{
    const std::string path = MapFilePath(scene);
    const std::string temporary = path + ".tmp";
    // Starts at 4 for the end marker; ten cubes bring it to 724.
    uint64_t expected = 4;
    bool complete = false;
    {
        StdioStream out;
        if (!out.Open(temporary.c_str(), kStreamMode_Write))
            return false;
        for (int i = 0; i < mCellCount; ++i) {
            mCells[i].WriteCubes(&out);
            expected += uint64_t(mCells[i].mCubeCount) * Cube::kRecordSize;
        }
        uint8_t marker[4];
        PutU32(marker, kEndMarker);
        // The result of WriteCubes is not looked at, so a short cube write shows up here, as a
        // position other than the expected one.
        complete = out.Write(marker, 4) == 4 && out.Tell() == expected;
        out.Close();
    }
    // A full disk may only show when the buffered bytes are flushed at the close.
    if (complete) {
        StdioStream written;
        complete = written.Open(temporary.c_str(), kStreamMode_Read) && written.Size() == expected;
    }
    if (complete && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    // Also reached when the rename fails, so the temporary file does not stay behind.
    std::remove(temporary.c_str());
    return false;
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
    // A room outside the kept cells and a cell without waypoints both answer -1, so an index from
    // here always has at least one waypoint.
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

int16_t CubeCellMap::CellOfPoint(const AIPoint& p) const
{
    return p.IsValid() ? FindCellIndex(p.ToWorldPoint()) : int16_t(-1);
}

// q is both the wish and the answer. The static point remembers one position for all callers, so
// two characters standing outside the cells at different spots are traced again each time they
// alternate.
bool CubeCellMap::FindCube(const AIPoint& p, AIPoint& q) const
{
    // The last point reported, so that a character standing outside every cell is traced once.
    static AIPoint sLastTraced;
    const int16_t pointCell = CellOfPoint(p);
    if (pointCell < 0) {
        if (!p.IsSameLoose(sLastTraced)) {
            DebugTrace("Cube Cell not found for point at %d, %d, %d", TruncateToInt(p.x * 1.5), TruncateToInt(p.y * 1.5),
                       TruncateToInt(p.z * 1.5));
            sLastTraced.Assign(p);
        }
        return false;
    }
    // The cell lookup walks the server's cells: q placed where p is needs no second one.
    const bool atPoint = q.x == p.x && q.y == p.y && q.z == p.z;
    const int16_t cellIndex = atPoint ? pointCell : CellOfPoint(q);
    if (cellIndex < 0) {
        q.Assign(p);
        return false;
    }
    const CubeCell& target = mCells[cellIndex];
    // A usable cube is preferred; the standable search runs only when the first finds nothing.
    return target.FindNearestUsableCube(q) || target.FindNearestStandable(q);
}

// The first room speaks for the whole cell. An index outside the map answers false, so a true
// answer also proves that GetCell of the same index is not null.
bool CubeCellMap::IsRoomCleared(int16_t cellIndex) const
{
    const CubeCell* c = GetCell(cellIndex);
    return c && c->mRoomCount > 0 && c->mRooms[0]->mCleared.Get() != 0;
}

bool CubeCellMap::IsNearDoorwayWaypoint(const AIPoint& p) const
{
    const int16_t cellIndex = CellOfPoint(p);
    return cellIndex >= 0 && mCells[cellIndex].IsNearDoorwayWaypoint(p);
}

bool CubeCellMap::ArePointsLinked(const AIPoint& p, const AIPoint& q, uint8_t* same) const
{
    return AreCellsLinked(CellOfPoint(p), CellOfPoint(q), same);
}

// The existence checks come before the comparison, so two points without a cell, both -1, are not
// taken for the same cell. The link test runs one way, from a to b.
bool CubeCellMap::AreCellsLinked(int16_t a, int16_t b, uint8_t* same) const
{
    *same = 0;
    if (!GetCell(a) || !GetCell(b))
        return false;
    if (a == b) {
        *same = 1;
        return true;
    }
    return mCells[a].IsLinkedTo(b);
}

const AIPoint& CubeCellMap::PickRandomWaypoint(AIPositionList& avoid) const
{
    static const AIPoint sNoPoint;
    if (mCellCount <= 0)
        return sNoPoint;
    // One cell is drawn and no other is tried: when all its waypoints are seen, the answer is no
    // point even if another cell has a free one.
    const CubeCell& c = mCells[NextRandom() % mCellCount];
    const AIWaypoint* free[CubeCell::kMaxWaypoints];
    int count = 0;
    for (int i = 0; i < c.mWaypointCount; ++i)
        if (avoid.FindVisibleNear(c.mWaypoints[i]->mPoint, gAIParams.mCharacterProximity) < 0)
            free[count++] = c.mWaypoints[i];
    return count > 0 ? free[NextRandom() % count]->mPoint : sNoPoint;
}

void CubeCellMap::DumpAll(int mode) const
{
    for (int i = 0; i < mCellCount; ++i)
        mCells[i].Dump(mode);
}
