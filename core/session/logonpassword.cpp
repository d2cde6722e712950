// A password typed again after the server refused the one the session had.
#include <cstring>

#include "core/session/sessionthreads.h"
#include "core/session/settings.h"
#include "telvo/core.h"

namespace {
constexpr size_t kPasswordChars = 9;
}

extern "C" int ICQSetPassword(ICQSession* session, const char* password) {
    if (session == nullptr || password == nullptr || password[0] == 0)
        return 0;
    try {
        // the logon thread reads the field; a new one is only taken between attempts
        if (session->logonThread.load() > 0 || (session->flags.load() & SF_CONNECTING) != 0)
            return 0;
        std::strncpy(session->password, password, kPasswordChars);
        session->password[kPasswordChars] = 0;
        if (session->profile != 0) {
            const std::string application = telvo::session::uinApplication(session->uin);
            if (telvo::session::readNumber(session->profile, application, "REMEMBERPW", 0) != 0)
                telvo::session::storePassword(session->profile, session->uin, session->password);
            else
                telvo::session::deleteKey(session->profile, application, "PASSWORD");
        }
        return 1;
    } catch (...) {
        return 0;
    }
}
