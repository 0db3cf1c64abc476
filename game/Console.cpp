/*
 * Keeps a text log with an input line and runs command lines that come from typing, key bindings,
 * macros or script files. Each such line goes through Execute, which splits it at semicolons, and
 * ExecuteCommand, which tries the command table and then the macros. Macros and scripts call
 * Execute again from inside a command, so it has to be re-entrant; the busy flag and the run depth
 * limit that nesting. Messages go through Printf into the same log that Draw shows and CmdSaveCon
 * writes out.
 */
#include "game/Console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/TextUtils.h"
#include "game/GameApp.h"
#include "game/NameTable.h"
#include "platform/CharClass.h"
#include "platform/FileSystem.h"

namespace {

constexpr int kKey_Escape = 27;
constexpr int kKey_PageUp = 33;
constexpr int kKey_PageDown = 34;
constexpr int kKey_End = 35;
constexpr int kKey_Home = 36;
constexpr int kKey_Insert = 45;
constexpr int kChar_Backspace = 8;
constexpr int kChar_Enter = 13;
// Bit 30 of the key message data, which Windows sets when the key was already down.
constexpr int kKeyData_Repeat = 1 << 30;
constexpr uint32_t kTextColour = 0xFFFF00;
constexpr uint32_t kTransparentBack = 0xFF00FF;

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The up table first, then the down table.
int BindingSlot(int key, int down) { return (down ? 1 : 0) * Console::kKeyCodes + key; }

// The first ';' from `from` on that does not stand between the quotes q1 and q2; null at the end.
char* FindSeparator(char* from, const char* q1, const char* q2)
{
    for (char* at = std::strchr(from, ';'); at; at = std::strchr(at + 1, ';'))
        if (!(q1 && at > q1 && at < q2))
            return at;
    return nullptr;
}

} // namespace

Console::Console(WindowRect rect, const KeyNameTable* keyNames)
    : UIWindow(WindowPoint{rect.left, rect.top}), mRect(rect), mKeyNames(keyNames)
{
    mLines.SetOwnsElements(1);
    mMacros.SetOwnsElements(1);
    mVariableNames.SetOwnsElements(1);
    mVariableValues.SetOwnsElements(1);
    ResetInput();
}

Console::~Console() = default;

void Console::ResetInput()
{
    // The prompt is part of the input, so a length of 1 means empty, backspace stops there, and
    // Execute skips a leading '>'.
    mInput[0] = '>';
    mInput[1] = 0;
    mInputLength = 1;
}

void Console::Printf(const char* format, ...)
{
    char text[kPrintBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A view standing at the end follows the new line; one scrolled back stays where it is.
    if (mViewPosition == mLines.GetCount())
        ++mViewPosition;
    mLines.Add(new String(text));
    // Going over kMaxLines drops the whole log, the line just added included.
    if (mLines.GetCount() > kMaxLines) {
        ClearLines();
        mLines.Add(new String("Auto-clearing console"));
    }
}

void Console::ClearLines()
{
    mLines.DeleteAll(0);
    mViewPosition = 0;
}

int Console::OnKeyDown(int key, int)
{
    if (!IsVisible())
        return 0;
    int rows = (mRect.bottom - mRect.top) / kRowHeight;
    switch (key) {
    case kKey_Escape:
        if (gGameApp && gGameApp->mConsole == this)
            gGameApp->HideConsole();
        else
            Hide();
        break;
    case kKey_PageUp:
        // Scrolls one line at a time and goes no lower than rows - 1, where Home leads too: with
        // 10 rows and 50 lines both end at 9.
        if (mViewPosition >= rows)
            --mViewPosition;
        break;
    case kKey_PageDown:
        if (mViewPosition < mLines.GetCount())
            ++mViewPosition;
        break;
    case kKey_End:
        mViewPosition = mLines.GetCount();
        break;
    case kKey_Home:
        mViewPosition = rows - 1 < mLines.GetCount() ? rows - 1 : mLines.GetCount();
        break;
    case kKey_Insert:
        if (mRecall[0]) {
            StrCopyN(mInput, mRecall, kInputSize + 1);
            mInputLength = static_cast<int>(std::strlen(mInput));
        }
        break;
    default:
        break;
    }
    return 1;
}

int Console::OnKeyUp(int, int) { return IsVisible() ? 1 : 0; }

int Console::OnChar(int code, int)
{
    if (!IsVisible())
        return 0;
    if (code == kChar_Backspace) {
        if (mInputLength >= 2)
            mInput[--mInputLength] = 0;
    } else if (code == kChar_Enter) {
        Execute(mInput);
    } else if (code != '`' && code != '~' && mInputLength < kInputSize &&
               IsCharAlphaNumeric1252(static_cast<unsigned char>(code))) {
        mInput[mInputLength++] = static_cast<char>(code);
        mInput[mInputLength] = 0;
    }
    return 1;
}

void Console::SetPosition(WindowPoint point)
{
    if (point.x == mX && point.y == mY)
        return;
    // The offsets need the old mX and mY, so the base class call comes last.
    int dx = point.x - mX;
    int dy = point.y - mY;
    mRect.left += dx;
    mRect.right += dx;
    mRect.top += dy;
    mRect.bottom += dy;
    UIWindow::SetPosition(point);
}

void Console::Draw()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!IsVisible() || !engine)
        return;
    ResourceHandle screen = engine->mScreenSprite;
    engine->FillSprite(screen, 0, &mRect, 1.0f);
    DrawLines([&](int y, const char* text) {
        engine->DrawSpriteText(screen, text, WindowPoint{mRect.left, y}, kTextColour, kTransparentBack);
    });
    // The caret follows the text for this one draw and is then taken off. With kInputSize
    // characters typed, the terminator lands at index kInputSize + 1, so mInput must have room for
    // kInputSize + 2.
    mInput[mInputLength] = '|';
    mInput[mInputLength + 1] = 0;
    engine->DrawSpriteText(screen, mInput, WindowPoint{mRect.left, mRect.bottom - kRowHeight}, kTextColour,
                           kTransparentBack);
    mInput[mInputLength] = 0;
}

