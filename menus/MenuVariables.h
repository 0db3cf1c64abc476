#pragma once

class StringDataTable;

// The one process-wide source of the menus' texts: the fixed menu strings of "MenuStrings.dat"
// and the texts of the (group, variable) pairs. The variables themselves come later; for now
// every variable text is empty.
class MenuVariables {
public:
    static constexpr const char* kMenuStringFile = "MenuStrings.dat";

    MenuVariables() = default;
    ~MenuVariables();
    MenuVariables(const MenuVariables&) = delete;
    MenuVariables& operator=(const MenuVariables&) = delete;

    // The menu text of the key, read from the menu string file, which is loaded at the first call
    // of the run and stays; a missing key gives the string table's "not found" text. The pointer
    // stays valid until the next miss.
    const char* GetMenuString(const char* key);
    // The text a widget shows for the pair: "" for every pair.
    const char* GetVariableText(const char* group, const char* variable);

private:
    StringDataTable* mMenuStrings = nullptr;
};

// The object exists for the whole run.
extern MenuVariables gMenuVariables;
