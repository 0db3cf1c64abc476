#pragma once

#include "characters/BodyController.h"

// The character's face and voice: eye and mouth frames painted into its own face texture and
// the dialogue line it speaks. Until the face is built it paints and speaks nothing.
class CharFace : public BodyController {
public:
    using BodyController::BodyController;

    // Speaks line lineNumber of dialogue entry `entry` (line is the replicated line word);
    // notify, when given, is to be answered when the line ends.
    void PlayDialog(int line, int entry, int lineNumber, NotifyProperty* notify);
    void StopDialog();
};
