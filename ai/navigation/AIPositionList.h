#pragma once

#include <cstdint>

#include "ai/navigation/AIPoint.h"

// One ranked candidate position of a position search.
struct AIPositionCandidate {
    AIPoint mPoint;
    // What the search attaches to the position (for instance where to look).
    AIPoint mSecondPoint;
    // Higher is better in rating order.
    double mRating = 0.0;
    // Lower is better in score order.
    int32_t mScore = 0;
    // 1 once a character has taken the position.
    uint8_t mUsed = 0;
    uint8_t mFlag = 0;

    // Fills every field and clears the used mark.
    void Set(const AIPoint& point, const AIPoint& secondPoint, double rating, int32_t score,
             uint8_t flag);
};

// The ranked candidates a position search fills and characters read: in mode 0 by score
// ascending (ties by rating descending), in mode 1 by rating descending (ties by score
// ascending). A full list keeps its best candidates.
class AIPositionList {
public:
    static constexpr uint8_t kMode_Score = 0;
    static constexpr uint8_t kMode_Rating = 1;
    static constexpr int kMaxCapacity = 127;

    // Allocates `capacity` new candidates (20 or 100 in use, at most kMaxCapacity); count 0, mode 0.
    explicit AIPositionList(int capacity);
    ~AIPositionList();
    AIPositionList(const AIPositionList&) = delete;
    AIPositionList& operator=(const AIPositionList&) = delete;

    // Frees the entries; count 0.
    void Free();
    // Inserts before the first entry the candidate beats (later entries move up, the last drops
    // out of a full list), or appends one that beats none while there is room. True when it entered.
    bool Insert(const AIPositionCandidate& candidate);
    // Copies as many of other's entries as fit; the anchor stays.
    void CopyEntriesFrom(const AIPositionList& other);
    // Other's anchor, then as many of its entries as fit.
    void CopyFrom(const AIPositionList& other);
    // A candidate at the point (both points) with the rating, scored by its plain distance from the
    // anchor (the squared distance left in the point's slot when the anchor is valid). Refused
    // (false) within 24 of the anchor unless forced; otherwise Insert's answer.
    bool AddAround(AIPoint& point, double rating, int force);
    // Marks used the entries from which the point is seen in their own cell (the director's map,
    // `flag` for the line of sight) within "ClearingDistance", skipping used entries, those at
    // the same point as `except` (|dy| <= 18) and those rated FixedThreatWeight; an entry rated
    // "ThreatOpenDoor" is never marked. The walk ends after four entries fail.
    void MarkSeenFrom(AIPoint& point, int flag, const AIPoint& except);

    void MarkFirstUnused();
    // The first unused entry's index, -1 when none.
    int8_t FirstUnused() const;
    // Every entry used, or the list empty.
    bool AllUsed() const;
    // The first entry at the same point as p (|dy| < 18), -1 when none.
    int8_t FindPoint(const AIPoint& p) const;
    // The first entry within r of p, height-weighted (the squared distance left in the entry's
    // slot), from which a trace to p meets neither world nor entity; -1 when none.
    int8_t FindVisibleNear(const AIPoint& p, int r);
    // Marks used every unused entry nearer to p than r, height-weighted; true when any was.
    bool MarkNear(const AIPoint& p, int r);
    bool MarkEntriesNear(const AIPoint& p, int r) { return MarkNear(p, r); }
    // Marks used the entries not on p's side of the sight line from `from` toward `toward`
    // (those on the line too); nothing when p lies on it.
    void MarkBySide(const AIPoint& p, const AIPoint& from, const AIPoint& toward);
    // The same count and, entry by entry, the same points (|dy| <= 18).
    bool Equals(const AIPositionList& other) const;

    AIPositionCandidate* mEntries = nullptr;
    int8_t mCount = 0;
    int8_t mCapacity = 0;
    uint8_t mMode = kMode_Score;
    // The point the positions are searched around.
    AIPoint mAnchor;

private:
    bool Beats(const AIPositionCandidate& a, const AIPositionCandidate& b) const;
};
