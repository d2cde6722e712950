// The two directions of translation and ICQConvertCpg.
#include <cstring>
#include <string>

#include "core/codepage/codepageinternal.h"
#include "telvo/codepage.h"
#include "telvo/session.h"

namespace telvo::codepage {

namespace {

// The module converts between 1251 and 866; local text is UTF-8, so the 866
// side goes through iconv.
std::string recodeRun(RecodeEntry entry, std::string_view run, bool toRemote) {
    std::string buffer;
    if (toRemote)
        buffer = convertRun(run, ICQ_CODEPAGE_UTF8, kDcplusCodepage);
    else
        buffer.assign(run);
    // Runs hold no NUL (it stays raw), so the module sees the whole run.
    if (toRemote)
        entry(kDcplusLocal, kDcplusRemote, buffer.data());
    else
        entry(kDcplusRemote, kDcplusLocal, buffer.data());
    buffer.resize(std::strlen(buffer.c_str()));
    if (toRemote)
        return buffer;
    return convertRun(buffer, kDcplusCodepage, ICQ_CODEPAGE_UTF8);
}

std::string direction(ICQSession* session, std::string_view text, Separators keep, bool toRemote) {
    if (!session)
        return std::string(text);
    // One local copy: the entry may be cleared while we run (PORTING 11).
    auto entry = reinterpret_cast<RecodeEntry>(session->recodeEntry.load());
    if (entry)
        return translateRuns(text, keep,
                             [&](std::string_view run) { return recodeRun(entry, run, toRemote); });
    int local = static_cast<int>(session->localCodepage.load());
    int remote = static_cast<int>(session->remoteCodepage.load());
    return toRemote ? translate(text, local, remote, keep) : translate(text, remote, local, keep);
}

}  // namespace

std::string translate(std::string_view text, int fromCodepage, int toCodepage, Separators keep) {
    if (fromCodepage == toCodepage || fromCodepage == 0 || toCodepage == 0)
        return std::string(text);
    return translateRuns(text, keep, [&](std::string_view run) {
        return convertRun(run, fromCodepage, toCodepage);
    });
}

std::string toLocal(ICQSession* session, std::string_view text, Separators keep) {
    return direction(session, text, keep, false);
}

std::string toRemote(ICQSession* session, std::string_view text, Separators keep) {
    return direction(session, text, keep, true);
}

}  // namespace telvo::codepage

extern "C" int ICQConvertCpg(ICQSession* session, char* text, int size, int toRemote) {
    if (!text || size <= 0)
        return -1;
    try {
        std::string_view input(text, strnlen(text, static_cast<size_t>(size)));
        std::string out = toRemote ? telvo::codepage::toRemote(session, input)
                                   : telvo::codepage::toLocal(session, input);
        size_t n = out.size();
        if (n > static_cast<size_t>(size - 1)) {
            n = static_cast<size_t>(size - 1);
            // Never cut a UTF-8 character in half.
            if (!toRemote)
                while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
        }
        std::memcpy(text, out.data(), n);
        text[n] = '\0';
        return static_cast<int>(n);
    } catch (...) {
        return -1;
    }
}
