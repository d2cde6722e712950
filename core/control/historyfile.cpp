// history: telvo-ctl reads the contact's history file itself; the session
// names it (the file is appended in whole records, so reading beside it is safe).
#include "core/control/controlrequests.h"
#include "core/control/requestblock.h"
#include "telvo/history.h"

namespace telvo::control {

// Answer: the file's path.
int historyFile(ICQSession* session, std::vector<uint8_t>& block) {
    uint32_t uin = subjectOf(block);
    if (uin == 0)
        return -1;
    std::string path = history::logFolder(session) + history::historyFileName(uin);
    return AnswerWriter(block).text(path) ? 0 : -1;
}

}  // namespace telvo::control
