/*
 * Loads dialogue messages from a text export and finds them by key. Load makes sure a default
 * message exists, then ReadMessages pulls coded lines from ReadEditorLine, whose mReaderState
 * decides what the next raw line may be, and builds messages from the words. A line that refers to
 * another message is noted in mReferences and gets that message's sound once reading is over,
 * since the target may come later in the export. Words pass through fixed buffers, so an overlong
 * one is cut and not refused.
 */
#include "game/tables/DialogDataTable.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/FatalError.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"
#include "game/tables/TableParsing.h"

namespace {

constexpr int kStateStart = -2;

bool IsBlank(char c) { return c == ' '; }

bool StartsWithBlanks(const char* line, int n)
{
    // The terminator is not a blank, so a line shorter than n fails here before anything behind
    // its end is read. After success, line[n] can be read too.
    for (int i = 0; i < n; ++i)
        if (!IsBlank(line[i]))
            return false;
    return true;
}

// Copies the word that starts at text (up to white space) into the buffer, cut to its size;
// returns the position behind the whole word.
const char* TakeWord(const char* text, char* word, int size)
{
    int length = 0;
    while (text[length] && !IsSpaceChar(text[length]))
        ++length;
    // The count includes the terminator: with a size of 600, a word of 700 characters is stored as
    // 599 and a zero, while the return value still skips all 700.
    StrCopyN(word, text, (length < size - 1 ? length : size - 1) + 1);
    return text + length;
}

// Whether the raw line of `consumed` bytes holds a zero byte, which ends its text early. A line
// ended by a carriage return and line feed is read as its text and one line feed.
bool HoldsZeroByte(const char* line, uint32_t consumed)
{
    const size_t length = std::strlen(line);
    // "ab\r\n" takes 4 bytes but reads as "ab\n", length 3, and passes. "ab", a zero byte, "cd\n"
    // takes 6 bytes with a length of 2 and is reported.
    const bool crlf = length + 1 == consumed && length > 0 && line[length - 1] == '\n';
    return length < consumed && !crlf;
}

constexpr size_t kKeySize = 3 * DialogDataTable::kWordSize + 3;

// "noun.verb.case" into the buffer, cut to its size.
void FormatMessageKey(char (&key)[kKeySize], const char* noun, const char* verb, const char* caseName)
{
    std::snprintf(key, sizeof key, "%s.%s.%s", noun, verb, caseName);
}

String MessageKey(const char* noun, const char* verb, const char* caseName)
{
    char key[kKeySize];
    FormatMessageKey(key, noun, verb, caseName);
    return String(key);
}

int32_t MarkerOf(const char* text)
{
    if (std::strstr(text, "[A]"))
        return 1;
    if (std::strstr(text, "[S]"))
        return 2;
    return 0;
}

int32_t ExpressionOf(const char* text)
{
    if (std::strstr(text, "[E1]"))
        return 1;
    if (std::strstr(text, "[E2]"))
        return 2;
    return 0;
}

} // namespace

float DialogLine::GetDuration() const { return GetTableResources().GetSoundResLength(soundData); }

DialogMessage::~DialogMessage() { ReleaseSounds(); }

void DialogMessage::ReleaseSounds()
{
    if (!locked)
        return;
    for (const auto& line : lines)
        GetTableResources().UnlockSoundRes(line->soundData);
    // Clearing the flag makes a second call do nothing, such as the destructor's after an explicit
    // release, so each lock is given back once.
    locked = 0;
}

int32_t DialogDataTable::ClassifyTalker(const char* talker)
{
    static const char* const kTeam[] = {"RED_TEAM", "BLU_TEAM", "ELEMENT"};
    static const char* const kCommand[] = {"DISPATCHER", "HIGHGRND", "LT"};
    if (FindNameNoCase(kTeam, 3, talker) >= 0)
        return kDialogTalker_Team;
    if (FindNameNoCase(kCommand, 3, talker) >= 0)
        return kDialogTalker_Command;
    return kDialogTalker_Other;
}

DialogMessage* DialogDataTable::Lookup(const char* noun, const char* verb, const char* caseName, int* index) const
{
    // Looked up from a buffer of its own: a shot's line is looked for on every first hit.
    char key[kKeySize];
    // A null part counts as empty: "a", null and "c" look for "a..c".
    FormatMessageKey(key, noun ? noun : "", verb ? verb : "", caseName ? caseName : "");
    return FindByName(key, index);
}

