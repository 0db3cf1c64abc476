// Writes every harness's seed corpus and dictionary into the folder given: the demo's own files
// (the built demo directory and the content sources), what the shipped writers make of them, the
// first batches of the running office game, and a few hand-made edge files.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/GEngine.h"
#include "engine/SystemInfo.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/TableFiles.h"
#include "game/Console.h"
#include "game/GameApp.h"
#include "game/NameTable.h"
#include "game/Preferences.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/NetMessage.h"
#include "objects/Server.h"
#include "tools/lib/CcmWriter.h"
#include "tools/lib/ImageWriter.h"
#include "tools/lib/SoundWriter.h"
#include "tools/lib/ZipWriter.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// The absolute output folder; main sets it before the first seed is written.
fs::path gOut;

// A file that can't be opened reads as no bytes, so a missing source file turns into an empty seed
// and doesn't stop the run.
Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the harness's folder on demand and replaces a seed of the same name, so two seeds of one
// harness need different names.
void Seed(const char* harness, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(gOut / harness);
    std::ofstream(gOut / harness / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   std::streamsize(bytes.size()));
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The `count` smallest files of the extension in the folder, as seeds.
void SeedSmallest(const char* harness, const fs::path& folder, const std::string& extension, size_t count)
{
    // The pair sorts by size first and by path second, so files of equal size are picked in the
    // same order whatever order the folder is listed in.
    std::vector<std::pair<uintmax_t, fs::path>> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension)
            files.emplace_back(entry.file_size(), entry.path());
    std::sort(files.begin(), files.end());
    for (size_t i = 0; i < files.size() && i < count; ++i)
        Seed(harness, files[i].second.filename().string(), ReadAll(files[i].second));
}

// Writes one quoted word to a line, as libFuzzer reads dictionaries. Quotes, backslashes and bytes
// outside printable ASCII become hex escapes: a carriage return and line feed come out as
// \x0D\x0A. The output folder must exist already, since only Seed makes folders.
void Dictionary(const char* harness, const std::set<std::string>& words)
{
    std::ofstream out(gOut / (std::string(harness) + ".dict"));
    for (const std::string& word : words) {
        out << '"';
        // Unsigned, so that a byte such as 0x8F prints as two hex digits; a negative char would
        // widen to eight and not fit the buffer.
        for (unsigned char c : word) {
            if (c == '"' || c == '\\' || c < 32 || c > 126) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                out << escaped;
            } else {
                out << c;
            }
        }
        out << "\"\n";
    }
}

// A repeatable sawtooth between -10000 and 9999. Sample 20 is 19940 - 10000 = 9940, and sample 21
// wraps: 20937 % 20000 - 10000 = -9063.
std::vector<int16_t> Wave(int count)
{
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] = int16_t((i * 997) % 20000 - 10000);
    return samples;
}

void ArchiveSeeds(const fs::path& demo)
{
    Seed("zip", "trov3demo.res", ReadAll(demo / "trov3demo.res"));
    ZipWriter writer;
    // One entry for each storage method, so both ways of reading an entry have a seed; the run of
    // 300 equal letters compresses well.
    writer.Add("Dir/stored.txt", std::string("stored text"), ZipWriter::kMethod_Stored);
    writer.Add("deflated.txt", std::string(300, 'x'), ZipWriter::kMethod_Deflated);
    Seed("zip", "two-entries.zip", writer.Build());
    Dictionary("zip", {"PK\x01\x02", "PK\x03\x04", "PK\x05\x06"});
}

void TextSeeds(const fs::path& demo, const fs::path& source)
{
    Seed("ini", "vedidadu.ini", ReadAll(demo / "vedidadu.ini"));
    // Holds a comment, a foreign section with the same key, blanks around names in lower case, and
    // a last header cut off before its bracket.
    Seed("ini", "sections.ini", Text("; comment\r\n[Other]\r\nPaths=x\r\n[ trov3demo ]\r\n paths = a;b \r\n[Trov3Demo"));
    Dictionary("ini", {"[Trov3Demo]", "Paths=", "\r\n", ";"});

    std::set<std::string> commands;
    // The table ends at the row without a handler. Each name gets a trailing space, so an argument
    // can follow the inserted word directly.
    for (const ConsoleCommand* row = GetConsoleCommands(); row->handler; ++row)
        commands.insert(std::string(row->name) + " ");
    commands.insert({"+A", "-A", "%s", ";", "//", "\"", "\n"});
    Dictionary("console", commands);
    for (const char* script : {"console.con", "pcontrol.con"})
        Seed("console", script, ReadAll(source / "content/workdir" / script));
    Seed("console", "macros.con", Text("defmacro m set v %s; m\nm 1;m\n# skipped\n  mapkey +F1 \"m 2;\";\nrun fuzz.con\n"));
}

