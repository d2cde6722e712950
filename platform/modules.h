#pragma once

#include <string>
#include <string_view>

namespace telvo::platform {

// Modules (the sound module, plug-ins, the optional translation module) are
// shared objects loaded at run time. A name maps to lib<name lower-case>.so in
// the program's library folder; a name that starts with "/" is a file path.

// "TELVOSND" -> "libtelvosnd.so"; empty for a name that is not a plain word
// (letters, digits, '_', '-', '.'; no "..").
std::string moduleFileName(std::string_view name);
// Where names are looked up, ending in "/": the folder of the library or
// program this code is linked into (build tree: build/bin).
std::string moduleFolder();
// Points the look-up elsewhere (tests, a portable copy); empty restores it.
void setModuleFolder(const std::string& folder);

// Null on failure, with the reason (dlerror text or a bad name) in *error.
void* loadModule(std::string_view name, std::string* error = nullptr);
void* moduleSymbol(void* module, const char* symbol, std::string* error = nullptr);
// Null is ignored.
void freeModule(void* module);
// The file a loaded module was loaded from, or empty.
std::string modulePath(void* module);

}  // namespace telvo::platform
