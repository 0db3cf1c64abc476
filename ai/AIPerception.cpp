#include "ai/AIPerception.h"

AIPerception::~AIPerception()
{
    delete[] mHostages;
    delete[] mSuspects;
    delete[] mOfficers;
}

void AIPerception::Allocate() {}
