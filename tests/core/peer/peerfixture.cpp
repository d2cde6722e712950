#include "peerfixture.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace peertest {

namespace {

// Locks nest in one order: g_chatMutex, then g_registryMutex, then a peer's own mutex.
// TestPeer::of takes the registry lock, so it must not be called while a peer's mutex is held.
std::mutex g_registryMutex;
std::map<ICQSession*, TestPeer*> g_registry;
// One counter for the main, message and chat windows of all sessions, so that such a handle leads
// back to one owner.
std::atomic<TelvoWindow> g_nextWindow{50000};

struct ChatWindow {
    ICQChatSession* chat;
    ICQSession* session;
};
std::mutex g_chatMutex;
// Holds open windows only; closeChatWindow removes the entry.
std::map<TelvoWindow, ChatWindow> g_chatWindows;
// Keeps chats in the order they were opened, even after their windows close, until the TestPeer is
// destroyed.
std::map<ICQSession*, std::vector<ICQChatSession*>> g_openedChats;

// Shared by TestPeer::set and fakeReadString, so both build the same key. A null application
// counts as empty: "ACCEPTALL" becomes "/ACCEPTALL".
std::string key(const char* application, const char* name) {
    return std::string(application ? application : "") + "/" + name;
}

ICQUser* newUser(ICQSession* session, uint32_t uin) {
    // The strings of a contact lie behind the structure, so 8 extra bytes are allocated and zeroed
    // to make them read as empty.
    void* memory = ::operator new(sizeof(ICQUser) + 8);
    auto* user = new (memory) ICQUser;
    std::memset(user->strings, 0, 8);
    user->session = session;
    user->uin = uin;
    return user;
}

void freeUser(ICQUser* user) {
    // The object was built with placement new in raw memory, so it is destroyed and released in
    // two steps to match.
    user->~ICQUser();
    ::operator delete(user);
}

// The pointer is used after the lock is released. That works because entries are freed only in the
// TestPeer destructor.
ICQUser* fakeFindUser(ICQSession* session, uint32_t uin) {
    TestPeer* peer = TestPeer::of(session);
    std::lock_guard lock(peer->mutex);
    auto found = peer->m_users.find(uin);
    return found == peer->m_users.end() ? nullptr : found->second;
}

// Returns null unless the test set acceptAll, which leaves the caller a stranger. The port is not
// passed in, so a new entry starts with 0.
ICQUser* fakeAddUser(ICQSession* session, uint32_t uin) {
    TestPeer* peer = TestPeer::of(session);
    if (!peer->acceptAll)
        return nullptr;
    return peer->addContact(uin, 0);
}

bool fakeDeliver(ICQSession* session, uint32_t uin, uint16_t type, size_t length, const char* text,
                 uint32_t sequence, uint16_t flags) {
    TestPeer* peer = TestPeer::of(session);
    std::lock_guard lock(peer->mutex);
    peer->m_delivered.push_back({uin, type, std::string(text, length), sequence, flags});
    return true;
}

std::string fakeReadString(ICQSession* session, const char* application, const char* name,
                           const char* fallback) {
    TestPeer* peer = TestPeer::of(session);
    std::lock_guard lock(peer->mutex);
    auto found = peer->m_settings.find(key(application, name));
    return found == peer->m_settings.end() ? std::string(fallback) : found->second;
}

// A missing or empty setting gives the fallback. Base 0 accepts prefixes, so "0x10" reads as 16
// and "010" as 8; text that is no number reads as 0.
long fakeReadInt(ICQSession* session, const char* application, const char* name, long fallback) {
    std::string text = fakeReadString(session, application, name, "");
    return text.empty() ? fallback : std::strtol(text.c_str(), nullptr, 0);
}

void fakeLog(ICQSession* session, const char* line) {
    TestPeer* peer = TestPeer::of(session);
    std::lock_guard lock(peer->mutex);
    peer->m_log.emplace_back(line);
}

// Sets chat only when the window is found; otherwise it returns null and leaves the argument
// alone.
TestPeer* ownerOfWindow(TelvoWindow window, ICQChatSession** chat) {
    std::lock_guard lock(g_chatMutex);
    auto found = g_chatWindows.find(window);
    if (found == g_chatWindows.end())
        return nullptr;
    *chat = found->second.chat;
    return TestPeer::of(found->second.session);
}

void closeChatWindow(TelvoWindow window) {
    ICQChatSession* chat = nullptr;
    {
        // The entry is removed under the lock, so a second close of the same window finds nothing
        // and ICQChatWindowClosed is called once per window. The lock ends before that call, since
        // a post made from inside it would need g_chatMutex again.
        std::lock_guard lock(g_chatMutex);
        auto found = g_chatWindows.find(window);
        if (found == g_chatWindows.end())
            return;
        chat = found->second.chat;
        g_chatWindows.erase(found);
    }
    ICQChatWindowClosed(chat);
}

void record(ICQSession* session, const Posted& posted) {
    TestPeer* peer = TestPeer::of(session);
    std::lock_guard lock(peer->mutex);
    peer->m_posted.push_back(posted);
}

// Windows are recognised by the session that owns them: the main window of
// each test session is its UIN, transfer windows come from the peer.
ICQSession* sessionOfWindow(TelvoWindow window) {
    ICQChatSession* chat = nullptr;
    // Chat windows are looked up first because they appear only in g_chatWindows. The call returns
    // with its locks released, so the registry can be locked below.
    if (TestPeer* peer = ownerOfWindow(window, &chat))
        return peer->session();
    std::lock_guard lock(g_registryMutex);
    for (auto& [session, peer] : g_registry) {
        if (session->mainWindow == window || peer->transferWindow == window)
            return session;
        std::lock_guard users(peer->mutex);
        for (auto& [uin, user] : peer->m_users) {
            if (user->messageWindow == window)
                return session;
        }
    }
    return nullptr;
}

// Records the post and at once plays the part of the window, on the thread that posted. A window
// without an owner gives false, as a failed post would.
bool fakePost(TelvoWindow window, uint32_t message, TelvoParam first, TelvoParam second) {
    ICQSession* session = sessionOfWindow(window);
    if (!session)
        return false;
    record(session, {window, message, first, second, {}});
    if (message == UM_FILEEXISTS) {
        // The first parameter carries the transfer itself, and the test's prepared decision is
        // written straight into it.
        auto* transfer = reinterpret_cast<ICQTransfer*>(first);
        transfer->decision = TestPeer::of(session)->existingDecision.load();
    }
    // Done after recording, because the window can no longer be traced to its session once it is
    // closed.
    if (message == UM_CHATEND || message == TELVO_WM_CLOSE)
        closeChatWindow(window);
    return true;
}

// Takes over the block, which must come from malloc and end in a NUL. It is copied and freed
// before the window is looked up, so a post that fails does not leak it.
bool fakePostOwned(TelvoWindow window, uint32_t message, TelvoParam first, void* block) {
    std::string text = static_cast<const char*>(block);
    std::free(block);
    ICQSession* session = sessionOfWindow(window);
    if (!session)
        return false;
    record(session, {window, message, first, 0, text});
    if (message == UM_CHATLINE)
        reinterpret_cast<ICQChatSession*>(first)->lineTaken = true;
    if (message == UM_FILENAME) {
        auto* transfer = reinterpret_cast<ICQTransfer*>(first);
        TestPeer* peer = TestPeer::of(session);
        // The skip is stored before nameTaken is set, so code that waits for nameTaken already
        // finds the choice in state.
        if (!peer->skipOnName.empty() && peer->skipOnName == text)
            transfer->state = FILE_ASK_SKIP;
        transfer->nameTaken = true;
    }
    return true;
}

void fakeSystemEvent(ICQSession* session, int event, TelvoParam) {
    TestPeer* peer = TestPeer::of(session);
    std::lock_guard lock(peer->mutex);
    peer->m_systemEvents.push_back(event);
}

void fakeFileEvent(ICQSession* session, void*, int event) {
    TestPeer* peer = TestPeer::of(session);
    std::lock_guard lock(peer->mutex);
    peer->m_fileEvents.push_back(event);
}

void fakeAway(ICQSession* session, uint32_t, const char* text, int, int) {
    TestPeer* peer = TestPeer::of(session);
    std::lock_guard lock(peer->mutex);
    peer->m_away.emplace_back(text);
    // Counted after the text is stored, so the count does not run ahead of the list.
    ++peer->awayCount;
}

// Every transfer of a session gets the same window, and sessionOfWindow recognises it through the
// peer.
TelvoWindow fakeTransferWindow(ICQSession* session, void*) {
    return TestPeer::of(session)->transferWindow;
}

// One set of plain functions serves all peers, because each call names its session or window.
telvo::peer::PeerServices fakeServices() {
    telvo::peer::PeerServices services;
    services.findUser = fakeFindUser;
    services.addUser = fakeAddUser;
    services.deliverMessage = fakeDeliver;
    services.readString = fakeReadString;
    services.readInt = fakeReadInt;
    services.writeLog = fakeLog;
    services.post = fakePost;
    services.postOwned = fakePostOwned;
    services.systemEvent = fakeSystemEvent;
    services.fileEvent = fakeFileEvent;
    services.awayMessage = fakeAway;
    services.openTransferWindow = fakeTransferWindow;
    return services;
}

void* headlessChatStart(ICQSession* session, TelvoWindow) {
    // Used only as a handle that is not null; headlessChatStop has nothing to release.
    return session;
}
void headlessChatStop(ICQSession*, void*) {}

TelvoWindow headlessOpenChat(ICQChatSession* chat) {
    TelvoWindow window = ++g_nextWindow;
    std::lock_guard lock(g_chatMutex);
    // The window is entered before its handle is returned, so a post to that handle finds its
    // session.
    g_chatWindows[window] = {chat, chat->session};
    g_openedChats[chat->session].push_back(chat);
    // No thread is started; the value only makes the chat look as if its window had one.
    chat->windowThread = 1;
    return window;
}

}  // namespace

