#pragma once

// The demo's configuration with the AI's view range cut to one unit, written into a scenario's
// work folder ahead of the game's own: nobody in the AI sees anyone, so neither the team's orders
// to comply nor a suspect's sight of the team warn, move or alarm anyone before the steps do.

#include <fstream>
#include <sstream>
#include <string>

#include "support/ScenarioHarness.h"

// The demo's configuration text with the view range cut; empty when it holds no view range to cut.
inline std::string BlindAIConfig()
{
    std::ifstream in(TROV_SOURCE_DIR "/content/demo/config.dat", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string config = text.str();
    const std::string row = "MaxViewRange                1000";
    const size_t at = config.find(row);
    if (at == std::string::npos)
        return {};
    config.replace(at, row.size(), "MaxViewRange                1");
    return config;
}

// False when the demo's configuration holds no view range to cut.
inline bool UseBlindAI(const ScenarioHarness& game)
{
    const std::string config = BlindAIConfig();
    if (config.empty())
        return false;
    game.WriteFile("data/config.dat", config);
    game.WriteFile("vedidadu.ini", "[Trov3Demo]\nPaths=data;trov3demo.res\n");
    return true;
}
