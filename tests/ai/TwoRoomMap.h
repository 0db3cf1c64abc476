#pragma once

// Room a with a doorway to room b, a waypoint in each: the compiled map the director's record and
// element tests start on.
inline constexpr const char* kTwoRoomMap = R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
entity worldspawn
end
entity cell
  TargetName a
  @cell a
end
entity cell
  TargetName b
  @cell b
end
entity waypointnode
  TargetName wa
  Origin 120 30 120
end
entity waypointnode
  TargetName wb
  Origin 360 30 120
end
)";
