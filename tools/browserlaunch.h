#pragma once

#include <string>
#include <vector>

namespace telvo::kit {

// True when a URL may reach a browser: not an option ("-..."), no control
// characters.
bool isLaunchableUrl(const std::string& url);

// The browser's argument words: the template is split into words first
// (blanks separate, double or single quotes group and are removed), then
// every "%s" in a word is replaced by the URL, so the URL is always exactly
// one argument, whatever it contains.
std::vector<std::string> browserArguments(const std::string& parameters, const std::string& url);

// A command line for /bin/sh that runs program with exactly these arguments:
// every word single-quoted, so the shell only ever sees data.
std::string quotedCommand(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace telvo::kit