// A header is accepted at the start or after a sound or reference, a verb after a header, a sound
// after a numbered line or reference, and a reference after a sound. A numbered line is known by
// its shape in any state but the header's. Raw lines that fit nothing are skipped. kCode_Bad
// leaves mReaderState as it was; the other codes are also stored as the new state.
int DialogDataTable::ReadEditorLine(Stream& stream, char (*words)[kWordSize], int* number, int* lineCounter)
{
    char line[kRawLineChars + 1];
    for (;;) {
        const uint32_t start = stream.Tell();
        if (!stream.ReadTextLine(line, kRawLineChars))
            return mReaderState = kCode_End;
        ++*lineCounter;
        // Binary bytes are no export of the editor.
        if (HoldsZeroByte(line, stream.Tell() - start))
            return kCode_Bad;
        if (line[0] == '\f' || std::strstr(line, "KOL Message Editor")) {
            // The two lines behind a page heading are dropped with it but still counted. The state
            // stays unchanged, so a message can run on across a page break.
            for (int i = 0; i < 2 && stream.ReadTextLine(line, kRawLineChars); ++i)
                ++*lineCounter;
            continue;
        }
        if (!*SkipSpaces(line))
            continue;
        if ((mReaderState == kStateStart || mReaderState == kCode_Sound || mReaderState == kCode_Reference) &&
            !IsSpaceChar(line[0])) {
            // The first word is the noun and the second the case; the verb comes on a line of its
            // own, indented by two blanks.
            const char* rest = SkipSpaces(TakeWord(line, words[0], kWordSize));
            if (!*rest)
                return kCode_Bad;
            TakeWord(rest, words[1], kWordSize);
            return mReaderState = kCode_Header;
        }
        if (mReaderState == kCode_Header) {
            if (StartsWithBlanks(line, 2) && line[2] && !IsSpaceChar(line[2])) {
                TakeWord(line + 2, words[0], kWordSize);
                return mReaderState = kCode_Verb;
            }
            continue;
        }
        // Testing line[17] first keeps line[18] inside the text. A bracket around a single
        // character, such as "[x]", is no reference and is skipped.
        if (mReaderState == kCode_Sound && StartsWithBlanks(line, 16) && line[16] == '[' && line[17] &&
            line[18] != ']') {
            const char* rest = line + 17;
            for (int i = 0; i < 3; ++i) {
                rest = SkipSpaces(rest);
                if (!*rest)
                    return kCode_Bad;
                rest = TakeWord(rest, words[i], kWordSize);
            }
            size_t length = std::strlen(words[2]);
            // The bracket must touch the third word: "[a b c]" gives "a", "b" and "c", while "[a b
            // c ]" is bad.
            if (length == 0 || words[2][length - 1] != ']')
                return kCode_Bad;
            words[2][length - 1] = '\0';
            return mReaderState = kCode_Reference;
        }
        if (StartsWithBlanks(line, 3) && std::isdigit(static_cast<unsigned char>(line[3]))) {
            const char* at = line + 3;
            int value = 0;
            for (; std::isdigit(static_cast<unsigned char>(*at)); ++at)
                if (value <= kMaxLineNumber)
                    value = value * 10 + (*at - '0');
            *number = value - 1;
            // "21" becomes 20 and is the last number accepted. "0" and "22" answer the end code,
            // not the bad one, so the rest of the export is left unread.
            if (*number < 0 || *number >= kMaxLineNumber)
                return mReaderState = kCode_End;
            at = SkipSpaces(at);
            if (!*at)
                return kCode_Bad;
            at = SkipSpaces(TakeWord(at, words[0], kWordSize));
            // Everything behind the talker is the text, inner blanks included; the line end and
            // trailing spaces are then cut off.
            StrCopyN(words[1], at, kWordSize);
            words[1][std::strcspn(words[1], "\r\n")] = '\0';
            TrimTrailingSpaces(words[1]);
            return mReaderState = kCode_Line;
        }
        if ((mReaderState == kCode_Line || mReaderState == kCode_Reference) && StartsWithBlanks(line, 3) &&
            line[3] == 'A') {
            TokenWalker walker(line);
            const char* first = walker.Next(" .\r\n");
            const char* second = walker.Next(" .\r\n");
            char joined[2 * kWordSize];
            // The first two pieces between blanks and dots are joined, so "A01 02.wav" becomes
            // "A0102".
            std::snprintf(joined, sizeof joined, "%s%s", first ? first : "", second ? second : "");
            StrCopyN(words[0], joined, kWordSize);
            return mReaderState = kCode_Sound;
        }
    }
}

DialogLine* DialogDataTable::AddLine(DialogMessage& message, const char* talker, const char* text, const char* sound)
{
    auto line = std::make_unique<DialogLine>();
    char buffer[kWordSize];
    StrCopyTrim(buffer, talker, kNameChars + 1);
    line->talker = buffer;
    line->talkerClass = ClassifyTalker(buffer);
    StrCopyN(buffer, text, kTextChars + 1);
    line->text = buffer;
    // Both tags are looked for in the cut copy, so one that lies beyond the first 299 characters
    // has no effect.
    line->marker = MarkerOf(buffer);
    line->expression = ExpressionOf(buffer);
    StrCopyTrim(buffer, sound, kNameChars + 1);
    line->soundName = buffer;
    line->soundData = GetTableResources().LoadSoundRes(buffer);
    message.lines.push_back(std::move(line));
    // Each line is its own allocation, so this pointer stays valid when the vector grows;
    // mReferences depends on that.
    return message.lines.back().get();
}

