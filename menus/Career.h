#pragma once

#include <cstdint>

// The player's career: the officer roster, the missions played and their records. Without a
// running career every query answers "nothing recorded".
class Career {
public:
    Career();
    ~Career();

    // The current mission's name ("" when none).
    const char* GetMissionName() const;
    // Query 21 (-1, 0): 1 when every objective of the current mission allows success.
    int Query(int what, int a, int b) const;
    // How many game events of the kind were recorded in the mission (null: the current one),
    // of the participant when one is named.
    int FindMissionRecord(const char* mission, int kind, const char* participant) const;
    // Records a game event (kind in the low byte) in the current mission.
    void TallyCharacters(int eventWord);
    // 1 when the running career has ended; *won tells how.
    int CheckCareerEnd(int* won) const;
    // The current entry-port index.
    int GetEntryPort(int which) const;
    // Books the finished mission's time and counters.
    void UpdateMissionCounters();
    // Reads the current mission's objectives at server start.
    void LoadMissionObjectives();

    // Non-zero while a career is running.
    int32_t mRunning = 0;
};
