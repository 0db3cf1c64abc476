// makesounds SOUNDS_DAT OUTPUT_DIR: draws an original sound for every sound-data name of the
// "Sounds" section of the table (a door, footsteps, shots, hums, clicks, a voice-like tone...),
// picked by what the name says, and writes each as NAME.wav and NAME.cmp; also "default.wav",
// the exit screen's "medalmusic" and the menus' "Rollover" and "Heat_Cue".

#include "tools/lib/SoundWriter.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Samples = std::vector<int16_t>;
constexpr double kPi = std::numbers::pi;
constexpr double kRate = sound_writer::kRate;

// A small fixed noise source, so every build draws the same sounds.
class Noise {
public:
    explicit Noise(uint32_t seed) : mState(seed) {}
    double Next()
    {
        mState = mState * 1664525u + 1013904223u;
        return static_cast<int32_t>(mState) / 2147483648.0;
    }

private:
    uint32_t mState;
};

int16_t Clip(double value) { return static_cast<int16_t>(std::lround(std::fmax(-32767.0, std::fmin(32767.0, value)))); }

Samples Draw(double seconds, uint32_t seed, double (*shape)(double t, Noise& noise))
{
    Noise noise(seed);
    Samples out(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = Clip(shape(i / kRate, noise) * 20000.0);
    return out;
}

double Shot(double t, Noise& n) { return n.Next() * std::exp(-t * 18.0) + 0.5 * std::sin(2 * kPi * 90 * t) * std::exp(-t * 10.0); }
double Step(double t, Noise& n) { return 0.6 * n.Next() * std::exp(-t * 40.0) + 0.4 * std::sin(2 * kPi * 120 * t) * std::exp(-t * 30.0); }
// A body landing on the floor: a heavy low thud and a scuff.
double BodyFall(double t, Noise& n)
{
    return 0.7 * std::sin(2 * kPi * 55 * t) * std::exp(-t * 9.0) + 0.3 * n.Next() * std::exp(-t * 20.0);
}
// A step on carpet: a dull low thump with little noise.
double CarpetStep(double t, Noise& n)
{
    return 0.5 * std::sin(2 * kPi * 70 * t) * std::exp(-t * 35.0) + 0.1 * n.Next() * std::exp(-t * 80.0);
}
// A step on boards: a hollow knock.
double WoodStep(double t, Noise& n)
{
    return 0.45 * std::sin(2 * kPi * 240 * t) * std::exp(-t * 25.0) +
           0.25 * std::sin(2 * kPi * 410 * t) * std::exp(-t * 40.0) + 0.3 * n.Next() * std::exp(-t * 50.0);
}
double Door(double t, Noise& n)
{
    double creak = std::sin(2 * kPi * (300 + 200 * std::sin(2 * kPi * 1.5 * t)) * t) * (std::fmod(t * 30, 1.0) < 0.5 ? 1 : 0.4);
    return 0.5 * creak + 0.1 * n.Next();
}
double Hum(double t, Noise&) { return 0.4 * std::sin(2 * kPi * 60 * t) + 0.2 * std::sin(2 * kPi * 120 * t) + 0.1 * std::sin(2 * kPi * 180 * t); }
double Click(double t, Noise& n) { return (t < 0.01 ? n.Next() : 0.0) + 0.5 * std::sin(2 * kPi * 2000 * t) * std::exp(-t * 80.0); }
double Hiss(double, Noise& n) { return 0.3 * n.Next(); }
double Voice(double t, Noise&)
{
    double pitch = 140 + 20 * std::sin(2 * kPi * 5 * t);
    double syllable = 0.5 + 0.5 * std::sin(2 * kPi * 3 * t);
    double v = 0;
    for (int h = 1; h <= 8; ++h)
        v += std::sin(2 * kPi * pitch * h * t) / h * (h == 3 || h == 5 ? 1.5 : 1.0);
    return 0.3 * v * syllable;
}
// A small motor: a whine rising and falling under a little brush noise.
double Servo(double t, Noise& n)
{
    // 420 Hz swinging 60 Hz either way twice a second.
    const double whine = std::sin(2 * kPi * 420 * t - 30 * std::cos(2 * kPi * 2.0 * t));
    return 0.6 * whine * (0.7 + 0.3 * std::sin(2 * kPi * 25 * t)) + 0.05 * n.Next();
}
// A rat: short rising chirps; the mad rat's (a "pain" or "attack" name) are harsher.
double Squeak(double t, Noise& n)
{
    const double chirp = std::fmod(t * 7.0, 1.0);
    const double on = chirp < 0.35 ? std::sin(kPi * chirp / 0.35) : 0.0;
    return on * (0.45 * std::sin(2 * kPi * (2800 + 2400 * chirp) * t) + 0.08 * n.Next());
}
double Screech(double t, Noise& n) { return Squeak(t, n) + 0.25 * n.Next() * std::exp(-t * 6.0); }
double Beep(double t, Noise&) { return 0.5 * std::sin(2 * kPi * 660 * t) * std::exp(-t * 4.0); }
double Music(double t, Noise&)
{
    static const double kNotes[] = {392.0, 440.0, 494.0, 523.3, 587.3, 523.3, 494.0, 440.0};
    double note = kNotes[static_cast<int>(t * 4) % 8];
    return 0.3 * std::sin(2 * kPi * note * t) + 0.15 * std::sin(2 * kPi * note * 0.5 * t);
}

// The dialog lines "A2001" on: a steady tone whose pitch tells the line (880 Hz, then 220 Hz higher
// for each number) and three quiet series a tenth as loud, so that the people's talk stays among
// the office's own sounds: the hostages' and civilians' from "A2101" (990 Hz, then 220 Hz higher
// each), the suspects' from "A2201" (935 Hz, then 220 Hz higher each) and the officers' from
// "A2301" (907.5 Hz, then 110 Hz higher each), the officers' door lines from "A2501" (1072.5 Hz, then
// 220 Hz higher each), no two lines of a mission sharing a pitch; the
// menus' voice-overs and citations "A9001" on from 330 Hz, 55 Hz apart; 0 for any
// other name. The earlier lines keep the plain beep.
struct ToneSeries {
    int first;
    int last;
    double base;
    double step;
};
constexpr ToneSeries kQuietSeries[] = {
    {2101, 2200, 990.0, 220.0}, {2201, 2300, 935.0, 220.0}, {2301, 2399, 907.5, 110.0},
    {2721, 2760, 976.25, 110.0}, {2501, 2599, 1072.5, 220.0}};

const ToneSeries* QuietSeries(int number)
{
    for (const ToneSeries& series : kQuietSeries)
        if (number >= series.first && number <= series.last)
            return &series;
    return nullptr;
}

// The bomb's tone lies off every dialog series.
constexpr double kBombTonePitch = 700.0;

double DialogTonePitch(const std::string& name)
{
    if (name.size() != 5 || name[0] != 'A' || name.find_first_not_of("0123456789", 1) != std::string::npos)
        return 0.0;
    const int number = std::stoi(name.substr(1));
    if (const ToneSeries* series = QuietSeries(number))
        return series->base + series->step * (number - series->first);
    if (number > 9000)
        return 330.0 + 55.0 * (number - 9001);
    return number > 2000 ? 880.0 + 220.0 * (number - 2001) : 0.0;
}

double DialogToneLevel(const std::string& name)
{
    if (DialogTonePitch(name) <= 0.0)
        return 0.5;
    return QuietSeries(std::stoi(name.substr(1))) ? 0.05 : 0.5;
}

Samples Tone(double seconds, double pitch, double level = 0.5)
{
    Samples out(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = i / kRate;
        // Short ramps at both ends keep the tone free of clicks.
        const double ramp = std::fmin(1.0, std::fmin(t, seconds - t) / 0.02);
        out[i] = Clip(level * ramp * std::sin(2 * kPi * pitch * t) * 20000.0);
    }
    return out;
}

// The HUD's own sounds, drawn without noise so that they take no seed: the heart monitor's
// beat (two low thumps), its flat line (a steady 1000 Hz tone that loops) and the gas warning
// (two notes, 1200 and 900 Hz, in turn).
Samples Heartbeat()
{
    constexpr double seconds = 0.7;
    Samples out(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = i / kRate;
        const double beat = t < 0.3 ? t : t - 0.3;
        out[i] = Clip(0.7 * std::exp(-beat * 18.0) * std::sin(2 * kPi * 70 * beat) * 20000.0);
    }
    return out;
}

Samples GasWarning()
{
    constexpr double seconds = 1.0;
    Samples out(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = i / kRate;
        const double pitch = static_cast<int>(t * 4) % 2 == 0 ? 1200.0 : 900.0;
        out[i] = Clip(0.4 * std::sin(2 * kPi * pitch * t) * 20000.0);
    }
    return out;
}

// The radio's squelch: a short falling whistle from 3400 to 2600 Hz, and a helmet camera's
// static: a steady hiss from a noise of its own, so that neither takes a seed.
Samples Squelch()
{
    constexpr double seconds = 0.25;
    Samples out(static_cast<std::size_t>(seconds * kRate));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = i / kRate;
        const double ramp = std::fmin(1.0, std::fmin(t, seconds - t) / 0.01);
        phase += 2 * kPi * (3400.0 - 3200.0 * t) / kRate;
        out[i] = Clip(0.4 * ramp * std::sin(phase) * 20000.0);
    }
    return out;
}

