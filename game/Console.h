#pragma once

#include "engine/PtrArray.h"
#include "engine/String.h"
#include "ui/UIWindow.h"

class KeyNameTable;

// A macro of the console: a name standing for a line of commands. The body is never empty.
struct ConsoleMacro {
    String name;
    String body;
    int busy = 0; // 1 while the body runs, so a macro cannot run itself
};

using ConsoleLineArray = PtrArrayOf<String>;
using ConsoleMacroArray = PtrArrayOf<ConsoleMacro>;

// One row of the command table: a handler gets the console and the argument text ("" when none)
// and answers non-zero when it accepted the arguments.
struct ConsoleCommand {
    const char* name;
    int (*handler)(class Console* console, const char* args);
    const char* help;
};

// The command table, in table order, ended by a row whose handler is null.
const ConsoleCommand* GetConsoleCommands();
// The first row of the table (the command table when none is given) whose name equals the word
// without regard to case, or null.
const ConsoleCommand* FindConsoleCommand(const char* word, const ConsoleCommand* table = nullptr);

// The developer console: the printed lines, one input line, and the command state (key
// bindings, macros, variables) that everything run through Execute uses.
class Console : public UIWindow {
public:
    static constexpr int kMaxLines = 1000;
    static constexpr int kInputSize = 1000;     // the prompt included
    static constexpr int kPrintBufferSize = 6000;
    static constexpr int kWorkLineSize = 1000;  // Execute keeps at most 999 characters of a line
    static constexpr int kMaxArgumentLength = 1000;
    static constexpr int kScriptLineSize = 1000;
    static constexpr int kRowHeight = 15;
    static constexpr int kBindingTables = 2;
    static constexpr int kKeyCodes = 256;
    static constexpr int kLineGrowBy = 20;
    // Scripts run from scripts stop at this depth, so a script that runs itself ends.
    static constexpr int kMaxRunDepth = 16;

    // Hidden, with the input line ">" and every store empty. The key names (for "mapkey" and
    // "genconscript") come from the table given, which must outlive the console; null means none
    // is known yet.
    explicit Console(WindowRect rect, const KeyNameTable* keyNames = nullptr);
    ~Console() override;

    void SetKeyNames(const KeyNameTable* keyNames) { mKeyNames = keyNames; }
    // The table Execute looks commands up in (GetConsoleCommands() unless replaced); it must
    // outlive its use and end with a row whose handler is null.
    void SetCommands(const ConsoleCommand* commands) { mCommands = commands; }
    const KeyNameTable* GetKeyNames() const { return mKeyNames; }

    int OnKeyDown(int key, int keyData) override;
    int OnKeyUp(int key, int keyData) override;
    int OnChar(int code, int keyData) override;
    void SetPosition(WindowPoint point) override;
    void Draw() override;

    // Appends one formatted line (at most 6000 characters); past 1000 lines the console clears
    // itself and keeps only "Auto-clearing console".
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The answer to a file that cannot be written: "Cannot open '%s'" with its name.
    void ReportCannotOpen(const char* name);
    // Runs one line of commands separated by ";" (see the command table, then the macros).
    void Execute(const char* line);
    // Runs the binding of a key; a key-down with the repeat bit (30) set is ignored.
    void RunKeyBinding(int key, int flags, int down);
    // Stores a copy of text as the binding; null or empty clears it. Keys outside 0..255 are ignored.
    void SetKeyBinding(int key, int down, const char* text);
    // The binding text, "" when none.
    const char* GetKeyBinding(int key, int down) const;
    // The lowest key whose binding in the table equals text without regard to case; -1 when none.
    int FindKeyForCommand(const char* text, int down) const;
    // A non-empty body defines or replaces the macro; a null or empty body removes it.
    void SetMacro(const char* name, const char* body);
    // The first macro of that name without regard to case, or null.
    ConsoleMacro* FindMacro(const char* name) const;
    // The variable's value; a missing variable is created with the default.
    const char* GetVariable(const char* name, const char* defaultValue);
    // Returns the variable's index.
    int SetVariable(const char* name, const char* value);
    // Deletes every line; the view goes back to the top.
    void ClearLines();

