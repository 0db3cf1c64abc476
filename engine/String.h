#pragma once

// A heap text owning one zero-terminated array, or nothing. A null array is the empty text: every
// reader sees "" for it. Copies are deep; two Strings never share an array.
class String {
public:
    String() = default;
    // Starts empty, then Assign(text).
    String(const char* text);
    String(const String& other);
    String(String&& other) noexcept;
    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);

    // Same as String(text).
    static String FromText(const char* text);
    // A new String holding a followed by b (a copy of a, then Append(b)).
    static String Concat(const String& a, const char* b);

    // Frees the array and leaves the text empty (the destructor's work, callable early).
    void DestroyString();

    // Replaces the text by a copy of text: into the array held when the text is no longer than the
    // one held, else into a new one. Passing the pointer already held changes nothing; a null or
    // empty text leaves no array at all.
    void Assign(const char* text);
    // Appends text (null changes nothing). Afterwards an array always exists, even if it is empty.
    void Append(const char* text);
    // Takes ownership of buffer, which must come from new char[] (or be null); the array held so far
    // is freed unless it is the same one.
    void Adopt(char* buffer);

    // The text; never null.
    const char* Text() const { return mText ? mText : ""; }
    // The array itself; null for an empty text that never had one.
    const char* Data() const { return mText; }
    bool IsEmpty() const { return !mText || !mText[0]; }
    int Length() const;

    // Byte-for-byte comparison of the texts; null reads as "".
    bool Equals(const char* text) const;
    // Comparison without regard to case (StrEqualNoCase); null reads as "".
    bool EqualsNoCase(const char* text) const;

private:
    char* mText = nullptr;
};

inline bool operator==(const String& a, const String& b) { return a.Equals(b.Text()); }
inline bool operator==(const String& a, const char* b) { return a.Equals(b); }
