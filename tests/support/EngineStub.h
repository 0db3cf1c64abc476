#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GEngine.h"

// A GEngine whose own operations only write down what reached them, one text per call
// ("Tick 1234", "OnKeyDown 65", "OnDisplayPaused", "Message 7"), in order, in mCalls.
class EngineStub : public GEngine {
public:
    int HandleMessage(int code, void* data, int size) override;
    void Reserved() override;
    void OnInit() override;
    void OnChar(int character, int keyData) override;
    void OnKeyDown(int key, int keyData) override;
    void OnKeyUp(int key, int keyData) override;
    int OnSysChar(int character, int keyData) override;
    int OnSysKeyDown(int key, int keyData) override;
    int OnSysKeyUp(int key, int keyData) override;
    void OnLButtonDown(WindowPoint point) override;
    void OnLButtonUp(WindowPoint point) override;
    void OnMButtonDown(WindowPoint point) override;
    void OnMButtonUp(WindowPoint point) override;
    void OnMouseMove(WindowPoint point) override;
    void OnRButtonDown(WindowPoint point) override;
    void OnRButtonUp(WindowPoint point) override;
    void Tick(uint32_t timeMs) override;
    void OnDisplayPaused() override;
    void OnDisplayResumed() override;

    // What the system-key operations answer.
    int mSysKeyResult = 0;
    std::vector<std::string> mCalls;

private:
    void Note(const std::string& text) { mCalls.push_back(text); }
    void NotePoint(const char* name, WindowPoint point);
};
