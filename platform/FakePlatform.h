#pragma once

#include "platform/FakeClock.h"
#include "platform/FakeDisplay.h"
#include "platform/FakeInput.h"
#include "platform/FakeMessageBoxes.h"
#include "platform/FakeWindowSystem.h"

// Installs the fake window system, input, message boxes, clock and display for its lifetime, and
// puts the previous ones back when it ends.
class FakePlatform {
public:
    FakeWindowSystem windows;
    FakeInput input;
    FakeMessageBoxes messageBoxes;
    FakeClock clock;
    FakeDisplaySystem display;

    FakePlatform()
        : mPreviousWindows(SetWindowSystem(&windows)), mPreviousInput(SetInput(&input)),
          mPreviousBoxes(SetMessageBoxes(&messageBoxes)), mPreviousClock(SetClock(&clock)),
          mPreviousDisplay(SetDisplaySystem(&display))
    {
    }
    ~FakePlatform()
    {
        SetDisplaySystem(mPreviousDisplay);
        SetClock(mPreviousClock);
        SetMessageBoxes(mPreviousBoxes);
        SetInput(mPreviousInput);
        SetWindowSystem(mPreviousWindows);
    }
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

private:
    WindowSystem* mPreviousWindows;
    InputSystem* mPreviousInput;
    MessageBoxes* mPreviousBoxes;
    Clock* mPreviousClock;
    DisplaySystem* mPreviousDisplay;
};