Samples TvSnow()
{
    Noise noise(0x7e1e5u);
    Samples out(static_cast<std::size_t>(1.0 * kRate));
    for (int16_t& sample : out)
        sample = Clip(0.25 * noise.Next() * 20000.0);
    return out;
}

// A lock being picked: a thin metallic scrape at 2637 Hz that wavers with the pick's strokes, so
// a capture tells it from the door's clicks. It draws no noise and so takes no seed.
Samples LockPick()
{
    constexpr double seconds = 1.0;
    Samples out(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = i / kRate;
        const double ramp = std::fmin(1.0, std::fmin(t, seconds - t) / 0.02);
        const double strokes = 0.75 + 0.25 * std::sin(2 * kPi * 6 * t);
        out[i] = Clip(0.5 * ramp * strokes * std::sin(2 * kPi * 2637 * t) * 20000.0);
    }
    return out;
}

Samples SoundFor(const std::string& name, uint32_t seed)
{
    auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    if (has("rat_")) {
        const bool harsh = has("attack") || has("pain");
        return Draw(harsh ? 0.45 : 0.6, seed, harsh ? &Screech : &Squeak);
    }
    if (has("door"))
        return Draw(0.8, seed, &Door);
    if (has("body_fall"))
        return Draw(0.6, seed, &BodyFall);
    if (has("step")) {
        // The characters' gaits: a run is a shorter, harder step.
        const double seconds = has("_run_") ? 0.18 : 0.25;
        return Draw(seconds, seed, has("_carpet_") ? &CarpetStep : has("_wood_") ? &WoodStep : &Step);
    }
    if (has("shot") || has("bang") || has("ricochet") || has("hit") || has("glass") || has("splash"))
        return Draw(0.5, seed, &Shot);
    if (has("hum"))
        return Draw(2.0, seed, &Hum);
    if (has("click") || has("mag") || has("shell"))
        return Draw(0.2, seed, &Click);
    if (has("hiss"))
        return Draw(1.0, seed, &Hiss);
    if (has("servo"))
        return Draw(0.5, seed, &Servo);
    if (has("voice") || has("dlg"))
        return Draw(1.2, seed, &Voice);
    return Draw(0.4, seed, &Beep);
}

