// The per-thread socket error in the 100xx numbering callers test.
#pragma once

namespace telvo::net {

// Maps a Linux errno value to 10000 plus the BSD number.
int mapErrno(int error);
void setSocketError(int numbered);
// Records the mapped errno of the failed call; returns -1 for convenience.
int failWithErrno();

}  // namespace telvo::net
