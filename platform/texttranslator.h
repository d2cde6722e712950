// Where the id tables of libraries without Qt get their translations from.
#pragma once

#include <string>

#include "telvo/tabletext.h"

namespace telvo::platform {

// Returns the translation of source in context (disambiguated by id), or an
// empty string when there is none.
using TextTranslator = std::string (*)(const char* context, const char* source, const char* id);

// Set once the catalogues are loaded; null goes back to English.
void setTextTranslator(TextTranslator translator);

// The table text in the interface language: its translation, else its English.
std::string translatedText(const char* context, const TableText& text);

// The entry of a table sorted by id, or null.
const TableEntry* findEntry(const TableEntry* begin, const TableEntry* end, int id);

}  // namespace telvo::platform
