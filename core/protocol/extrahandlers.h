// Handlers of search results, user information and the information service.
#pragma once

#include "core/protocol/dispatch.h"

namespace telvo::protocol {

void onBasicInfo(const Incoming& packet);
void onUserNotice(const Incoming& packet);
void onSearchEnd(const Incoming& packet);
void onUserFound(const Incoming& packet);
void onInfoSaved(const Incoming& packet);
void onInfoNotSaved(const Incoming& packet);
void onAuthorizeSaved(const Incoming& packet);
void onAuthorizeNotSaved(const Incoming& packet);
void onInfoService(const Incoming& packet);
void onExtendedInfo(const Incoming& packet);

}  // namespace telvo::protocol
