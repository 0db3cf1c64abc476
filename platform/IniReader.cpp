/*
 * Looks up one ini value by reading the file from its start at each call. FindValue tracks the
 * current section and stops at the first matching key; PlatformReadIniString supplies the default
 * and the bounded copy.
 */
#include "platform/IniReader.h"

#include "platform/FileSystem.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Reads one line of any line ending; false at the end of the file.
bool ReadLine(std::FILE* file, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n')
            return true;
        if (c == '\r') {
            // A carriage return ends the line alone or with a line feed; another character belongs
            // to the next line and is put back.
            int next = std::fgetc(file);
            if (next != '\n' && next != EOF)
                std::ungetc(next, file);
            return true;
        }
        line += static_cast<char>(c);
    }
    // A last line without a line ending still counts.
    return !line.empty();
}

// One pair of enclosing quotes, single or double, is not part of the value.
std::string Unquote(const std::string& value)
{
    // The length test keeps a lone quote from serving as both ends.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

bool FindValue(std::FILE* file, const char* section, const char* key, std::string& value)
{
    std::string line;
    bool inSection = false;
    while (ReadLine(file, line)) {
        std::string text = Trim(line);
        if (text.empty() || text[0] == ';')
            continue;
        if (text[0] == '[') {
            size_t close = text.find(']');
            // Without a closing bracket the rest of the line is the name.
            std::string name = Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            inSection = ::strcasecmp(name.c_str(), section) == 0;
            continue;
        }
        // Splits at the first equals sign, so "a=b=c" gives "a" the value "b=c".
        size_t equals = text.find('=');
        if (!inSection || equals == std::string::npos)
            continue;
        if (::strcasecmp(Trim(text.substr(0, equals)).c_str(), key) == 0) {
            // Trimming comes before unquoting, so blanks inside the quotes survive.
            value = Unquote(Trim(text.substr(equals + 1)));
            return true;
        }
    }
    return false;
}

}

int PlatformReadIniString(const char* path, const char* section, const char* key,
                          const char* defaultText, char* out, int size)
{
    if (!out || size <= 0)
        return 0;
    std::string value = defaultText ? defaultText : "";
    if (path && section && key) {
        if (std::FILE* file = PlatformOpenFile(path, "rb")) {
            std::string found;
            // A key that is present but empty replaces the default.
            if (FindValue(file, section, key, found))
                value = found;
            std::fclose(file);
        }
    }
    // With size 4, "hello" is cut to "hel" and 3 is returned.
    size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}