// Has the shipped writer produce the file: the preferences are read from a path in the output
// folder, written out, and the result is moved into the corpus. The dictionary is then taken from
// that seed, so it follows the keys the writer really puts out.
void PreferencesSeeds()
{
    // The same fixed clock value as the preferences harness sets.
    SetFixedCpuClock(300);
    KeyNameTable keys;
    ButtonNameTable buttons;
    Console console(WindowRect{0, 400, 800, 600}, &keys);
    const std::string path = (gOut / "prefs-written.cfg").string();
    Preferences prefs;
    prefs.Attach(&console, &buttons);
    prefs.Read(path.c_str(), 0);
    prefs.Write();
    prefs.Attach(nullptr, nullptr);
    const Bytes written = ReadAll(path);
    fs::remove(path);
    Seed("prefs", "written.cfg", written);
    std::set<std::string> keysSeen;
    std::string line;
    // Reads the seed and not the first path, which has been removed by now.
    std::ifstream in(gOut / "prefs" / "written.cfg");
    while (std::getline(in, line))
        if (size_t equals = line.find('='); equals != std::string::npos)
            keysSeen.insert(line.substr(0, equals + 1));
    Dictionary("prefs", keysSeen);
}

void TableSeeds(const fs::path& demo, const fs::path& source)
{
    std::set<std::string> words = {"{", "}", "//", "=", ",", "\"", "\n"};
    for (size_t i = 0; i < kFuzzTableCount; ++i) {
        fs::path file = source / "content/demo" / kFuzzTables[i].fileName;
        // The content sources come first; a table that isn't there is taken from the built demo's
        // data folder.
        if (!fs::exists(file))
            file = demo / "data" / kFuzzTables[i].fileName;
        // The first byte is the table's row in kFuzzTables and the file follows it, so the seed
        // for row 3 starts with byte 3. The order of the rows is therefore part of the corpus:
        // after reordering them, the seeds must be written again.
        Bytes seed = {uint8_t(i)};
        const Bytes contents = ReadAll(file);
        seed.insert(seed.end(), contents.begin(), contents.end());
        Seed("table", std::to_string(i) + "-" + kFuzzTables[i].fileName, seed);
        // Every word that stands alone on a line before "{" names a section.
        std::ifstream in(file);
        // The line before the current one, copied in the loop's step. It is empty at the first
        // line, so a file that opens with a brace adds no word there.
        std::string previous;
        for (std::string line; std::getline(in, line); previous = line)
            if (line.rfind("{", 0) == 0 && !previous.empty() && previous.find(' ') == std::string::npos)
                words.insert(previous);
    }
    Dictionary("table", words);
}

void PictureSeeds(const fs::path& demo, const fs::path& pictures)
{
    SeedSmallest("bmp", demo / "data", ".bmp", 8);
    SeedSmallest("bmp", pictures, ".bmp", 2);
    // A grey ramp: entry 3 is 0x333333 and entry 15 is 0xFFFFFF. The picture is five pixels wide,
    // so its one-byte pixels don't fill a multiple of four and each bitmap row needs padding.
    std::vector<uint32_t> palette(16);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = uint32_t(i * 0x111111);
    Seed("bmp", "palette8.bmp", EncodeBmp8(5, 3, palette, std::vector<uint8_t>(15, 3), 16));
    Seed("bmp", "empty.bmp", {});
    SeedSmallest("tga", demo / "data", ".tga", 8);
    // One pixel differs from the rest, with four different channel values, so swapped channels or
    // rows would show.
    RgbaImage image(4, 2);
    image.Set(1, 1, 200, 100, 50, 25);
    Seed("tga", "small.tga", EncodeTga32(image));
    Seed("tga", "empty.tga", {});
    Dictionary("bmp", {"BM", "\x28\x00\x00\x00", "\x18\x00", "\x08\x00"});
}

