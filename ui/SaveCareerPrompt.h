#pragma once

#include <cstdint>

#include "engine/PtrArray.h"
#include "engine/String.h"
#include "ui/PromptScreen.h"

class TextEntryBox;

// The name under which to save the career, typed over the list of saved careers (a click on a
// row takes its name). Save with a listed name asks before overwriting; a save that succeeds
// shows its note and closes 1.5 s later with the success code, one that fails opens an error
// prompt over this one, which stays. Cancel (or Escape) closes with the cancel code. The career
// store lists no saved careers and its save always fails.
class SaveCareerPrompt : public PromptScreen {
public:
    enum { kSaveCode = 2000, kCancelCode = 2001, kUpCode = 2002, kDownCode = 2003 };
    static constexpr const char* kBackground = "save_background";
    static constexpr const char* kNameFont = "Arial_15pt_WHITE_Vest";
    static constexpr const char* kSecondFont = "Arial_15pt_BLUE_Vest";
    static constexpr const char* kSavedFont = "Baz_20pt_Lt_BLUE_Estab";
    static constexpr uint32_t kHoverColour = 0x1E7FCD;
    static constexpr uint32_t kMatchColour = 0xA07862;
    static constexpr int kMaxNameLength = 15;
    static constexpr int kVisibleRows = 16;
    static constexpr int kRowHeight = 20;
    static constexpr uint32_t kCloseDelayMs = 1500;
    // Relative to the prompt: the entry box, the first row's name and second-text columns.
    static constexpr WindowRect kEntryRect{226, 90, 584, 108};
    static constexpr WindowRect kFirstRow{226, 147, 584, 166};
    static constexpr int kSecondLeft = 430;
    static constexpr WindowPoint kSavedAt{50, 549};

    // One saved career of the list.
    struct SavedCareer {
        String mName;
        String mSecond;
    };

    SaveCareerPrompt(const UIObject* target, int successCode, int cancelCode);
    ~SaveCareerPrompt() override;

    int HandleMessage(int code, void* data, int size) override;
    // While visible and not yet saved; otherwise every input answers 0.
    int OnLButtonDown(WindowPoint point) override;
    int OnMouseMove(WindowPoint point) override;
    int OnLButtonUp(WindowPoint point) override;
    int OnKeyDown(int key, int keyData) override;
    int OnChar(int code, int keyData) override;
    void Update() override;
    void Draw() override;

    TextEntryBox* GetEntry() const { return mEntry; }
    int GetCareerCount() const { return mCareers.GetCount(); }
    int GetFirstRow() const { return mFirstRow; }
    bool IsSaved() const { return mSaved != 0; }

private:
    bool TakesInput() const { return mVisible && !mSaved; }
    // The list index of the row at the point, or -1.
    int RowAt(WindowPoint point) const;
    int FindListed(const char* name) const;
    void Save();
    void DrawRow(int index, int row) const;

    PromptTarget mTarget;
    int32_t mSuccessCode = 0;
    int32_t mCancelCode = 0;
    PtrArrayOf<SavedCareer> mCareers{kVisibleRows};
    int32_t mFirstRow = 0;
    int32_t mMatchRow = -1;
    int32_t mHoverRow = -1;
    TextEntryBox* mEntry = nullptr;
    int32_t mSaved = 0;
    uint32_t mCloseTime = 0;
};