// Runs the commands of a line in order, each ended by a ';' outside the quotes. In mapkey F1 "say
// hi;"; the inner ';' stays, the outer one ends the command, and the quotes become blanks. The
// quotes are matched over the whole rest of the line before a command runs, so a; b "c runs
// nothing.
void Console::Execute(const char* line)
{
    if (line && line[0] == '>')
        ++line;
    char work[kWorkLineSize];
    // A copy, because commands are cut in place and a nested Execute resets mInput, which line may
    // point at.
    StrCopyN(work, line, sizeof work);
    char* start = work;
    while (start) {
        char* q1 = std::strchr(start, '"');
        char* q2 = q1 ? std::strchr(q1 + 1, '"') : nullptr;
        if (q1 && !q2) {
            Printf("Error: unmatched quotes in command line.");
            break;
        }
        char* separator = *start ? FindSeparator(start + 1, q1, q2) : nullptr;
        char* next = nullptr;
        if (separator) {
            *separator = 0;
            next = separator + 1;
        }
        // When the separator stands ahead of the quotes, they belong to a later command and are
        // left for its turn.
        if (q1 && (!next || next > q2)) {
            *q1 = ' ';
            *q2 = ' ';
        }
        ExecuteCommand(start);
        start = next;
    }
    StrCopyN(mRecall, mInput, sizeof mRecall);
    ResetInput();
}

// Cuts off the first word and looks it up, built-in commands first, so a macro with a command's
// name is not reached. A handler that returns 0 gets the invalid parameter message; the Cmd
// handlers below return 1 even on errors, as they print their own.
void Console::ExecuteCommand(char* start)
{
    char* word = SkipSpaces(start);
    char* blank = std::strchr(word, ' ');
    const char* rawArgs = "";
    if (blank) {
        *blank = 0;
        rawArgs = SkipSpaces(blank + 1);
    }
    if (!*word)
        return;
    char args[kMaxArgumentLength + 1];
    StrCopyTrim(args, rawArgs, sizeof args);

    if (const ConsoleCommand* command = FindConsoleCommand(word, mCommands)) {
        if (!command->handler(this, args))
            Printf("Invalid parameter(s): \"%s\"", args);
        return;
    }
    if (ConsoleMacro* macro = FindMacro(word)) {
        if (macro->busy)
            Printf("Macro %s attempted to call itself.", word);
        else
            RunMacro(*macro, args);
        return;
    }
    if (std::strncmp(start, "//", 2) != 0)
        Printf("Unknown command: \"%s\"", start);
}

// Puts the arguments in place of %s, dropping the one character before it and whatever follows:
// the body say %s; with hello becomes say hello. A body that starts with %s has nothing to keep,
// hence the length of 0. Without %s the arguments are ignored.
void Console::RunMacro(ConsoleMacro& macro, const char* args)
{
    const char* body = macro.body.Text();
    const char* slot = std::strstr(body, "%s");
    String line;
    if (slot) {
        std::string before(body, slot > body ? slot - body - 1 : 0);
        line = before.c_str();
        line.Append(" ");
        line.Append(args);
    } else {
        line = body;
    }
    // Set before the body runs, so that ExecuteCommand refuses a call back to this macro, direct
    // or through another one.
    macro.busy = 1;
    Execute(line.Text());
    // The body may have removed the macro; only a record still in the list may be touched.
    for (int i = 0; i < mMacros.GetCount(); ++i)
        if (mMacros.Get(i) == &macro)
            macro.busy = 0;
}