// The characters' own sounds, a gait's step ("snd_step_<prefix>_walk_..." or "..._run_...") and
// a body's fall, are seeded by their names, so the other sounds keep the seeds they had before.
bool IsCharacterSound(const std::string& name)
{
    const bool step = name.rfind("snd_step_", 0) == 0 &&
                      (name.find("_walk_") != std::string::npos || name.find("_run_") != std::string::npos);
    return step || name == "snd_body_fall";
}

uint32_t NameSeed(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// The sound-data column of the "Sounds" section.
std::set<std::string> DataNames(const char* table)
{
    std::set<std::string> names;
    std::ifstream file(table);
    std::string line;
    bool inside = false;
    while (std::getline(file, line)) {
        if (line.rfind("//", 0) == 0)
            continue;
        if (line.rfind("Sounds", 0) == 0) {
            inside = true;
            continue;
        }
        if (inside && line.find('}') != std::string::npos)
            break;
        std::istringstream words(line);
        std::string name, data;
        if (inside && (words >> name >> data) && name != "{")
            names.insert(data);
    }
    return names;
}

bool WriteBoth(const std::string& dir, const std::string& name, const Samples& samples)
{
    return sound_writer::WriteFile(dir + "/" + name + ".wav", sound_writer::MakeWav(samples)) &&
           sound_writer::WriteFile(dir + "/" + name + ".cmp", sound_writer::MakeCmp(samples));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: makesounds SOUNDS_DAT OUTPUT_DIR\n");
        return 2;
    }
    std::string dir = argv[2];
    uint32_t seed = 1;
    bool ok = true;
    // A tone draws no noise, so it takes no seed and the other sounds stay as they were.
    for (const std::string& name : DataNames(argv[1])) {
        const double pitch = DialogTonePitch(name);
        const Samples samples = pitch > 0.0               ? Tone(0.6, pitch, DialogToneLevel(name))
                                : name == "snd_lock_pick" ? LockPick()
                                : name == "snd_bomb_tone" ? Tone(1.0, kBombTonePitch)
                                : IsCharacterSound(name)  ? SoundFor(name, NameSeed(name))
                                                          : SoundFor(name, seed++);
        ok = ok && WriteBoth(dir, name, samples);
    }
    ok = ok && WriteBoth(dir, "snd_voice", Draw(1.2, seed++, &Voice));
    ok = ok && WriteBoth(dir, "medalmusic", Draw(4.0, seed++, &Music));
    ok = ok && sound_writer::WriteFile(dir + "/default.wav", sound_writer::MakeWav(Draw(0.4, seed++, &Beep)));
    // The checkbox's "click", drawn last so the sounds before keep their seeds.
    ok = ok && WriteBoth(dir, "click", SoundFor("click", seed++));
    // The menus' rollover (a 1760 Hz blip, drawn without noise) and their music, last for the same
    // reason.
    ok = ok && WriteBoth(dir, "Rollover", Tone(0.2, 1760.0));
    ok = ok && WriteBoth(dir, "Heat_Cue", Draw(4.0, seed++, &Music));
    ok = ok && WriteBoth(dir, "HEARTBEAT", Heartbeat());
    ok = ok && WriteBoth(dir, "FLATLINE", Tone(2.0, 1000.0));
    ok = ok && WriteBoth(dir, "GasWarning", GasWarning());
    ok = ok && WriteBoth(dir, "SQUELCH", Squelch());
    ok = ok && WriteBoth(dir, "APPLIANCE_TVSNOW_LP", TvSnow());
    if (!ok)
        std::fprintf(stderr, "makesounds: cannot write into %s\n", argv[2]);
    return ok ? 0 : 1;
}