void SoundSeeds(const fs::path& demo)
{
    SeedSmallest("wav", demo / "data", ".wav", 6);
    Seed("wav", "short.wav", sound_writer::MakeWav(Wave(40)));
    Dictionary("wav", {"RIFF", "WAVE", "fmt ", "data", "LIST", "\x01\x00\x01\x00", "\x22\x56\x00\x00"});
    SeedSmallest("cmp", demo / "data", ".cmp", 6);
    Seed("cmp", "short.cmp", sound_writer::MakeCmp(Wave(40)));
    // Escape codes that run on past the end of the coded data.
    Seed("cmp", "escape-run.cmp", ReadAll(fs::path(TROV_SOURCE_DIR) / "tests/data/sound/escape-run.cmp"));
}

void ModelSeeds(const fs::path& demo, const fs::path& scenes)
{
    SeedSmallest("gsm", demo / "data", ".gsm", 8);
    SeedSmallest("gsa", demo / "data", ".gsa", 8);
    Seed("scene", "office-lit.scn", ReadAll(demo / "data" / "office.scn"));
    Seed("scene", "office-unlit.scn", ReadAll(scenes / "office.scn"));
}

// The navigation harness's map file for its two rooms (3 x 1 x 3 and 3 x 3 x 3 cubes) as the
// synthetic writer makes it, and the same without its marker.
void NavigationSeeds()
{
    const std::string rooms = "cell 3 3\nlevel\n0 0 0\n0 0 0\n0 0 0\n"
                              "cell 3 3 3\nlevel\n0 0 0\n0 0 0\n0 0 0\n"
                              "level\n# # #\n# # 18\n# # #\nlevel\n# # #\n# # #\n# # #\n";
    Bytes ccm;
    std::string error;
    // A failure here costs only the navigation seeds; main goes on with the others.
    if (!WriteSyntheticCcm(rooms, ccm, error)) {
        std::fprintf(stderr, "navigation seed: %s\n", error.c_str());
        return;
    }
    Seed("ccm", "rooms.ccm", ccm);
    Seed("ccm", "records-only.ccm", Bytes(ccm.begin(), ccm.end() - 4));
    Dictionary("ccm", {std::string("\x8F\x34\x25\x39", 4)});
}

