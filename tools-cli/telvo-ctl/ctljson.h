// telvo-ctl writes its JSON with the tools' shared writer.
#pragma once

#include "tools-cli/common/jsonwriter.h"

namespace telvo::ctl {
using cli::jsonArray;
using cli::JsonObject;
using cli::jsonString;
}  // namespace telvo::ctl
