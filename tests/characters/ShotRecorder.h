/*
 * Lets a test look at the effects, sounds and AI notices its shots gave rise to. Effects and
 * sounds are pulled out of the server's senders when asked for, while notices are pushed in by two
 * static handlers that live as long as the recorder. Taking drains, so a test takes once to drop
 * earlier output, shoots, then takes again.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/Vector3.h"
#include "entities/EffectSender.h"
#include "entities/SoundSender.h"
#include "game/GameServices.h"
#include "game/tables/PresentationDataTables.h"
#include "game/tables/SoundDataTables.h"
#include "objects/Server.h"

// What shots sent from the server: the effects and sounds of the frame's senders (emptied as
// they are taken) and the AI's shot and noise notices.
class ShotRecorder {
public:
    struct Effect {
        std::string name;
        Vector3 at;
        Vector3 direction;
        std::string parameters;
    };
    struct Sound {
        std::string name;
        Vector3 at;
    };
    // A shot leaves the point at zero; a noise has a null victim and a health of 0.
    struct Notice {
        bool shot;  // NotifyAIShot, else NotifyAINoise
        GameEntity* source;
        GameEntity* victim;
        Vector3 point;
        int ammoType;
        int healthBefore;
    };

    // The handlers are plain functions without a recorder pointer, which is why the notices land
    // in a static list.
    ShotRecorder() { SetAIShotNotices(&OnShotNotice, &OnNoiseNotice); }
    ~ShotRecorder() { SetAIShotNotices(nullptr, nullptr); }

    // Every effect queued since the last call, in order; the senders' slots are emptied.
    std::vector<Effect> TakeEffects(Server* server)
    {
        std::vector<Effect> out;
        EffectSender* sender = server->GetEffectSender();
        // More effects can be queued than there are slots, so read the filled slots, let EndFrame
        // move on, and repeat until nothing is queued.
        while (sender && sender->GetNumQueued() > 0) {
            for (int i = 0; i < sender->GetNumQueued() && i < EffectSender::kSlots; ++i) {
                const EffectRecord& r = sender->mSlots[i];
                // The sent index is one above the table row: 1 means row 0.
                const EffectEntry* entry = GetEffectEntry(r.mIndex.Get() - 1);
                out.push_back({entry ? entry->name.Text() : "?", r.mPosition.Get(), r.mDirection.Get(),
                               r.mParameters.Get()});
            }
            sender->EndFrame();
        }
        return out;
    }
    std::vector<Sound> TakeSounds(Server* server)
    {
        std::vector<Sound> out;
        SoundSender* sender = server->GetSoundSender();
        for (int i = 0; sender && i < SoundSender::kSlots; ++i) {
            const int index = sender->GetSlot(i);
            // Zero or less marks an empty slot, and filled ones may follow it, so skip rather than
            // stop.
            if (index <= 0)
                continue;
            const SoundEntry* entry = GetSoundEntry(index - 1);
            out.push_back({entry ? entry->name.Text() : "?", sender->mSoundPos[i].Get()});
        }
        if (sender)
            sender->EndFrame();
        return out;
    }
    std::vector<Notice> TakeNotices()
    {
        std::vector<Notice> out;
        // The swap hands over the list and leaves the shared one empty.
        out.swap(sNotices);
        return out;
    }
    // The effects of the name, in order.
    static std::vector<Effect> Named(const std::vector<Effect>& effects, const std::string& name)
    {
        std::vector<Effect> out;
        for (const Effect& e : effects)
            if (e.name == name)
                out.push_back(e);
        return out;
    }

private:
    static void OnShotNotice(GameEntity* shooter, GameEntity* victim, int ammoType, int healthBefore)
    {
        sNotices.push_back({true, shooter, victim, Vector3{}, ammoType, healthBefore});
    }
    static void OnNoiseNotice(GameEntity* source, const Vector3& point, int ammoType)
    {
        sNotices.push_back({false, source, nullptr, point, ammoType, 0});
    }
    static inline std::vector<Notice> sNotices;
};