// One entity record of the batch format: type 7, its length, the header and the body.
Bytes EntityRecordOf(const EntityRecord& record, uint16_t messageId, const Bytes& body)
{
    // The record's length counts the entity header and the body but not the eight bytes of type
    // and length in front: a body of 8 bytes gives kSize + 8.
    Bytes out(8 + EntityMessageHeader::kSize);
    PutU32(out.data(), kNetMsg_Entity);
    PutU32(out.data() + 4, uint32_t(EntityMessageHeader::kSize + body.size()));
    EntityMessageHeader header;
    // Index and magic are copied from a live record, so the message names an entity the running
    // game has.
    header.index = uint32_t(record.mIndex);
    header.magic = record.mMagic;
    header.messageId = messageId;
    // A record may have no entity; its class is then written as 0.
    header.classId = record.mEntity ? uint16_t(record.mEntity->GetTypeId()) : 0;
    header.Write(out.data() + 8);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Takes the wire seeds from the running game, which the first call to Get starts. Recorded batches
// go out unchanged, entity batches are built from the records both sides hold now, and the join
// requests are made by hand.
void WireSeeds()
{
    FuzzGame& game = FuzzGame::Get();
    int n = 0;
    for (const Bytes& batch : game.mSentToClient)
        Seed("client", "start-" + std::to_string(n++), batch);
    n = 0;
    for (const Bytes& batch : game.mSentToServer)
        Seed("server", "start-" + std::to_string(n++), batch);
    // Notices and removals of the client's first copies.
    const EntityList& copies = game.mApp->mClient->mAllEntities;
    // The second counter moves only when a seed is written, so skipped records neither use up the
    // limit nor leave gaps in the names.
    for (int i = 0, made = 0; i < copies.GetCount() && made < 6; ++i) {
        const EntityRecord* record = copies.GetAt(i);
        if (!record || !record->mEntity)
            continue;
        Bytes batch = EntityRecordOf(*record, kEntityMsg_Notify, {1, 0, 0, 0, 2, 0, 0, 0});
        // The removal follows the notice in the batch, so the notice is met while the entity is
        // still there.
        const Bytes removal = EntityRecordOf(*record, kEntityMsg_Remove, {});
        batch.insert(batch.end(), removal.begin(), removal.end());
        Seed("client", "notice-removal-" + std::to_string(made++), batch);
    }
    // Commands, member lists and notices to the first entities of the map.
    const EntityList& entities = game.mApp->mServer->mAllEntities;
    for (int i = 0, made = 0; i < entities.GetCount() && made < 12; ++i) {
        const EntityRecord* record = entities.GetAt(i);
        // Unlike the client's loop, this one takes records without an entity too, since
        // EntityRecordOf can write them.
        if (!record)
            continue;
        // The ending zero is part of the body, which makes it five bytes long.
        Bytes batch = EntityRecordOf(*record, kEntityMsg_Command, Text(std::string("open") + '\0'));
        const Bytes update = EntityRecordOf(*record, kEntityMsg_PropertyUpdate, {0, 0, 2, 1, 0, 0, 0, 0xFF, 0xFF});
        const Bytes notice = EntityRecordOf(*record, kEntityMsg_Notify, {1, 0, 0, 0, 2, 0, 0, 0});
        batch.insert(batch.end(), update.begin(), update.end());
        batch.insert(batch.end(), notice.begin(), notice.end());
        Seed("server", "entity-" + std::to_string(made++), batch);
    }
    // Starts from zeros, so both texts copied in below are ended by the fill. The address is a
    // loopback one, which the join harness accepts; it turns away other networks' addresses before
    // they reach the server.
    Bytes request(kJoinRequestSize, 0);
    std::copy_n("remote", 6, request.begin());
    std::copy_n("127.0.0.1", 9, request.begin() + kJoinRequestAddressOffset);
    Seed("join", "local", request);
    Bytes unended = request;
    // Fills the whole name field, leaving no ending zero inside it, while the address stays valid.
    std::fill(unended.begin(), unended.begin() + kJoinRequestNameSize, 'n');
    Seed("join", "name-unended", unended);
}


// The demo's menu file and a few hand-made ones; the dictionary holds the grammar's words.
void MenuSeeds(const fs::path& source)
{
    Seed("menu", "Menu.dat", ReadAll(source / "content/demo/Menu.dat"));
    // Braces nest five deep here, which gives the menu harness's recursive walk pages below pages.
    Seed("menu", "deep-pages", Text("{\nS\n{\nP\n{\nQ\n{\nButtons\n{\nb s 4 0 0 c None P\n}\n}\n}\n}\n}\n"));
    // One entry in each section named in the dictionary below, so a section added to the grammar
    // belongs in both.
    Seed("menu", "every-section",
         Text("{\nS\n{\nBackground\n{\nbg\n}\nSprites\n{\na s 2 0 0\n}\nVariableSprites\n{\nb g v 0 0\n}\n"
              "VariableFrameSprites\n{\nc s 3 g v 0 0\n}\nMovies\n{\nd m 0 0\n}\nVoiceOvers\n{\ne g v t 10\n}\n"
              "VariableMovies\n{\nf g v 0 0\n}\nTextBoxes\n{\ng f 0 0 9 9 0 0 C key text\n}\n"
              "VariableTextBoxes\n{\nh f 0 0 9 9 0 0 R g v\n}\nScrollTextBoxes\n{\ni f 0 0 9 9 0 0 B key\n}\n"
              "VariableScrollTextBoxes\n{\nj f 0 0 9 9 0 0 L g v\n}\n"
              "MenuTextEnteryBoxes\n{\nk f f f 0 0 9 9 0 0 L g v 1 2 3 4 5 6 True\n}\n"
              "TransparentBoxes\n{\nl 1 2 3 0 0 9 9 0.5\n}\nButtons\n{\nm s 4 0 0 c None S act\n}\n}\n}\n"));
    Dictionary("menu", {"{", "}", "//", "\n", " ", "None", "True", "Background", "Sprites", "VariableSprites",
                        "VariableFrameSprites", "Movies", "VoiceOvers", "VariableMovies", "TextBoxes",
                        "VariableTextBoxes", "ScrollTextBoxes", "VariableScrollTextBoxes", "MenuTextEnteryBoxes",
                        "TransparentBoxes", "Buttons"});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // Made absolute, so the output paths don't depend on the working directory later on.
    gOut = fs::absolute(argv[1]);
    fs::create_directories(gOut);
    const fs::path demo = TROV_DEMO_DIR;
    const fs::path source = TROV_SOURCE_DIR;
    ArchiveSeeds(demo);
    TextSeeds(demo, source);
    PreferencesSeeds();
    TableSeeds(demo, source);
    MenuSeeds(source);
    PictureSeeds(demo, TROV_DEMO_PICTURES_DIR);
    SoundSeeds(demo);
    ModelSeeds(demo, TROV_SCENES_DIR);
    NavigationSeeds();
    // The only step that starts the game. It runs last, so the other seeds are on disk already if
    // the start fails.
    WireSeeds();
    return 0;
}
