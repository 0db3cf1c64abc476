/*
 * Keeps the AI's tuning values in one global block, declared from a single macro list. A row names
 * a key, its integer default and a conversion type, whose Type sets the member's type and whose
 * From turns the integer into the stored unit. The list is expanded twice: once to declare the
 * members of AIParameters with their converted defaults, and once to count the rows at compile
 * time. Code that uses gAIParams therefore reads values that are already converted and must not
 * scale them again.
 */
#pragma once

#include <cstdint>

// How a tuning key's integer becomes its stored value.
struct AIKeepInt16 {
    using Type = int16_t;
    // The cast narrows, so a configured value has to lie within -32768 to 32767 to be kept; the
    // defaults using it run from -100 to 200.
    static constexpr Type From(int v) { return Type(v); }
};
// For whole numbers that are stored without the narrowing to 16 bits.
struct AIKeepInt32 {
    using Type = int32_t;
    static constexpr Type From(int v) { return v; }
};
// Changes the type but not the scale: 3840 is stored as 3840.0, so these keys are not in
// milliseconds like the delays that follow them.
struct AIAsFloat {
    using Type = float;
    static constexpr Type From(int v) { return float(v); }
};
struct AIMillisecondsToSeconds {
    using Type = float;
    // The product is formed in double and then narrowed to float: 300 becomes 0.3 and 2000 becomes
    // 2.0. Code comparing with a time in seconds can add the result directly.
    static constexpr Type From(int v) { return float(v * 0.001); }
};
// World units to AI units: times 2/3, truncated toward zero.
struct AIWorldToAIUnits {
    using Type = int32_t;
    // 1200 becomes 800 and 54 becomes 36, while 40 gives 26.67 and is stored as 26. The loss
    // matters most for small keys: 8 becomes 5. Distances compared with these members must be in
    // AI units too.
    static constexpr Type From(int v) { return Type(v * (2.0 / 3.0)); }
};
// Stored as double, the type of FixedThreatWeight, so the weights compare without a change of
// precision. The defaults lie close together: 70 gives about 7.0 and 69 about 6.9, just above the
// fixed 6.8, so a change of a few tenths can reorder them.
struct AITenths {
    using Type = double;
    static constexpr Type From(int v) { return v * 0.1; }
};
struct AIThousandths {
    using Type = float;
    // Dividing by 1000.0 keeps the fraction that an integer division would drop: 50 becomes 0.05
    // and 200 becomes 0.2.
    static constexpr Type From(int v) { return float(v / 1000.0); }
};
// The cube neighbourhood radii: 2 to 7.
struct AIClampRadius {
    using Type = int16_t;
    // Values outside the range are pulled to its nearest end, so 0 becomes 2 and 12 becomes 7; the
    // defaults 3, 4 and 5 pass unchanged. The limit is applied before the cast, so a large integer
    // cannot wrap into a valid-looking radius.
    static constexpr Type From(int v) { return Type(v < 2 ? 2 : v > 7 ? 7 : v); }
};

