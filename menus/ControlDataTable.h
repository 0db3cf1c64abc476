#pragma once

#include <cstdint>

#include "engine/IndexTree.h"
#include "engine/PtrArray.h"
#include "engine/String.h"
#include "game/tables/DataTable.h"
#include "menus/MenuRecords.h"

// The fourteen record ranges of a screen entry, in the entry's order.
enum MenuSection : int32_t {
    kMenuSection_Buttons,
    kMenuSection_Pages,
    kMenuSection_TextBoxes,
    kMenuSection_VariableTextBoxes,
    kMenuSection_ScrollTextBoxes,
    kMenuSection_VariableScrollTextBoxes,
    kMenuSection_TextEntryBoxes,
    kMenuSection_Sprites,
    kMenuSection_VariableSprites,
    kMenuSection_VariableFrameSprites,
    kMenuSection_Movies,
    kMenuSection_VoiceOvers,
    kMenuSection_VariableMovies,
    kMenuSection_TransparentBoxes,
    kMenuSection_Count,
};

// Deepest nesting of pages below a screen; a deeper page fails the load.
constexpr int kMenuMaxPageDepth = 32;

// One screen of the menu data file, or one page nested in a screen or page (the same form).
// Its records and pages share one index space: record index = position in mRecords.
class MenuScreenEntry : public MenuDataRecord {
public:
    MenuScreenEntry();
    ~MenuScreenEntry() override;

    // Makes the record of that name current when it is one of this entry's (clearing its own
    // page), else searches the pages depth first and makes the page holding it current. False
    // (and no current page) when nothing below holds the name.
    bool SelectPage(const char* name) override;
    void ClearPage() override;
    // Entries are read by the table, never from one line: 0.
    int Read(const char* line, const char** errorText) override;
    int IsPage() const override { return 1; }

    // The record at the index, or null outside 0 to GetCount() - 1.
    MenuDataRecord* GetRecord(int index) const;
    int GetCount() const { return mRecords.GetCount(); }
    // The record index of the name among this entry's records and pages, -1 when none; of equal
    // names the earlier is found.
    int FindIndex(const char* name) const;
    // The current page, or null.
    MenuScreenEntry* GetCurrentPage() const;

    int32_t mCount = 0;          // the index the next record or page receives
    PtrArrayOf<MenuDataRecord> mRecords{8};
    IndexTree mIndex;
    String mBackground{"None"};
    int32_t mFirst[kMenuSection_Count];
    int32_t mEnd[kMenuSection_Count];
    int32_t mCurrentPage = -1;
};

// The menu data file read into memory: its screens with their pages and records, and the
// selection the menu screens ask their questions through. Created and loaded through
// DataTableManager::Get ("ControlDataTable", the file name); one table per file is shared.
class ControlDataTable : public DataTable {
public:
    static constexpr const char* kClassName = "ControlDataTable";
    static constexpr unsigned kClassId = 1500;

    ControlDataTable();
    ~ControlDataTable() override;

    // Reads the whole file; the flag is not used. Returns 1, or ends the program: "Error opening
    // %s" for a missing file, "Error reading '%s', line %d  %s" for a broken structure or a bad
    // record (the line of the first fault), "File '%s': entry %s already exists" for a record
    // named like an earlier record or page of its entry.
    int Load(const char* fileName, int flag) override;
    const char* GetClassName() const override { return kClassName; }

    // Makes the screen of that name current (its page cleared), or else the first screen holding
    // a page of that name, with the chain of current pages down to it. 1 when found; else 0 and
    // no screen is current.
    int SelectScreen(const char* name);
    // Sets the current screen index directly (-1: none).
    void SetCurrent(int index) { mCurrent = index; }
    int GetCurrent() const { return mCurrent; }

    // With no current screen, the index of the screen of that name; else the index of the name
    // among the selected entry's records and pages. -1 when none.
    int FindIndex(const char* name) const;
    // The selected entry's record at the index (a screen entry when no screen is current); null
    // outside 0 to GetCount() - 1.
    MenuDataRecord* GetRecord(int index) const;
    // The selected entry's number of records, or the number of screens when none is current.
    int GetCount() const;
    // The selected entry's background sprite ("None" when it names none); "" with no current screen.
    const char* GetBackground() const;
    // The selected entry's range of the section (first, one past the last); -1 when the entry has
    // none of it or no screen is current.
    int SectionFirst(MenuSection section) const;
    int SectionEnd(MenuSection section) const;

    // The current screen, down its chain of current pages to the deepest; null when none.
    MenuScreenEntry* GetSelectedEntry() const;
    // The screen at the index, or null.
    MenuScreenEntry* GetScreen(int index) const;
    int GetScreenCount() const { return mScreens.GetCount(); }

protected:
    // The menu file is read by its own grammar; the line-entry hooks are never reached.
    std::unique_ptr<DataEntry> NewEntry() const override { return nullptr; }
    bool ParseEntry(DataEntry&, const char*, DataFileReader&, const char**) override { return false; }
    const char* EntryKey(const DataEntry&) const override { return ""; }

private:
    PtrArrayOf<MenuScreenEntry> mScreens{8};
    IndexTree mIndex;
    int32_t mCurrent = -1;
};