// Checks every 5 ms and once more after the deadline, so a condition met during the last sleep
// still counts. The condition runs on the calling thread and may be called many times.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

TestPeer::TestPeer(uint32_t uin) : m_session(new ICQSession) {
    m_session->uin = uin;
    // The session is filled in by hand, and all of it before the listener starts, since
    // connections can come in from then on.
    m_session->running = 1;
    m_session->flags = SF_PEER;
    m_session->mode = 0;
    m_session->mainWindow = ++g_nextWindow;
    {
        std::lock_guard lock(g_registryMutex);
        g_registry[m_session] = this;
    }
    telvo::peer::attachSession(m_session, fakeServices());
    telvo::peer::startListener(m_session);
}

TestPeer::~TestPeer() {
    // Cleared before detaching, so that threads watching it can finish. A state that is null
    // afterwards shows that the session was really detached.
    m_session->running = 0;
    telvo::peer::detachSession(m_session);
    bool detached = telvo::peer::state(m_session) == nullptr;
    {
        std::lock_guard lock(g_registryMutex);
        if (detached)
            g_registry.erase(m_session);
    }
    if (!detached)
        return;  // a thread still runs: keep everything it may touch
    for (auto& [uin, user] : m_users) freeUser(user);
    {
        std::lock_guard lock(g_chatMutex);
        g_openedChats.erase(m_session);
    }
    delete m_session;
}

