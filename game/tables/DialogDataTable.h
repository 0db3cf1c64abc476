#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/tables/DataTable.h"
#include "engine/String.h"
#include "game/tables/TableResources.h"

class Stream;

// Who speaks a line: the team's officers, the command voices, or anybody else.
enum DialogTalkerClass : int32_t {
    kDialogTalker_Command = 0, // "DISPATCHER", "HIGHGRND", "LT"
    kDialogTalker_Team = 1,    // "RED_TEAM", "BLU_TEAM", "ELEMENT"
    kDialogTalker_Other = 2,
};

struct DialogLine {
    String talker;
    String soundName;
    ResourceHandle soundData = 0;
    String text;
    // 1 when the text holds "[A]", else 2 when it holds "[S]", else 0; a character's face plays
    // the line by it: 0 without position, 1 directional, 2 in 3D.
    int32_t marker = 0;
    // The face's expression while the line plays: 1 when the text holds "[E1]", 2 for "[E2]",
    // else 0.
    int32_t expression = 0;
    int32_t talkerClass = kDialogTalker_Other;

    // The length in seconds of the line's sound data.
    float GetDuration() const;
};

// The lines of one message, keyed "noun.verb.case".
struct DialogMessage : DataEntry {
    ~DialogMessage() override; // releases the sounds when locked

    // When locked, unlocks the sound data of every line and clears the flag.
    void ReleaseSounds();

    int32_t locked = 0; // set by users that lock the lines' sounds; the table never sets it
    String key;
    std::vector<std::unique_ptr<DialogLine>> lines; // in file order
};

// "Dialog.dat": the text export of the message editor, read by its own line reader.
class DialogDataTable : public DataTableOf<DialogMessage> {
public:
    static constexpr const char* kClassName = "DialogDataTable";
    static constexpr unsigned kClassId = 1300;

    // Export limits: the reader's line and word buffers, and the longest texts kept.
    static constexpr int kRawLineChars = 2999;
    static constexpr int kWordSize = 600;
    static constexpr int kNameChars = 59;
    static constexpr int kTextChars = 299;
    static constexpr int kMaxLineNumber = 21;

    // Codes of ReadEditorLine.
    enum : int {
        kCode_Bad = -1,
        kCode_Header = 0,
        kCode_Verb = 1,
        kCode_Line = 2,
        kCode_Sound = 3,
        kCode_Reference = 4,
        kCode_End = 5,
    };

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

    // The message "noun.verb.case"; a miss answers entry 0 (the default message) and index 0.
    DialogMessage* Lookup(const char* noun, const char* verb, const char* caseName, int* index = nullptr) const;

    // Reads raw lines of the export up to the next one that means something and answers its
    // code, with its words in words[0..2], the line number less one in *number. The reader's
    // state carries over between calls. Every raw line read counts in *lineCounter.
    int ReadEditorLine(Stream& stream, char (*words)[kWordSize], int* number, int* lineCounter);

    // The talker class of a talker name.
    static int32_t ClassifyTalker(const char* talker);

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;

private:
    struct Reference {
        DialogLine* line;
        String key;
    };

    bool ReadMessages(Stream& stream, const char* fileName, int* lineCounter);
    DialogLine* AddLine(DialogMessage& message, const char* talker, const char* text, const char* sound);
    void DropReferencesTo(const DialogMessage& message);
    void ResolveReferences();

    std::vector<Reference> mReferences; // only while loading
    int32_t mReaderState = -2;
};