// The AI's tuning keys in the order they are read: name, default, conversion.
#define TROV_AI_PARAMETERS(X)                                                                     \
    X(MaxPathDepth, 20, AIKeepInt16)                                                              \
    X(MaxPathIterations, 2, AIKeepInt16)                                                          \
    X(LOSTime, 5, AIKeepInt32)                                                                    \
    X(ThinkTime, 3, AIKeepInt32)                                                                  \
    X(VeryRareSpeach, 3840, AIAsFloat)                                                            \
    X(RareSpeach, 960, AIAsFloat)                                                                 \
    X(AverageSpeach, 360, AIAsFloat)                                                              \
    X(OftenSpeach, 120, AIAsFloat)                                                                \
    X(VeryOftenSpeach, 30, AIAsFloat)                                                             \
    X(CanEscapeNow, 600, AIAsFloat)                                                               \
    X(DelayedTime, 300, AIMillisecondsToSeconds)                                                  \
    X(DynamicEventBuffer, 1000, AIMillisecondsToSeconds)                                          \
    X(GasDelay, 2000, AIMillisecondsToSeconds)                                                    \
    X(FlashbangDelay, 1500, AIMillisecondsToSeconds)                                              \
    X(StressDelay, 4000, AIMillisecondsToSeconds)                                                 \
    X(NotSeenDelay, 10000, AIMillisecondsToSeconds)                                               \
    X(SeenDelay, 2000, AIMillisecondsToSeconds)                                                   \
    X(WarnDelay, 6000, AIMillisecondsToSeconds)                                                   \
    X(StateChangeDelay, 10000, AIMillisecondsToSeconds)                                           \
    X(RestraintWait, 10000, AIMillisecondsToSeconds)                                              \
    X(WaitForEvac, 20000, AIMillisecondsToSeconds)                                                \
    X(WarningDropDelay, 15000, AIMillisecondsToSeconds)                                           \
    X(MinThreatRange, 81, AIWorldToAIUnits)                                                       \
    X(CharacterProximity, 54, AIWorldToAIUnits)                                                   \
    X(CharacterClearance, 36, AIWorldToAIUnits)                                                   \
    X(CoverDistance, 1200, AIWorldToAIUnits)                                                      \
    X(ClearingDistance, 270, AIWorldToAIUnits)                                                    \
    X(MaxFollowRange, 324, AIWorldToAIUnits)                                                      \
    X(MaxViewRange, 1000, AIWorldToAIUnits)                                                       \
    X(ThrowDistance, 300, AIWorldToAIUnits)                                                       \
    X(CheckNodeRange, 150, AIWorldToAIUnits)                                                      \
    X(MaxWaypointUseRange, 300, AIWorldToAIUnits)                                                 \
    X(LeanDistance, 81, AIWorldToAIUnits)                                                         \
    X(FiringBlindRange, 240, AIWorldToAIUnits)                                                    \
    X(PositionRatingCheckDistance, 54, AIWorldToAIUnits)                                          \
    X(BangRoomThrow, 40, AIWorldToAIUnits)                                                        \
    X(MinMoveDistance, 8, AIWorldToAIUnits)                                                       \
    X(MaxReachDistance, 23, AIWorldToAIUnits)                                                     \
    X(SuspectReactionRange_Short, 250, AIWorldToAIUnits)                                          \
    X(SuspectReactionRange_Med, 750, AIWorldToAIUnits)                                            \
    X(FloorToCrouch, 52, AIWorldToAIUnits)                                                        \
    X(FloorToHead, 57, AIWorldToAIUnits)                                                          \
    X(FloorToChest, 52, AIWorldToAIUnits)                                                         \
    X(Threat, 30, AITenths)                                                                       \
    X(ThreatOpenDoor, 70, AITenths)                                                               \
    X(ThreatNode, 69, AITenths)                                                                   \
    X(NonThreat, 20, AITenths)                                                                    \
    X(StealthOpenDoor, 5, AIKeepInt16)                                                            \
    X(NormalOpenDoor, 10, AIKeepInt16)                                                            \
    X(DynamicOpenDoor, 25, AIKeepInt16)                                                           \
    X(BlowOpenDoor, 200, AIKeepInt16)                                                             \
    X(ShootOpenDoor, 120, AIKeepInt16)                                                            \
    X(ShootRegularAmmo, 101, AIKeepInt16)                                                         \
    X(ShootSuppressedAmmo, 20, AIKeepInt16)                                                       \
    X(Flashbang, 150, AIKeepInt16)                                                                \
    X(Gas, 30, AIKeepInt16)                                                                       \
    X(ShootLessThanLethalAmmo, 60, AIKeepInt16)                                                   \
    X(YellAtSuspect, 45, AIKeepInt16)                                                             \
    X(Speak, 15, AIKeepInt16)                                                                     \
    X(Walk, 3, AIKeepInt16)                                                                       \
    X(Run, 10, AIKeepInt16)                                                                       \
    X(UnitsPerSoundDecay, 75, AIWorldToAIUnits)                                                   \
    X(DecayPerSecond, 5, AIKeepInt16)                                                             \
    X(RememberSound, -100, AIKeepInt16)                                                           \
    X(Accuracy, 50, AIThousandths)                                                                \
    X(BlindAccuracy, 200, AIThousandths)                                                          \
    X(MinReloadExperience, 60, AIKeepInt16)                                                       \
    X(WarningStrength, 10, AIKeepInt32)                                                           \
    X(OfficerPresenceStrength, 20, AIKeepInt32)                                                   \
    X(PreviousActionInfluence, 200, AIKeepInt32)                                                  \
    X(CoverRadius, 3, AIClampRadius)                                                              \
    X(ViewRadius, 4, AIClampRadius)                                                               \
    X(ClearRadius, 5, AIClampRadius)

// The process-wide settings block of the AI, one member per tuning key (m + the key), each
// starting at its converted default. `AI_Entity::LoadParameters` fills it from the configuration
// table; the values stay after the director is gone.
struct AIParameters {
// Turns a row into one member declaration: GasDelay with 2000 becomes a float mGasDelay that
// starts at 2.0. The semicolon belongs to the macro because the rows of the list have no
// separator. From must stay constexpr-friendly and take an int, as the default is passed to it
// directly.
#define TROV_AI_PARAMETER_MEMBER(name, defaultValue, Conversion) \
    Conversion::Type m##name = Conversion::From(defaultValue);
    // Members are declared in list order, so moving a row also moves its member in the struct.
    // Renaming a key renames the member, and the code that reads it has to follow.
    TROV_AI_PARAMETERS(TROV_AI_PARAMETER_MEMBER)
#undef TROV_AI_PARAMETER_MEMBER

    // The threat weight without a key, compared beside ThreatOpenDoor.
    static constexpr double FixedThreatWeight = 6.8;
};

// Ignores its arguments and adds one per row, so the expansion after the leading 0 reads 0 +1 +1
// and so on.
#define TROV_AI_PARAMETER_ONE(name, defaultValue, Conversion) +1
// Adding or removing a row stops the build until this number is changed as well. It checks the
// count only: a swapped order, a wrong default or a wrong conversion still passes.
static_assert(0 TROV_AI_PARAMETERS(TROV_AI_PARAMETER_ONE) == 73, "the AI reads 73 tuning keys");
#undef TROV_AI_PARAMETER_ONE

// Only a declaration; exactly one source file has to define the object. Every file that includes
// this header shares that object, so a value changed at run time is seen by all of them.
extern AIParameters gAIParams;
