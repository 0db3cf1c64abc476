/*
 * Stores vectors and boxes as a current value plus a shadow, and moves them between memory,
 * streams, network records and text. Local writes queue an owned member; CheckChanged then
 * compares value with shadow and moves the shadow up only when it reports a change. NetRead sets
 * both at once. Positions add a log on top: after each vector operation NoteStore records whose
 * position was written in a global ring that all positions share.
 */
#include "objects/VectorProperty.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/ByteOrder.h"
#include "engine/Stream.h"
#include "objects/EntityList.h"
#include "objects/EntityRecord.h"

namespace {

void PutVector(uint8_t* out, const Vector3& v)
{
    PutF32(out, v.x);
    PutF32(out + 4, v.y);
    PutF32(out + 8, v.z);
}

Vector3 GetVector(const uint8_t* data)
{
    Vector3 v;
    v.Set(GetF32(data), GetF32(data + 4), GetF32(data + 8));
    return v;
}

// The shadow stays where it is until a change is reported, so small steps add up: with a threshold
// of 0.001, steps of 0.0004 count as a move at the third one, when the distance is 0.0012.
bool Moved(float value, float shadow)
{
    return std::fabs(value - shadow) >= kPropertyChangeThreshold;
}

// One axis of AddToward: a step toward target that stops at it.
float StepToward(float value, float step, float target)
{
    if (step == 0.0f) return value;
    const float next = value + step;
    // From 9 with step 2 and target 10, the sum 11 is cut to 10. The sign of the step decides
    // which side of the target counts as past it.
    if (step > 0.0f && next > target) return target;
    if (step < 0.0f && next < target) return target;
    return next;
}

}  // namespace

VectorProperty::VectorProperty(int mode, int reliable) { Register(mode, reliable); }

void VectorProperty::AddToward(const Vector3& step, const Vector3& target)
{
    mValue.x = StepToward(mValue.x, step.x, target.x);
    mValue.y = StepToward(mValue.y, step.y, target.y);
    mValue.z = StepToward(mValue.z, step.z, target.z);
    if (mOwner) SetChanged();
}

int VectorProperty::Load(Stream* stream)
{
    PropertyValue::Load(stream);
    float v[3] = {mValue.x, mValue.y, mValue.z};
    const int n = LoadFloats(stream, v, 3);
    // A short read leaves the value as it was. The shadow is not loaded, so the next CheckChanged
    // measures the loaded value against the old shadow.
    if (n == 12) mValue.Set(v[0], v[1], v[2]);
    return n;
}

int VectorProperty::Save(Stream* stream)
{
    PropertyValue::Save(stream);
    const float v[3] = {mValue.x, mValue.y, mValue.z};
    return SaveFloats(stream, v, 3);
}

int VectorProperty::NetWrite(uint8_t* buffer)
{
    const int n = PropertyValue::NetWrite(buffer);
    // The base writes the header and answers its size, so the payload starts at n.
    PutVector(buffer + n, mValue);
    return n + 12;
}

int VectorProperty::NetRead(const uint8_t* data, int length)
{
    if (length < 12) return 0;
    // Setting the shadow too keeps CheckChanged from reporting a received value as a local change.
    mValue = mShadow = GetVector(data);
    return 12;
}

int VectorProperty::FromString(const char* text)
{
    if (mOwner) SetChanged();
    if (!text) return 0;
    return std::sscanf(text, "%f %f %f", &mValue.x, &mValue.y, &mValue.z) == 3 ? 1 : 0;
}

void VectorProperty::ToString(char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "%f %f %f", double(mValue.x),
                  double(mValue.y), double(mValue.z));
}

int VectorProperty::CheckChanged()
{
    // Cheap way out for identical bytes; a value that differs in bytes must still pass the
    // threshold on some axis.
    if (std::memcmp(&mValue, &mShadow, sizeof(Vector3)) == 0) return 0;
    if (!Moved(mValue.x, mShadow.x) && !Moved(mValue.y, mShadow.y) && !Moved(mValue.z, mShadow.z))
        return 0;
    // Copies the axes that stayed below the threshold as well, so their drift is measured from
    // here on.
    mShadow = mValue;
    return 1;
}

int VectorProperty::NearlyEqual(const Vector3& a, const Vector3& b, float epsilon)
{
    return (std::fabs(a.x - b.x) < epsilon && std::fabs(a.y - b.y) < epsilon &&
            std::fabs(a.z - b.z) < epsilon)
               ? 1
               : 0;
}

BBoxProperty::BBoxProperty(int mode, int reliable)
{
    // Both boxes start equal, so a new member reports no change.
    mValue.Reset();
    mShadow.Reset();
    Register(mode, reliable);
}

bool BBoxProperty::IntersectSegment(const Vector3& start, const Vector3& end, Vector3* hit) const
{
    return SegmentBoxHit(start, end, mValue, hit);
}

