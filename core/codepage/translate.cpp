// The two directions of translation and ICQConvertCpg.
#include <cstring>
#include <string>

#include "core/codepage/codepageinternal.h"
#include "platform/iconvtext.h"
#include "telvo/codepage.h"
#include "telvo/session.h"

namespace telvo::codepage {

namespace {

// The module converts between 1251 and 866; local text is UTF-8, so the 866
// side goes through iconv.
std::string recodeRun(RecodeEntry entry, std::string_view run, bool toRemote) {
    // The entry works in place on a NUL-terminated text, so it gets a copy and never the caller's
    // view.
    std::string buffer =
        toRemote ? convertRun(run, ICQ_CODEPAGE_UTF8, kDcplusCodepage) : std::string(run);
    // Runs hold no NUL (it stays raw), so the module sees the whole run.
    if (toRemote)
        entry(kDcplusLocal, kDcplusRemote, buffer.data());
    else
        entry(kDcplusRemote, kDcplusLocal, buffer.data());
    // Drops what lies behind the first NUL, in case the entry shortened the text. The buffer can't
    // grow, so the entry must not write more bytes than the run had.
    buffer.resize(std::strlen(buffer.c_str()));
    return toRemote ? buffer : convertRun(buffer, kDcplusCodepage, ICQ_CODEPAGE_UTF8);
}

// A loaded entry takes precedence over the session's code pages. Without a session the text comes
// back unchanged.
std::string direction(ICQSession* session, std::string_view text, Separators keep, bool toRemote) {
    if (!session)
        return std::string(text);
    // One local copy: the entry may be cleared while we run.
    auto entry = reinterpret_cast<RecodeEntry>(session->recodeEntry.load());
    if (entry)
        return translateRuns(text, keep,
                             [&](std::string_view run) { return recodeRun(entry, run, toRemote); });
    int local = static_cast<int>(session->localCodepage.load());
    int remote = static_cast<int>(session->remoteCodepage.load());
    return toRemote ? translate(text, local, remote, keep) : translate(text, remote, local, keep);
}

// If the conversion gives no result, the text is returned as it came.
std::string convert(std::string_view text, int from, int to, platform::KeepBytes keep) {
    auto out = platform::convertCodepage(text, from, to, keep);
    return out ? *out : std::string(text);
}

}  // namespace

std::string convertRun(std::string_view text, int fromCodepage, int toCodepage) {
    return convert(text, fromCodepage, toCodepage, platform::KeepBytes::Controls);
}

// Equal code pages, or a 0 on either side, leave the text as it is.
std::string translate(std::string_view text, int fromCodepage, int toCodepage, Separators keep) {
    if (fromCodepage == toCodepage || fromCodepage == 0 || toCodepage == 0)
        return std::string(text);
    switch (keep) {
        case Separators::TranslateAll:
            return convert(text, fromCodepage, toCodepage, platform::KeepBytes::Controls);
        case Separators::KeepAll:
            return convert(text, fromCodepage, toCodepage,
                           platform::KeepBytes::ControlsAndSeparators);
        case Separators::KeepLast:
            break;
    }
    // Only the last 0xFE stays raw: in A FE B FE C, the part "A FE B" is converted as one text,
    // its separator included, and C on its own.
    size_t last = text.rfind('\xFE');
    if (last == std::string_view::npos)
        return convertRun(text, fromCodepage, toCodepage);
    return convertRun(text.substr(0, last), fromCodepage, toCodepage) + '\xFE' +
           convertRun(text.substr(last + 1), fromCodepage, toCodepage);
}

std::string toLocal(ICQSession* session, std::string_view text, Separators keep) {
    return direction(session, text, keep, false);
}

std::string toRemote(ICQSession* session, std::string_view text, Separators keep) {
    return direction(session, text, keep, true);
}

}  // namespace telvo::codepage

// Converts in place and returns the new length without the NUL, or -1 with the text untouched.
// size counts the whole buffer: with 8, at most 7 bytes are kept and the NUL follows. Input
// without a NUL is read up to size.
extern "C" int ICQConvertCpg(ICQSession* session, char* text, int size, int toRemote) {
    if (!text || size <= 0)
        return -1;
    try {
        std::string_view input(text, strnlen(text, static_cast<size_t>(size)));
        std::string out = toRemote ? telvo::codepage::toRemote(session, input)
                                   : telvo::codepage::toLocal(session, input);
        size_t room = static_cast<size_t>(size - 1);
        // Local text is never cut inside a character.
        size_t n = out.size() <= room ? out.size()
                   : toRemote         ? room
                                      : telvo::platform::utf8Boundary(out, room);
        std::memcpy(text, out.data(), n);
        text[n] = '\0';
        return static_cast<int>(n);
    } catch (...) {
        return -1;
    }
}
