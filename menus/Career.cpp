#include "menus/Career.h"

Career::Career() = default;
Career::~Career() = default;

const char* Career::GetMissionName() const { return ""; }
int Career::Query(int, int, int) const { return 0; }
int Career::FindMissionRecord(const char*, int, const char*) const { return 0; }
void Career::TallyCharacters(int) {}

int Career::CheckCareerEnd(int* won) const
{
    if (won)
        *won = 0;
    return 0;
}

int Career::GetEntryPort(int) const { return 0; }
void Career::UpdateMissionCounters() {}
void Career::LoadMissionObjectives() {}
