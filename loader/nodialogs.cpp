// Builds without the dialog library leave the core's dialog seams empty.
#include "loader/interface.h"

namespace telvo::loader {

void wireLibraries() {}

}  // namespace telvo::loader
