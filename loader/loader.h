// The program telvo from its first to its last step.
#pragma once

namespace telvo::loader {

// The whole start and exit order; the program's exit code.
int runLoader(int argc, char** argv);

}  // namespace telvo::loader
