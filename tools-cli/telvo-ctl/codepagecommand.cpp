// telvo-ctl codepage: shows or sets the code page of a contact's texts.
#include "tools-cli/telvo-ctl/ctlcommands.h"
#include "tools-cli/telvo-ctl/ctljson.h"

namespace telvo::ctl {

namespace {
constexpr uint8_t kContactCodepage = 40;
constexpr size_t kMaxName = 31;
}  // namespace

int runCodepage(const Invocation& invocation) {
    if (invocation.words.empty() || invocation.words.size() > 2)
        return usageError("codepage needs UIN2 and may take a NUMBER or NAME");
    auto uin = uinArgument(invocation.words[0]);
    if (!uin)
        return usageError("not a UIN: " + invocation.words[0]);
    std::string wanted = invocation.words.size() == 2 ? invocation.words[1] : "";
    if (wanted.size() > kMaxName)
        return usageError("unknown code page: " + wanted);
    Reply reply = invocation.channel.request(kContactCodepage, *uin, Fields().text(wanted));
    if (reply.exit != kExitDone)
        return reply.exit;
    uint32_t codepage = 0;
    uint8_t own = 0;
    std::string name;
    if (!reply.answer.u32(codepage) || !reply.answer.u8(own) || !reply.answer.text(name))
        return usageError("the session's answer is cut short");
    emit(invocation, std::to_string(codepage) + " " + name,
         JsonObject()
             .add("codepage", static_cast<int64_t>(codepage))
             .add("name", name)
             .addRaw("own", own != 0 ? "true" : "false")
             .str());
    return kExitDone;
}

}  // namespace telvo::ctl
