#include "menus/MenuVariables.h"

#include "game/tables/StringDataTable.h"
#include "objects/PluginRegistry.h"

MenuVariables gMenuVariables;

MenuVariables::~MenuVariables() { delete mMenuStrings; }

const char* MenuVariables::GetMenuString(const char* key)
{
    if (!mMenuStrings) {
        mMenuStrings = PluginRegistry::Global().CreateAs<StringDataTable>(kPluginType_DataTable, "StringDataTable", 0);
        if (!mMenuStrings)
            return "";
        mMenuStrings->SetFileName(kMenuStringFile);
        mMenuStrings->Load(kMenuStringFile, 1);
    }
    return mMenuStrings->Get(key);
}

const char* MenuVariables::GetVariableText(const char*, const char*) { return ""; }
