#pragma once

#include <string>

#include "tools/lib/SceneWriter.h"

// Compiles a readable map description into scene data. The description is line based ("#" starts
// a comment):
//
//   cell NAME X0 Y0 Z0 X1 Y1 Z1 floor=TEX wall=TEX ceiling=TEX|none [sky=NAME]
//       a box room; rooms never overlap and stand a wall's thickness apart
//   doorway NAME CELL_A CELL_B CENTRE WIDTH HEIGHT
//       an opening through the wall between two rooms, centred on the wall's horizontal axis,
//       from the higher of the two floors up; the passage belongs to CELL_A
//   mirror NAME CELL FACE U0 U1 Y0 Y1 [texture=TEX]
//       a mirror on the wall FACE (-x, +x, -z or +z) of a room: a portal without a target
//   block NAME ROOM X0 Y0 Z0 X1 Y1 Z1 [texture=TEX] [code=N]
//       a static block inside a room, part of the world; code (0 to 0xFFF) replaces the low bits
//       of its solid's contents word, the surface code that traces report (128: a cover wall)
//   stairs NAME ROOM X0 Z0 X1 Z1 RISING TOP STEPS [texture=TEX] [code=N]
//       a flight of STEPS blocks standing on the room's floor over the footprint, rising toward
//       RISING (-x, +x, -z or +z) in equal steps up to TOP above the floor
//   solid NAME X0 Y0 Z0 X1 Y1 Z1 texture=TEX [hidden]
//       a movable box solid (door leaves, trigger volumes), in world position
//   entity CLASSNAME
//     KEY VALUE...          one pair per line; the value is the rest of the line
//     @solid NAME           the entity's movable solid
//     @cell NAME            the key "cell_index" with the room's scene index (from 0)
//   end
//
// The world solid gets an axis-aligned BSP whose leaves outside the rooms are solid, inward-facing
// wall polygons sorted by leaf, exactly 13 cells (unused ones stay empty), a portal pair per
// doorway and a polygon tree per cell. Returns false with a message naming the line on an error.
bool CompileScene(const std::string& description, SceneData& out, std::string& error);

// The contents word of the solid leaves and the cell count the game requires.
constexpr uint16_t kCompiledSolidContents = 0x10FF;
constexpr uint32_t kCompiledCellCount = 13;