// Removes the pending references made by this message's own lines, because ResolveReferences would
// write through their pointers after the message is replaced. References that name its key stay,
// as they are looked up by key later.
void DialogDataTable::DropReferencesTo(const DialogMessage& message)
{
    std::erase_if(mReferences, [&](const Reference& reference) {
        for (const auto& line : message.lines)
            if (line.get() == reference.line)
                return true;
        return false;
    });
}

void DialogDataTable::ResolveReferences()
{
    for (const Reference& reference : mReferences) {
        const DialogMessage* target = FindByName(reference.key.Text());
        // The sound of the target's first line is taken, and soundName keeps the line's own name.
        // References are worked through in file order, so a target whose own reference comes later
        // still gives the sound it loaded itself.
        if (target && !target->lines.empty())
            reference.line->soundData = target->lines.front()->soundData;
    }
    mReferences.clear();
}

bool DialogDataTable::ReadMessages(Stream& stream, const char* fileName, int* lineCounter)
{
    DataFileReader names(stream, fileName);
    char words[3][kWordSize];
    int number = 0;
    // Until a line numbered 1 starts a message, lines are added to the default message, which Load
    // has put in place.
    DialogMessage* current = FindByName("default.default.default");
    int code = ReadEditorLine(stream, words, &number, lineCounter);
    if (code == kCode_End)
        return true;
    while (code == kCode_Header) {
        char noun[kNameChars + 1];
        char verb[kNameChars + 1];
        char caseName[kNameChars + 1];
        StrCopyTrim(noun, words[0], sizeof noun);
        StrCopyTrim(caseName, words[1], sizeof caseName);
        if (ReadEditorLine(stream, words, &number, lineCounter) != kCode_Verb)
            return false;
        StrCopyTrim(verb, words[0], sizeof verb);
        code = ReadEditorLine(stream, words, &number, lineCounter);
        if (code != kCode_Line)
            return false;
        while (code == kCode_Line) {
            char talker[kWordSize];
            char text[kWordSize];
            // The next read overwrites words and number, so the talker, text and line number are
            // saved before the sound line is fetched.
            StrCopyN(talker, words[0], kWordSize);
            StrCopyN(text, words[1], kWordSize);
            int lineNumber = number;
            if (ReadEditorLine(stream, words, &number, lineCounter) != kCode_Sound)
                return false;
            // Numbers arrive less one, so 0 is the line written as "1". A second "1" under the
            // same header starts another message with the same key, which replaces the first.
            if (lineNumber == 0) {
                auto message = std::make_unique<DialogMessage>();
                message->key = MessageKey(noun, verb, caseName);
                int at = 0;
                const DialogMessage* replaced = FindByName(message->key.Text(), &at);
                // A miss can answer a different entry, so the key is compared again. Replacing
                // adds no entry, which is why the limit is tested just for new keys.
                if (replaced && replaced->key.EqualsNoCase(message->key.Text()))
                    DropReferencesTo(*replaced);
                else if (Count() >= kMaxEntries)
                    return false;
                // Taken before the move, which leaves message null.
                current = message.get();
                AddEntry(std::move(message), names);
            }
            DialogLine* line = AddLine(*current, talker, text, words[0]);
            code = ReadEditorLine(stream, words, &number, lineCounter);
            if (code == kCode_Reference) {
                mReferences.push_back(Reference{line, MessageKey(words[0], words[1], words[2])});
                code = ReadEditorLine(stream, words, &number, lineCounter);
            }
        }
        // A new header goes round the loop again; any other code apart from the end makes the read
        // fail.
        if (code == kCode_End)
            return true;
    }
    return false;
}

int DialogDataTable::Load(const char* fileName, int required)
{
    std::unique_ptr<Stream> stream = OpenDataFile(fileName, required);
    if (!stream)
        return 0;
    String defaultKey = MessageKey("default", "default", "default");
    const DialogMessage* existing = FindByName(defaultKey.Text());
    if (!existing || !existing->key.EqualsNoCase(defaultKey.Text())) {
        auto message = std::make_unique<DialogMessage>();
        message->key = defaultKey;
        AddLine(*message, "default", "", "default");
        DataFileReader names(*stream, fileName);
        AddEntry(std::move(message), names);
    }
    // The state is a member and still holds the last code of an earlier load, so it must be set
    // back before reading.
    mReaderState = kStateStart;
    int lineCounter = 0;
    if (!ReadMessages(*stream, fileName, &lineCounter)) {
        // The references point into lines of this load and must not be left for a later one.
        mReferences.clear();
        FatalErrorf("Error reading '%s', line %d %s", fileName ? fileName : "", lineCounter, "");
    }
    ResolveReferences();
    return 1;
}

// Messages are built by ReadMessages and not row by row, so any row offered here is refused.
bool DialogDataTable::ParseEntry(DataEntry&, const char*, DataFileReader&, const char**) { return false; }

const char* DialogDataTable::EntryKey(const DataEntry& entry) const
{
    return static_cast<const DialogMessage&>(entry).key.Text();
}
