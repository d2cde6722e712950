// codepage: a contact's code page, as the message window shows and sets it.
#include <string>

#include "core/control/controlrequests.h"
#include "core/control/requestblock.h"
#include "telvo/codepage.h"
#include "telvo/contacts.h"
#include "telvo/user.h"

namespace telvo::control {

namespace {
constexpr size_t kMaxName = 31;
constexpr char kAccountDefault[] = "default";
}  // namespace

// Field: empty to ask, else a number or name to set ("default": the account's).
// Answer: the code page in use (32 bits), 1 when it is the contact's own, its name.
int contactCodepage(ICQSession* session, std::vector<uint8_t>& block) {
    std::string wanted;
    BlockReader reader(block);
    uint32_t uin = subjectOf(block);
    if (!reader.text(wanted, kMaxName))
        return -1;
    ICQUser* user = ICQQueryUser(session, uin);
    if (user == nullptr || (user->flags.load() & UF_DELETED) != 0)
        return kNotContact;
    if (!wanted.empty()) {
        int codepage = wanted == kAccountDefault ? -1 : codepage::parseCodepage(wanted);
        if (wanted != kAccountDefault && codepage < 0)
            return kUnknownCodepage;
        if (!ICQSetUserCodepage(session, uin, codepage))
            return -1;
    }
    int own = 0;
    int codepage = ICQQueryUserCodepage(session, uin, &own);
    AnswerWriter answer(block);
    answer.u32(static_cast<uint32_t>(codepage));
    answer.u8(static_cast<uint8_t>(own));
    answer.text(codepage::codepageName(codepage));
    return 0;
}

}  // namespace telvo::control
