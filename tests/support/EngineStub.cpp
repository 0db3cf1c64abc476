/*
 * Writes each engine callback down as one line of text through Note, so a test can compare the
 * order and arguments of calls with a plain list. The key data is left out of the text.
 */
#include "support/EngineStub.h"

int EngineStub::HandleMessage(int code, void*, int)
{
    Note("Message " + std::to_string(code));
    // Every message is answered with 1, whatever its code.
    return 1;
}

void EngineStub::Reserved() { Note("Reserved"); }

void EngineStub::OnInit() { Note("OnInit"); }

void EngineStub::OnChar(int character, int) { Note("OnChar " + std::to_string(character)); }

void EngineStub::OnKeyDown(int key, int) { Note("OnKeyDown " + std::to_string(key)); }

void EngineStub::OnKeyUp(int key, int) { Note("OnKeyUp " + std::to_string(key)); }

int EngineStub::OnSysChar(int character, int)
{
    Note("OnSysChar " + std::to_string(character));
    // The answer comes from the test, which can set mSysKeyResult to try both outcomes of a system
    // key.
    return mSysKeyResult;
}

int EngineStub::OnSysKeyDown(int key, int)
{
    Note("OnSysKeyDown " + std::to_string(key));
    return mSysKeyResult;
}

int EngineStub::OnSysKeyUp(int key, int)
{
    Note("OnSysKeyUp " + std::to_string(key));
    return mSysKeyResult;
}

void EngineStub::NotePoint(const char* name, WindowPoint point)
{
    // Gives the mouse callbacks one common form: a move to x 10, y 20 becomes "OnMouseMove 10,20".
    Note(std::string(name) + " " + std::to_string(point.x) + "," + std::to_string(point.y));
}

void EngineStub::OnLButtonDown(WindowPoint point) { NotePoint("OnLButtonDown", point); }

void EngineStub::OnLButtonUp(WindowPoint point) { NotePoint("OnLButtonUp", point); }

void EngineStub::OnMButtonDown(WindowPoint point) { NotePoint("OnMButtonDown", point); }

void EngineStub::OnMButtonUp(WindowPoint point) { NotePoint("OnMButtonUp", point); }

void EngineStub::OnMouseMove(WindowPoint point) { NotePoint("OnMouseMove", point); }

void EngineStub::OnRButtonDown(WindowPoint point) { NotePoint("OnRButtonDown", point); }

void EngineStub::OnRButtonUp(WindowPoint point) { NotePoint("OnRButtonUp", point); }

// Only the time is noted; no engine work is done for the frame.
void EngineStub::Tick(uint32_t timeMs) { Note("Tick " + std::to_string(timeMs)); }

void EngineStub::OnDisplayPaused() { Note("OnDisplayPaused"); }

void EngineStub::OnDisplayResumed() { Note("OnDisplayResumed"); }
