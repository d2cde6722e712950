// Code-page settings and the optional "DCPLUS" module.
#include <string>

#include "core/codepage/codepageinternal.h"
#include "platform/iconvtext.h"
#include "platform/modules.h"
#include "telvo/alerts.h"
#include "telvo/codepage.h"
#include "telvo/kit.h"
#include "telvo/session.h"

namespace telvo::codepage {

namespace {

constexpr int kMsgNoDcplus = 13;
constexpr int kLocationNoDcplus = 572;
constexpr char kEntryName[] = "reCode";

constexpr char kModuleName[] = "DCPLUS";

// Loads the module once; it then stays until the session stops.
void* dcplusEntry(ICQSession* session) {
    if (!session->codepageModule) {
        void* module = platform::loadModule(kModuleName);
        if (!module)
            return nullptr;
        if (!platform::moduleSymbol(module, kEntryName)) {
            platform::freeModule(module);
            return nullptr;
        }
        session->codepageModule = module;
    }
    return platform::moduleSymbol(session->codepageModule, kEntryName);
}

}  // namespace

void loadCodepageSettings(ICQSession* session) {
    if (!session)
        return;
    // Local text is always UTF-8; "cpg:Local" is kept in the profile but unused.
    // without a "cpg:Windows" of its own the user's language decides
    int remote = accountChoice(session).codepage;
    session->localCodepage.store(ICQ_CODEPAGE_UTF8);

    if (!ICQLoadLong(session, "DCPLUS", 0)) {
        // Switched off: the module stays loaded until the session stops.
        session->recodeEntry.store(nullptr);
        session->remoteCodepage.store(static_cast<uint32_t>(remote));
        return;
    }
    void* entry = dcplusEntry(session);
    session->recodeEntry.store(entry);
    if (!entry) {
        // Without the module texts pass unchanged.
        session->remoteCodepage.store(ICQ_CODEPAGE_UTF8);
        if (TelvoWindow main = session->mainWindow.load())
            ICQPostWarning(main, kMsgNoDcplus, kLocationNoDcplus, "START");
        return;
    }
    session->remoteCodepage.store(1251);  // what the module speaks on the network side
}

void unloadCodepageModule(ICQSession* session) {
    if (!session || !session->codepageModule)
        return;
    session->recodeEntry.store(nullptr);
    platform::freeModule(session->codepageModule);
    session->codepageModule = nullptr;
}

}  // namespace telvo::codepage