// Throws std::out_of_range for a session that is not registered.
TestPeer* TestPeer::of(ICQSession* session) {
    std::lock_guard lock(g_registryMutex);
    return g_registry.at(session);
}

// The contact is placed on loopback and completed before it enters the map, so a lookup from
// another thread does not see it half filled. Adding the same number again puts a new entry in
// place of the old one.
ICQUser* TestPeer::addContact(uint32_t uin, uint16_t port, uint32_t flags) {
    ICQUser* user = newUser(m_session, uin);
    user->ip = telvo::peer::kLoopback;
    user->port = port;
    user->mode = 0;
    user->flags = flags;
    user->messageWindow = ++g_nextWindow;
    std::lock_guard lock(mutex);
    m_users[uin] = user;
    return user;
}

ICQUser* TestPeer::user(uint32_t uin) {
    return fakeFindUser(m_session, uin);
}

// Copies the ports as they are now, so both listeners must already be running.
void TestPeer::knowEachOther(TestPeer& other) {
    addContact(other.uin(), other.port());
    other.addContact(uin(), port());
}

// Takes effect at the next read, even while the session runs. The application must be the one the
// peer code asks for, as it is part of the key.
void TestPeer::set(const std::string& name, const std::string& value, const char* application) {
    std::lock_guard lock(mutex);
    m_settings[key(application, name.c_str())] = value;
}