namespace {

void BoxToFloats(const BBox& box, float* out)
{
    const float v[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    std::memcpy(out, v, sizeof(v));
}

void FloatsToBox(const float* v, BBox& box)
{
    box.min.Set(v[0], v[1], v[2]);
    box.max.Set(v[3], v[4], v[5]);
}

}  // namespace

int BBoxProperty::Load(Stream* stream)
{
    PropertyValue::Load(stream);
    float v[6];
    // The value is taken as soon as its own 24 bytes arrive, even if the shadow after it is cut
    // short and the answer is 0. Unlike the vector's Load, this answers success, not a byte count.
    if (LoadFloats(stream, v, 6) == 24) FloatsToBox(v, mValue);
    if (LoadFloats(stream, v, 6) != 24) return 0;
    FloatsToBox(v, mShadow);
    return 1;
}

int BBoxProperty::Save(Stream* stream)
{
    PropertyValue::Save(stream);
    float v[6];
    BoxToFloats(mValue, v);
    SaveFloats(stream, v, 6);
    BoxToFloats(mShadow, v);
    return SaveFloats(stream, v, 6) == 24 ? 1 : 0;
}

int BBoxProperty::NetWrite(uint8_t* buffer)
{
    const int n = PropertyValue::NetWrite(buffer);
    PutVector(buffer + n, mValue.min);
    PutVector(buffer + n + 12, mValue.max);
    return n + 24;
}

int BBoxProperty::NetRead(const uint8_t* data, int length)
{
    if (length < 24) return 0;
    mValue.min = GetVector(data);
    mValue.max = GetVector(data + 12);
    mShadow = mValue;
    return 24;
}

int BBoxProperty::FromString(const char* text)
{
    // Parsed into a scratch array so that a text with fewer than six numbers neither touches the
    // box nor queues it.
    float v[6];
    if (!text || std::sscanf(text, "%f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4],
                             &v[5]) != 6)
        return 0;
    if (mOwner) SetChanged();
    FloatsToBox(v, mValue);
    return 1;
}

void BBoxProperty::ToString(char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "%f %f %f %f %f %f", double(mValue.min.x),
                  double(mValue.min.y), double(mValue.min.z), double(mValue.max.x),
                  double(mValue.max.y), double(mValue.max.z));
}

int BBoxProperty::CheckChanged()
{
    const bool moved = Moved(mValue.min.x, mShadow.min.x) || Moved(mValue.min.y, mShadow.min.y) ||
                       Moved(mValue.min.z, mShadow.min.z) || Moved(mValue.max.x, mShadow.max.x) ||
                       Moved(mValue.max.y, mShadow.max.y) || Moved(mValue.max.z, mShadow.max.z);
    if (!moved) return 0;
    mShadow = mValue;
    return 1;
}

namespace {

// One log entry; an index of -1 marks a store to an unplaced position.
struct StorePlace {
    int16_t side;
    int16_t index;
};

// Number of the next store, which also picks its slot: store 4096 overwrites slot 0. The ring size
// divides 2^32, so the slots stay in sequence when the counter wraps.
uint32_t gPositionStores = 0;
StorePlace gStorePlaces[PositionProperty::kStoreRing];

}  // namespace

// The outputs are written only on success; the bounds also keep both numbers within what the
// caller may index by.
bool PositionProperty::GetPlace(int* side, int* index) const
{
    const EntityRecord* owner = GetOwner();
    if (!owner || (owner->mSide != 0 && owner->mSide != 1) || owner->mIndex < 0 ||
        owner->mIndex >= EntityList::kMaxEntities)
        return false;
    *side = owner->mSide;
    *index = owner->mIndex;
    return true;
}

void PositionProperty::NoteStore()
{
    int side = 0;
    int index = -1;
    if (!GetPlace(&side, &index))
        index = -1;
    // The entry goes in under the current count, before it advances. A reader that remembered 100
    // and now sees 103 looks up stores 100, 101 and 102; if more than kStoreRing were made since,
    // the oldest entries are already overwritten.
    gStorePlaces[gPositionStores % kStoreRing] = {int16_t(side), int16_t(index)};
    ++gPositionStores;
}

uint32_t PositionProperty::GetStoreCount() { return gPositionStores; }

bool PositionProperty::GetStorePlace(uint32_t n, int* side, int* index)
{
    // Both outputs are filled even when the answer is false.
    const StorePlace& place = gStorePlaces[n % kStoreRing];
    *side = place.side;
    *index = place.index;
    return place.index >= 0;
}

void PositionProperty::AddToward(const Vector3& step, const Vector3& target)
{
    VectorProperty::AddToward(step, target);
    NoteStore();
}

int PositionProperty::Load(Stream* stream)
{
    const int n = VectorProperty::Load(stream);
    // Logged after the base call and whatever it answered, so an entry means a store was
    // attempted, not that the value differs.
    NoteStore();
    return n;
}

int PositionProperty::NetRead(const uint8_t* data, int length)
{
    const int n = VectorProperty::NetRead(data, length);
    NoteStore();
    return n;
}

int PositionProperty::FromString(const char* text)
{
    const int n = VectorProperty::FromString(text);
    NoteStore();
    return n;
}
