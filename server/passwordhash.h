// Salted password hashes with crypt(3)'s yescrypt; the clear text is never kept.
#pragma once

#include <string>

namespace telvo::server {

// yescrypt's cost: the default for stored accounts (tens of milliseconds),
// the least for accounts that only live as long as the process.
constexpr int kStoredHashCost = 5;
constexpr int kTransientHashCost = 1;

// Empty when the system cannot hash.
std::string hashPassword(const std::string& password, int cost = kStoredHashCost);
bool verifyPassword(const std::string& password, const std::string& hash);
// A hash of a random password with the cost of sample (the default cost when
// sample is no yescrypt hash): checking a logon of a UIN without an account
// against it takes as long as checking a real one.
std::string decoyHash(const std::string& sample);

}  // namespace telvo::server
