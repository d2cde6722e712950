#include <cctype>
#include <cstring>
#include <strings.h>

#include "telvo/scripts.h"

namespace telvo::scripts {

namespace {

constexpr size_t kRoom = ICQ_SCRIPT_MAX_COMMAND - 1;

// A word in single quotes; a quote inside becomes '\'' so it cannot end the word.
std::string quoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

bool startsWithWord(const std::string& text, const char* word) {
    size_t length = std::strlen(word);
    if (text.size() < length || ::strncasecmp(text.c_str(), word, length) != 0)
        return false;
    return text.size() == length || std::isspace(static_cast<unsigned char>(text[length]));
}

}  // namespace

std::string buildCommandLine(const std::string& script, const ScriptContext& context) {
    size_t start = 0;
    while (start < script.size() && std::isspace(static_cast<unsigned char>(script[start])))
        ++start;
    std::string rest = script.substr(start);
    if (rest.empty())
        return {};

    // "START" and "DETACH" asked for a detached session; every script is one here
    for (const char* prefix : {"START", "DETACH"}) {
        if (startsWithWord(rest, prefix)) {
            std::string command = rest.substr(std::strlen(prefix));
            size_t skip = command.find_first_not_of(" \t");
            return skip == std::string::npos ? std::string()
                                             : substitute(command.substr(skip), context, kRoom);
        }
    }

    // there are no drives: "C:" before a path is dropped
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        rest = rest.substr(2);
        if (rest.empty())
            return {};
    }
    for (char& c : rest)
        if (c == '\\')
            c = '/';

    size_t programEnd = rest.find_first_of(" \t");
    std::string program = rest.substr(0, programEnd);
    std::string arguments =
        programEnd == std::string::npos ? std::string() : rest.substr(programEnd);
    if (program.empty())
        return {};

    std::string folder;
    std::string file = program;
    if (program[0] == '/') {
        size_t slash = program.rfind('/');
        folder = program.substr(0, slash);
        file = program.substr(slash + 1);
        if (folder.empty())
            folder = "/";
    } else {
        folder = context.programPath + "Scripts";
    }
    // the program part is the user's own template; values are inserted only in the arguments
    std::string programPath = folder.back() == '/' ? folder + file : folder + "/" + file;
    std::string command =
        "cd " + quoted(folder) + " && " + quoted(substitute(programPath, context, kRoom));
    if (command.size() >= kRoom)
        return {};
    return command + substitute(arguments, context, kRoom - command.size());
}

}  // namespace telvo::scripts