// Returns a copy, like the other readers below, so a test can walk through it while session
// threads go on adding.
std::vector<Delivered> TestPeer::delivered() {
    std::lock_guard lock(mutex);
    return m_delivered;
}

// Keeps the order in which the posts were made.
std::vector<Posted> TestPeer::posted(uint32_t message) {
    std::lock_guard lock(mutex);
    std::vector<Posted> out;
    for (auto& p : m_posted) {
        if (p.message == message)
            out.push_back(p);
    }
    return out;
}

std::vector<std::string> TestPeer::logLines() {
    std::lock_guard lock(mutex);
    return m_log;
}

std::vector<std::string> TestPeer::awayTexts() {
    std::lock_guard lock(mutex);
    return m_away;
}

std::vector<int> TestPeer::fileEvents() {
    std::lock_guard lock(mutex);
    return m_fileEvents;
}

std::vector<int> TestPeer::systemEvents() {
    std::lock_guard lock(mutex);
    return m_systemEvents;
}

bool TestPeer::logged(const std::string& part) {
    // Searches a copy of the log, so the peer's mutex is not held during the search.
    for (auto& line : logLines()) {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

std::unique_ptr<ICQMessage, void (*)(ICQMessage*)> makeMessage(uint16_t type,
                                                               const std::string& text,
                                                               uint32_t sequence) {
    // The text lies directly behind the structure, so the block is sized for both and the NUL. The
    // deleter returned with the pointer undoes the two steps, as a plain delete would not fit
    // memory obtained this way.
    void* memory = ::operator new(sizeof(ICQMessage) + text.size() + 1);
    auto* message = new (memory) ICQMessage;
    std::memcpy(message->text, text.c_str(), text.size() + 1);
    message->type = type;
    message->sequence = sequence;
    return {message, [](ICQMessage* m) {
                m->~ICQMessage();
                ::operator delete(m);
            }};
}

void installHeadlessChatWindows() {
    // Static because only its address is handed over, and it must outlast this call.
    static const ICQChatWindowInterface kHeadless = {headlessChatStart, headlessChatStop,
                                                     headlessOpenChat};
    ICQSetChatWindowInterface(&kHeadless);
}

void closeHeadlessChat(ICQChatSession* chat) {
    TelvoWindow window = 0;
    {
        // The lock covers only the search, since closeChatWindow takes the same mutex again. A
        // chat whose window is already closed is not found, and nothing happens.
        std::lock_guard lock(g_chatMutex);
        for (auto& [handle, entry] : g_chatWindows) {
            if (entry.chat == chat)
                window = handle;
        }
    }
    if (window)
        closeChatWindow(window);
}

std::vector<ICQChatSession*> openedChats(ICQSession* session) {
    std::lock_guard lock(g_chatMutex);
    // Includes chats whose windows have closed; a session that opened none gives an empty list.
    return g_openedChats[session];
}

}  // namespace peertest
