// The running chat against any stream from the other side: characters, line
// ends, backspaces, colour and font changes, beeps and broken sequences, with
// a window that takes every line at once. No fault, no hang; the chat ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/chat/chatrecord.h"
#include "fuzz/support/streamfuzz.h"
#include "telvo/wm.h"

using namespace telvo::chat;

namespace {

TelvoWindow openChatWindow(ICQChatSession* /*chat*/) {
    static TelvoWindow window =
        telvo::fuzz::immediateWindow([](uint32_t message, TelvoParam first, TelvoParam) {
            if (message == UM_CHATLINE)
                reinterpret_cast<ICQChatSession*>(first)->lineTaken = true;
        });
    return window;
}

void installWindows() {
    static bool installed = [] {
        ICQChatWindowInterface windows{};
        windows.openChatWin = &openChatWindow;
        ICQSetChatWindowInterface(&windows);
        return true;
    }();
    (void)installed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    installWindows();
    ICQSession* session = telvo::fuzz::peerSession();
    int fd = telvo::fuzz::socketWith(data, size);
    if (fd < 0)
        return 0;
    ChatRecord* chat = newChat(session);
    if (!chat)
        return 0;
    chat->peerUin = telvo::fuzz::kContactUin;
    chat->link.adopt(fd);
    runChat(chat);
    if (chat->state == CHAT_RUNNING)
        std::abort();
    // the window lets go first, then the network side, as after a real chat
    ICQChatWindowClosed(chat);
    chat->link.close();
    releaseChat(chat);
    return 0;
}
