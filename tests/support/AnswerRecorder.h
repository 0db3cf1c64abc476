#pragma once

#include <vector>

#include "engine/UIObject.h"

// A window's target that keeps the codes it is sent, in order.
class AnswerRecorder : public UIObject {
public:
    int HandleMessage(int code, void*, int) override
    {
        codes.push_back(code);
        return 0;
    }
    std::vector<int> codes;
};
