#pragma once

// The AI's debug text "AIDebug.txt" in the current directory: opened around the map dump, written
// to by whoever writes while it happens to be open. One process-wide file.
class AIDebugLog {
public:
    // Opens the file for writing, truncated; an open file stays as it is.
    static void Open();
    // Writes the text as it stands and flushes; nothing while no file is open.
    static void Write(const char* text);
    // Closes the file when one is open.
    static void Close();
    static bool IsOpen();

    static constexpr const char* kFileName = "AIDebug.txt";
};
