#pragma once

#include <string>
#include <vector>

#include "engine/UIObject.h"
#include "menus/MenuMessage.h"

// Stands for a receiver of menu messages (the controller, the action handler): writes down each
// message it is posted as "type:context:action", with "@code" for a code other than 0 and "!state"
// for a state other than 5 and the words, stop flag and delay of a voice-over, and frees the ones it owns, as the real receivers do.
class PostedLog : public UIObject {
public:
    int HandleMessage(int code, void* data, int) override
    {
        auto* message = static_cast<MenuMessage*>(data);
        if (!message)
            return 0;
        std::string line = std::to_string(message->mType) + ":" + message->mContext.Text() + ":" + message->mAction.Text();
        if (message->mType == MenuMessage::kType_VoiceOver)
            line += std::string("(") + message->mNoun.Text() + "." + message->mVerb.Text() + "." + message->mCase.Text() +
                    "/" + std::to_string(message->mStopOnChange) + "/" + std::to_string(message->mDelay) + ")";
        if (code != 0)
            line += "@" + std::to_string(code);
        if (message->mState != MenuMessage::kState_Keep)
            line += "!" + std::to_string(message->mState);
        lines.push_back(line);
        if (message->mDeleteAfter == 1)
            delete message;
        return 0;
    }
    std::string Joined() const
    {
        std::string all;
        for (const std::string& line : lines)
            all += (all.empty() ? "" : " | ") + line;
        return all;
    }
    std::vector<std::string> lines;
};