void Console::RunKeyBinding(int key, int flags, int down)
{
    // Repeats are dropped for presses only, so a held key runs its down binding once.
    if (down && (flags & kKeyData_Repeat))
        return;
    const char* binding = GetKeyBinding(key, down);
    if (*binding) {
        String copy(binding);
        Execute(copy.Text());
    }
}

void Console::SetKeyBinding(int key, int down, const char* text)
{
    if (key < 0 || key >= kKeyCodes)
        return;
    mBindings[BindingSlot(key, down)] = text;
}

// A key out of range gives an empty text rather than null, as callers look at the first character
// straight away.
const char* Console::GetKeyBinding(int key, int down) const
{
    if (key < 0 || key >= kKeyCodes)
        return "";
    return mBindings[BindingSlot(key, down)].Text();
}

// The lowest key code wins when several keys hold the same text.
int Console::FindKeyForCommand(const char* text, int down) const
{
    for (int key = 0; key < kKeyCodes; ++key)
        if (mBindings[BindingSlot(key, down)].EqualsNoCase(text))
            return key;
    return -1;
}

ConsoleMacro* Console::FindMacro(const char* name) const
{
    for (int i = 0; i < mMacros.GetCount(); ++i)
        if (mMacros.Get(i)->name.EqualsNoCase(name))
            return mMacros.Get(i);
    return nullptr;
}

// A body replaces or adds the macro; a null or empty one removes it. Names match without regard to
// case, and a replacement takes on the new spelling.
void Console::SetMacro(const char* name, const char* body)
{
    bool hasBody = body && *body;
    ConsoleMacro* macro = FindMacro(name);
    if (macro && hasBody) {
        macro->name = name;
        macro->body = body;
        macro->busy = 0;
    } else if (macro) {
        // Relies on Remove leaving the record alive, since it is deleted by hand next.
        mMacros.Remove(macro);
        delete macro;
    } else if (hasBody) {
        auto* added = new ConsoleMacro;
        added->name = name;
        added->body = body;
        mMacros.Add(added);
    }
}

// Looking up an unknown name also creates it with the default, so the text returned belongs to a
// stored variable.
const char* Console::GetVariable(const char* name, const char* defaultValue)
{
    for (int i = 0; name && i < mVariableNames.GetCount(); ++i)
        if (mVariableNames.Get(i)->EqualsNoCase(name))
            return mVariableValues.Get(i)->Text();
    return mVariableValues.Get(SetVariable(name, defaultValue))->Text();
}

// Names and values are two lists joined by index, so they must grow together; the index returned
// is good for both.
int Console::SetVariable(const char* name, const char* value)
{
    for (int i = 0; name && i < mVariableNames.GetCount(); ++i) {
        if (mVariableNames.Get(i)->EqualsNoCase(name)) {
            *mVariableNames.Get(i) = name;
            *mVariableValues.Get(i) = value;
            return i;
        }
    }
    mVariableNames.Add(new String(name));
    return mVariableValues.Add(new String(value));
}

// A sign ahead of the key name picks the press or release table, and no sign means press. Without
// a command text the present binding is printed, not cleared.
int Console::CmdMapKey(Console* console, const char* args)
{
    if (!*args) {
        console->Printf("Useage: [%c=down|%c=up]<keyname> <commandstring>", '+', '-');
        return 1;
    }
    int down = 1;
    const char* name = args;
    if (*name == '+' || *name == '-') {
        down = *name == '+';
        ++name;
    }
    const char* nameEnd = name;
    while (*nameEnd && !IsSpaceChar(*nameEnd))
        ++nameEnd;
    std::string keyName(name, nameEnd - name);
    const char* command = SkipSpaces(nameEnd);
    int key = console->mKeyNames ? console->mKeyNames->FindCode(keyName.c_str()) : -1;
    if (key < 0) {
        console->Printf("%s is not a valid key name.", keyName.c_str());
        return 1;
    }
    if (*command) {
        console->SetKeyBinding(key, down, command);
    } else {
        console->Printf("%s is currently mapped to:", args);
        console->Printf("%s", console->GetKeyBinding(key, down));
    }
    return 1;
}

