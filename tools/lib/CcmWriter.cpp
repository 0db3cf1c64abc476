/*
 * Parses a text pattern into plain floor heights, then builds one navigation cell after another
 * from them and collects their records in a memory stream. PatternReader finishes the whole text
 * before any cell is built, so a bad pattern leaves the output bytes untouched. The stream is
 * sized up front from the number of floors read, which relies on each accepted cell being
 * complete.
 */
#include "tools/lib/CcmWriter.h"

#include <memory>
#include <sstream>

#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"
#include "engine/ByteOrder.h"
#include "engine/Stream.h"

namespace {

struct CellPattern {
    int sx = 0, sy = 0, sz = 0;
    // Floor height per cube in index order; -1 for none.
    std::vector<int> floors;
};

// Reads line by line and stops at the first error. Its line count and level state carry over
// between statements, so one reader serves one text.
class PatternReader {
public:
    bool Read(const std::string& text, std::vector<CellPattern>& cells, std::string& error)
    {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            ++mLine;
            std::istringstream in(line);
            std::string word;
            if (!(in >> word) || word.rfind("//", 0) == 0)
                continue;
            if (!Statement(word, in, cells))
                break;
        }
        // Statement checks a cell for completeness only when the next one starts, so the last cell
        // is checked here.
        if (mError.empty() && !cells.empty() && !Complete(cells.back()))
            Fail("cell " + std::to_string(cells.size()) + " ends before all its rows");
        if (mError.empty() && cells.empty())
            Fail("no cell");
        error = mError;
        return mError.empty();
    }

private:
    bool Fail(const std::string& message)
    {
        mError = "line " + std::to_string(mLine) + ": " + message;
        return false;
    }
    static bool Complete(const CellPattern& c) { return int(c.floors.size()) == c.sx * c.sy * c.sz; }

    bool Statement(const std::string& word, std::istringstream& in, std::vector<CellPattern>& cells)
    {
        if (word == "cell") {
            if (!cells.empty() && !Complete(cells.back()))
                return Fail("a cell starts before the last one has all its rows");
            CellPattern c;
            in >> c.sx >> c.sz;
            // The level count is optional and becomes 1 when it cannot be read. A missing row
            // count leaves sz at 0, which the range check below refuses.
            if (!(in >> c.sy))
                c.sy = 1;
            if (c.sx < 1 || c.sz < 1 || c.sy < 1 || c.sx > 1000 || c.sz > 1000 || c.sy > 100)
                return Fail("a cell needs 1 to 1000 columns and rows and 1 to 100 levels");
            cells.push_back(c);
            mLevelRows = -1;
            return true;
        }
        if (cells.empty())
            return Fail("a pattern starts with a cell");
        CellPattern& c = cells.back();
        if (word == "level") {
            // Zero rows pass this test, because a level line that has stored nothing yet can be
            // repeated without shifting the floors.
            if (mLevelRows > 0 && mLevelRows < c.sz)
                return Fail("a level starts before the last one has all its rows");
            if (int(c.floors.size()) == c.sx * c.sy * c.sz)
                return Fail("more levels than the cell has");
            mLevelRows = 0;
            return true;
        }
        if (mLevelRows < 0 || mLevelRows >= c.sz)
            return Fail("a row outside a level");
        // The caller has already taken the row's first token as the statement word, so it is put
        // back in front of the rest.
        std::istringstream row(word + " " + std::string(std::istreambuf_iterator<char>(in), {}));
        std::string token;
        int n = 0;
        while (row >> token) {
            int floor = -1;
            if (token != "#") {
                size_t used = 0;
                try {
                    floor = std::stoi(token, &used);
                } catch (...) {
                    used = 0;
                }
                // std::stoi accepts a numeric prefix: "12x" uses 2 of 3 characters and is refused
                // here. As negative numbers are refused too, only "#" can store -1.
                if (used != token.size() || floor < 0 || floor > 36)
                    return Fail("'" + token + "' is neither a floor height 0 to 36 nor #");
            }
            c.floors.push_back(floor);
            ++n;
        }
        if (n != c.sx)
            return Fail("a row needs " + std::to_string(c.sx) + " cubes");
        ++mLevelRows;
        return true;
    }

    int mLine = 0;
    // Rows read in the current level; -1 until the cell's first level line, so that rows before it
    // are refused.
    int mLevelRows = -1;
    std::string mError;
};

} // namespace

bool WriteSyntheticCcm(const std::string& pattern, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<CellPattern> cells;
    if (!PatternReader().Read(pattern, cells, error))
        return false;
    MemoryStream stream;
    size_t total = 0;
    for (const CellPattern& c : cells)
        total += c.floors.size();
    // Room for one record per cube of all cells, plus the 4 bytes of the end marker.
    stream.SetBuffer(nullptr, uint32_t(total * Cube::kRecordSize + 4), true, 2);
    for (const CellPattern& c : cells) {
        auto cell = std::make_unique<CubeCell>();
        const float corner[3] = {0.0f, 0.0f, 0.0f};
        cell->SetGrid(corner, c.sx, c.sy, c.sz, c.sy > 1);
        // MakeCubes is given one zeroed record per cube; the loop below then sets the heights and
        // usable flags.
        std::vector<uint8_t> zeros(c.floors.size() * Cube::kRecordSize);
        MemoryStream blank;
        blank.SetBuffer(zeros.data(), uint32_t(zeros.size()), false, 1);
        cell->MakeCubes(0, &blank);
        for (size_t k = 0; k < c.floors.size(); ++k) {
            Cube& cube = *cell->GetCube(int32_t(k));
            for (int s = 0; s < Cube::kSubSquares; ++s) {
                cube.mFloorHeight[s] = int8_t(c.floors[k]);
                // A cube without a floor keeps -1 as its floor height but gets 0 as its fit
                // height, and its sub-squares are marked unusable.
                cube.mFitHeight[s] = int8_t(c.floors[k] < 0 ? 0 : c.floors[k]);
                cube.SetUsable(s, c.floors[k] >= 0);
            }
        }
        // Heights and usable flags must be final before the cubes are linked, and the links before
        // the records are written.
        cell->LinkCubes();
        cell->WriteCubes(&stream);
    }
    uint8_t marker[4];
    PutU32(marker, CubeCellMap::kEndMarker);
    stream.Write(marker, 4);
    out.assign(stream.GetData(), stream.GetData() + stream.Size());
    return true;
}