    int GetLineCount() const { return mLines.GetCount(); }
    const char* GetLine(int index) const { return mLines.Get(index)->Text(); }
    const char* GetInputLine() const { return mInput; }
    const char* GetRecallLine() const { return mRecall; }
    int GetViewPosition() const { return mViewPosition; }
    WindowRect GetRect() const { return mRect; }
    const ConsoleMacroArray& GetMacros() const { return mMacros; }

    // The text rows Draw shows, newest first, each with its y; stops at the top of the rectangle.
    template <class Row>
    void DrawLines(Row&& row) const;

    // The store and script commands.
    static int CmdMapKey(Console* console, const char* args);
    static int CmdDefMacro(Console* console, const char* args);
    static int CmdSet(Console* console, const char* args);
    static int CmdRun(Console* console, const char* args);
    static int CmdGenConScript(Console* console, const char* args);
    static int CmdSaveCon(Console* console, const char* args);

    // The other commands of the table.
    static int CmdButton(Console* console, const char* args);
    static int CmdStats(Console* console, const char* args);
    static int CmdQuit(Console* console, const char* args);
    static int CmdStart(Console* console, const char* args);
    static int CmdSingle(Console* console, const char* args);
    static int CmdStop(Console* console, const char* args);
    static int CmdClearCon(Console* console, const char* args);
    static int CmdClearLog(Console* console, const char* args);
    static int CmdLogger(Console* console, const char* args);
    static int CmdLogMsg(Console* console, const char* args);
    static int CmdFlat(Console* console, const char* args);
    static int CmdLightmaps(Console* console, const char* args);
    static int CmdWire(Console* console, const char* args);
    static int CmdBuildLightmaps(Console* console, const char* args);
    static int CmdEntity(Console* console, const char* args);
    static int CmdListEntities(Console* console, const char* args);
    static int CmdDebugFlag(Console* console, const char* args);
    static int CmdSetTimeDiv(Console* console, const char* args);
    static int CmdPointFile(Console* console, const char* args);
    static int CmdBackColor(Console* console, const char* args);
    static int CmdSpawn(Console* console, const char* args);
    static int CmdEffect(Console* console, const char* args);
    static int CmdAI(Console* console, const char* args);
    static int CmdPause(Console* console, const char* args);
    static int CmdResume(Console* console, const char* args);
    static int CmdTexStats(Console* console, const char* args);
    static int CmdMemStats(Console* console, const char* args);
    static int CmdScreenshot(Console* console, const char* args);
    static int CmdWhereAmI(Console* console, const char* args);
    static int CmdWhichSound(Console* console, const char* args);
    static int CmdSound(Console* console, const char* args);
    static int CmdPanorama(Console* console, const char* args);
    static int CmdDialog(Console* console, const char* args);
    static int CmdDetail(Console* console, const char* args);
    static int CmdCheckSkins(Console* console, const char* args);
    static int CmdDumpObjects(Console* console, const char* args);
    static int CmdTestTrace(Console* console, const char* args);

private:
    void ExecuteCommand(char* start);
    void RunMacro(ConsoleMacro& macro, const char* args);
    void ResetInput();
    void WriteBinding(void* file, int key, int down) const;

    ConsoleLineArray mLines{kLineGrowBy};
    char mInput[kInputSize + 2] = {};
    char mRecall[kInputSize + 1] = {};
    WindowRect mRect;
    int mInputLength = 1;
    int mViewPosition = 0;
    String mBindings[kBindingTables * kKeyCodes];
    ConsoleMacroArray mMacros{kLineGrowBy};
    ConsoleLineArray mVariableNames{kLineGrowBy};
    ConsoleLineArray mVariableValues{kLineGrowBy};
    const KeyNameTable* mKeyNames = nullptr;
    const ConsoleCommand* mCommands = GetConsoleCommands();
    int mRunDepth = 0;
};

// Stands in the place of the newest shown line while newer lines exist below the view.
inline constexpr const char* kMoreLinesRow =
    ".......................................................................................................";

template <class Row>
void Console::DrawLines(Row&& row) const
{
    int y = mRect.bottom - 2 * kRowHeight;
    int p = mViewPosition;
    if (p < GetLineCount()) {
        row(y, kMoreLinesRow);
        y -= kRowHeight;
        if (p > 0)
            --p;
    }
    for (int i = p - 1; i >= 0 && y >= mRect.top; --i, y -= kRowHeight)
        row(y, GetLine(i));
}