// Leaving out the body shows the macro rather than removing it; for an unknown name nothing is
// printed.
int Console::CmdDefMacro(Console* console, const char* args)
{
    if (!*args) {
        console->Printf("Useage: defmacro <macroname> <commandstring>");
        return 1;
    }
    const char* nameEnd = args;
    while (*nameEnd && !IsBlankOrTab(*nameEnd))
        ++nameEnd;
    std::string name(args, nameEnd - args);
    const char* body = SkipSpaces(nameEnd);
    if (*body) {
        console->SetMacro(name.c_str(), body);
    } else if (ConsoleMacro* macro = console->FindMacro(name.c_str())) {
        console->Printf("%s is currently mapped to:", name.c_str());
        console->Printf("%s", macro->body.Text());
    }
    return 1;
}

int Console::CmdSet(Console* console, const char* args)
{
    if (!*args) {
        console->Printf("Useage: set <variablename> <value>");
        return 1;
    }
    const char* blank = std::strchr(args, ' ');
    std::string name = blank ? std::string(args, blank - args) : std::string(args);
    const char* value = blank ? blank : "";
    while (*value == ' ')
        ++value;
    if (blank && *value) {
        console->SetVariable(name.c_str(), value);
        return 1;
    }
    // Showing a variable that was not set stores it with an empty value.
    const char* current = console->GetVariable(name.c_str(), "");
    console->Printf("%s is currently mapped to:", name.c_str());
    console->Printf("%s", current);
    return 1;
}

int Console::CmdRun(Console* console, const char* args)
{
    if (!*args) {
        console->Printf("Useage: runconscript <filename>");
        return 1;
    }
    std::FILE* file = PlatformOpenFile(args, "r");
    if (!file) {
        console->Printf("%s - file not found.", args);
        return 1;
    }
    // Ends scripts that run themselves or each other. mRunDepth counts the scripts still running,
    // so those run one after another do not add up.
    if (console->mRunDepth >= kMaxRunDepth) {
        std::fclose(file);
        console->Printf("%s - scripts nested too deep (%d), not run.", args, kMaxRunDepth);
        return 1;
    }
    console->Printf("running script %s.", args);
    ++console->mRunDepth;
    char line[kScriptLineSize];
    while (std::fgets(line, sizeof line, file)) {
        char* text = line;
        while (*text == ' ')
            ++text;
        if (*text == '#')
            continue;
        text[std::strcspn(text, "\r\n")] = 0;
        console->Execute(text);
    }
    --console->mRunDepth;
    std::fclose(file);
    return 1;
}

// Writes a line that CmdRun can execute again, such as mapkey +F1 "say hi;"; where the quotes keep
// the semicolons of the binding from ending the mapkey command. The file must be an open
// std::FILE.
void Console::WriteBinding(void* file, int key, int down) const
{
    const char* binding = GetKeyBinding(key, down);
    if (*binding)
        std::fprintf(static_cast<std::FILE*>(file), "mapkey %c%s %c%s%c%c%c\n", down ? '+' : '-',
                     mKeyNames ? mKeyNames->GetName(key) : "", '"', binding, ';', '"', ';');
}

// Writes the press and release bindings of each key, then the macros; variables are not included.
// An existing file is overwritten.
int Console::CmdGenConScript(Console* console, const char* args)
{
    if (!*args) {
        console->Printf("Useage: genconscript <filename>");
        return 1;
    }
    std::FILE* file = PlatformOpenFile(args, "w");
    if (!file) {
        console->Printf("%s - could not open file.", args);
        return 1;
    }
    console->Printf("writing script %s.", args);
    for (int key = 0; key < kKeyCodes; ++key) {
        console->WriteBinding(file, key, 1);
        console->WriteBinding(file, key, 0);
    }
    for (int i = 0; i < console->mMacros.GetCount(); ++i) {
        const ConsoleMacro* macro = console->mMacros.Get(i);
        if (!macro->body.IsEmpty())
            std::fprintf(file, "defmacro %s %c%s%c%c%c\n", macro->name.Text(), '"', macro->body.Text(), ';', '"', ';');
    }
    std::fclose(file);
    return 1;
}

void Console::ReportCannotOpen(const char* name) { Printf("Cannot open '%s'", name); }

int Console::CmdSaveCon(Console* console, const char* args)
{
    if (!*args) {
        console->Printf("Usage: savecon <filename>");
        return 1;
    }
    std::FILE* file = PlatformOpenFile(args, "w");
    if (!file) {
        console->ReportCannotOpen(args);
        return 1;
    }
    for (int i = 0; i < console->GetLineCount(); ++i)
        std::fprintf(file, "%s\n", console->GetLine(i));
    std::fclose(file);
    // Printed after the log is written, so this message is not in the saved text.
    console->Printf("Console text saved to '%s'", args);
    return 1;
}
