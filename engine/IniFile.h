#pragma once

// The path of an ini file. "/" is the separator of the paths it builds.
class IniFile {
public:
    static constexpr int kPathSize = 260;

    // The path becomes: for null, the program's own file path with the extension after its last
    // "." replaced by "ini" (".ini" appended when the file name has none); for a name that holds
    // "/", "\" or ":", the name as it is; otherwise the current directory, a "/" unless it ends
    // in one, and the name. A path that would not fit kPathSize - 1 characters is rejected: the
    // path is then empty and IsValid() false.
    explicit IniFile(const char* name);
    virtual ~IniFile() = default;

    const char* GetPath() const { return mPath; }
    bool IsValid() const { return mPath[0] != '\0'; }

    // Reads the key of the section (both without regard to case) into out (size characters, at
    // most size - 1 copied, terminated); a missing file, section or key gives the default text.
    // Returns the number of characters copied.
    int ReadString(const char* section, const char* key, const char* defaultText, char* out, int size) const;

private:
    char mPath[kPathSize];
};
