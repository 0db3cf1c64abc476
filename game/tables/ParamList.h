#pragma once

#include <vector>

#include "engine/Vector3.h"

class KeyValuePair;

// An owning list of key/value pairs (entity keys of a scene, template and effect parameters,
// "key=value" texts), read by key. Keys compare without regard to case and the first pair of a
// key wins. Each getter reports through the optional found out-pointer whether it found a value.
class ParamList {
public:
    static constexpr int kMaxParseText = 1999; // ParseText reads at most this many characters

    ParamList() = default;
    ~ParamList();
    ParamList(ParamList&& other) noexcept;
    ParamList& operator=(ParamList&& other) noexcept;
    ParamList(const ParamList&) = delete;
    ParamList& operator=(const ParamList&) = delete;

    // Appends a copy of the pair.
    void Add(const char* key, const char* value);

    // Appends the pair and takes ownership of it.
    void Add(KeyValuePair* pair);

    // Lower-cases the text and appends its "key=value" items, separated by commas, in order.
    // Leading blanks of a key are skipped; runs of a delimiter are skipped. A null text adds
    // nothing. Returns 0 when a key has no value behind it (the pairs before it stay), else 1.
    int ParseText(const char* text);

    // Deletes every pair.
    void Clear();

    int Count() const { return static_cast<int>(mPairs.size()); }
    // The key and value of pair i (i below Count()).
    const char* KeyAt(int i) const;
    const char* ValueAt(int i) const;

    // The value of the key; "" with found = 0 when absent. An empty value is found.
    const char* GetString(const char* key, int* found = nullptr) const;
    // The value read with atoi / atof; 0 with found = 0 when absent or empty.
    int GetInt(const char* key, int* found = nullptr) const;
    float GetFloat(const char* key, int* found = nullptr) const;
    // The value in degrees as radians, brought into [-2 pi, 2 pi] (not into one turn).
    float GetAngle(const char* key, int* found = nullptr) const;
    // Three floats "x y z"; (0, 0, 0) with found = 0 when absent, empty or not three numbers.
    Vector3 GetVector(const char* key, int* found = nullptr) const;

private:
    const KeyValuePair* Find(const char* key) const;

    std::vector<KeyValuePair*> mPairs;
};

// Longest ParamError text; longer messages are cut.
constexpr int kParamErrorSize = 4096;

// The fatal error of entity and parameter code: formats the message and raises it through
// FatalErrorf. Never returns.
[[noreturn]] void ParamError(const char* format, ...) __attribute__((format(printf, 1, 2)));
