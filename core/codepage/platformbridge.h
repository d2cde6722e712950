// The platform services the code pages use: modules loaded by name.
#pragma once

namespace telvo::codepage {

void* loadModule(const char* name);
void* moduleSymbol(void* module, const char* symbol);
void freeModule(void* module);

}  // namespace telvo::codepage
