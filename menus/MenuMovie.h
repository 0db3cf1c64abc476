#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/String.h"
#include "ui/UIWindow.h"

struct ButtonEntry;
class UIObject;

// A movie of a menu screen, looping at its place while shown. Escape or Space stops it until its
// screen is shown again.
class MenuMovie : public UIWindow {
public:
    enum { kKey_Escape = 27, kKey_Space = 32 };

    MenuMovie(WindowPoint position, const char* movieFile);
    ~MenuMovie() override;

    int HandleMessage(int, void*, int) override { return 0; }
    int OnKeyDown(int key, int keyData) override;
    void Update() override;
    void Hide() override;
    void Show() override;
    void Draw() override;
    virtual void Stop();
    virtual void Skip();

    ResourceHandle GetMovie() const { return mMovie; }
    bool IsStopped() const { return mStopped != 0; }

private:
    ResourceHandle mMovie = 0;
    int32_t mStopped = 0;
};

// The movie a menu variable names (the main menu's films, the medal films of the debriefing with
// their spoken citations). It reports each film's end to the controller and the action handler
// so that the variable can move on; a film chosen while another or its citation still plays
// waits until both have ended.
class MenuVariableMovie : public UIWindow {
public:
    static constexpr const char* kCitationSound = "[menu_movie_dialog]";
    static constexpr int kQueryOfficersDowned = 13;
    static constexpr int kQueryMedalKind = 20;

    MenuVariableMovie(WindowPoint position, const char* group, const char* variable);
    ~MenuVariableMovie() override;

    // The controller's first, then the action handler's; each is taken once, the box owns it.
    void AddFinishedEntry(ButtonEntry* entry);

    int HandleMessage(int code, void* data, int size) override;
    int OnKeyDown(int key, int keyData) override;
    void Update() override;
    void Hide() override;
    void Show() override;
    void Draw() override;
    virtual void Stop();
    virtual void Skip();

    void SetMovie(const char* file);
    // The citation's dialog noun for the film by the medal kind word of the career's query, ""
    // for none.
    static String CitationOf(const char* file, int medalKind);

    ResourceHandle GetMovie() const { return mMovie; }
    ResourceHandle GetCitation() const { return mCitation; }
    const char* GetMovieName() const { return mMovieName.Text(); }
    // True while the film or its citation still plays.
    bool IsPlaying() const;

private:
    void Start();

    String mGroup;
    String mVariable;
    ResourceHandle mMovie = 0;
    ResourceHandle mCitation = 0;
    String mMovieName;
    ButtonEntry* mControllerFinished = nullptr;
    ButtonEntry* mHandlerFinished = nullptr;
};

// Draws nothing: when its screen or page is shown it asks the receiver (the menu controller) to
// play the voice-over line of its variable's words.
class MenuVoiceOver : public UIWindow {
public:
    MenuVoiceOver(const char* group, const char* variable, int stopOnChange, int delayMs);

    // Only the first receiver is kept.
    void SetReceiver(UIObject* receiver);
    int HandleMessage(int, void*, int) override { return 0; }
    void Show() override;
    void Hide() override {}

private:
    String mGroup;
    String mVariable;
    uint8_t mStop = 0;
    int32_t mDelay = 0;
    UIObject* mReceiver = nullptr;
};
