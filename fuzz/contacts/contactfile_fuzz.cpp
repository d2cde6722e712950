// Whole contact files, read the way a session reads its own at start: no
// fault, no contact with UIN 0, never more contacts than lines, and the list
// stays in nick order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <strings.h>

#include "common/lockedlist.h"
#include "core/contacts/contactstate.h"
#include "core/contacts/userrecord.h"
#include "telvo/contacts.h"
#include "telvo/session.h"

namespace {

constexpr uint32_t kUin = 4711;

// Without a profile the contact file is the UIN's file in the current
// folder: the harness works in a folder of its own.
void enterScratchFolder() {
    static bool entered = [] {
        std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("telvo-fuzz-contacts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        return true;
    }();
    (void)entered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterScratchFolder();
    std::string name = std::to_string(kUin) + ".DAT";
    FILE* file = std::fopen(name.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    auto* session = new ICQSession();
    session->uin = kUin;
    session->running.store(0);
    session->mode.store(-1);
    if (!telvo::contacts::attachSession(session))
        std::abort();
    telvo::contacts::loadContactFile(session);

    size_t lines = 1;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    size_t count = 0;
    std::string previous;
    for (void* at = telvo::listFirst(session->contacts); at;
         at = telvo::listNext(session->contacts, at)) {
        auto* user = static_cast<ICQUser*>(at);
        if (user->uin.load() == 0)
            std::abort();
        std::string nick = user->strings;
        if (count > 0 && strcasecmp(previous.c_str(), nick.c_str()) > 0)
            std::abort();
        previous = nick;
        ++count;
    }
    if (count > lines)
        std::abort();

    for (void* at = telvo::listFirst(session->contacts); at;
         at = telvo::listNext(session->contacts, at))
        telvo::destroyList(&static_cast<ICQUser*>(at)->messageQueue);
    telvo::destroyList(&session->contacts);
    telvo::destroyList(&session->systemEvents);
    delete session;
    return 0;
}
