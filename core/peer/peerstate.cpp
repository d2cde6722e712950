#include "core/peer/peerstate.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "telvo/wm.h"

namespace telvo::peer {

namespace {

std::atomic<int32_t> g_tokens{0};

}  // namespace

// The increment comes first, so the first token is 1 and the 0 and -1 used for "no thread" are not
// handed out at the start. The counter is shared by all sessions.
int32_t nextToken() {
    return ++g_tokens;
}

bool ThreadGroup::start(std::function<void()> body) {
    // Counted before the thread exists. Counting inside the thread would let waitAll see 0 and
    // return while a new thread is just about to begin.
    ++m_alive;
    try {
        std::thread([this, body = std::move(body)] {
            // An exception that left a thread's function would end the whole process, so it stops
            // here and the count below still drops.
            try {
                body();
            } catch (...) {
            }
            // The count drops and the notice goes out under the lock. waitAll needs the same lock
            // to return, so its caller cannot destroy the group while this thread is still
            // notifying.
            std::lock_guard lock(m_mutex);
            --m_alive;
            m_done.notify_all();
        }).detach();
    } catch (...) {
        // std::thread throws when the system cannot create a thread. The body never ran, so its
        // count is taken back.
        --m_alive;
        return false;
    }
    return true;
}

bool ThreadGroup::waitAll(int milliseconds) {
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this] { return m_alive.load() == 0; });
}

// The receiver attaches the state while the timer and other threads read it.
PeerState* state(ICQSession* session) {
    // The acquire load pairs with the exchange in attachSession: a thread that sees the pointer
    // also sees the services already filled in.
    return session ? std::atomic_ref<PeerState*>(session->peer).load(std::memory_order_acquire)
                   : nullptr;
}

// The reference may point into the PeerState and is good only while that is attached.
const PeerServices& services(ICQSession* session) {
    PeerState* peer = state(session);
    return peer ? peer->services : defaultServices();
}

// The first table attached stays. False means no session, no memory, or a state already there, and
// the caller's table is then not used.
bool attachSession(ICQSession* session, const PeerServices& table) {
    if (!session || state(session))
        return false;
    auto* peer = new (std::nothrow) PeerState;
    if (!peer)
        return false;
    peer->services = table;
    PeerState* none = nullptr;
    if (!std::atomic_ref<PeerState*>(session->peer)
             .compare_exchange_strong(none, peer, std::memory_order_acq_rel)) {
        delete peer;  // another thread attached first
        return false;
    }
    return true;
}

// Signals everything first and waits afterwards, since the threads end only once their sockets and
// transfers are cancelled.
void detachSession(ICQSession* session) {
    PeerState* peer = state(session);
    if (!peer)
        return;
    peer->stopping = true;
    cancelListener(peer->listenerFd);
    chat::stopAll(session);
    stopTransfers(session);
    closeConnections(session);
    // threads use the state until they end; if one hangs, leak rather than free
    if (!peer->threads.waitAll(10000)) {
        // After the 10 seconds the state stays attached with stopping set, so startListener keeps
        // returning false for this session.
        writeLog(session, "Peer threads did not end; their state is kept");
        return;
    }
    // The pointer is cleared before the delete, so later calls to state() get null and fall back
    // to the default table.
    std::atomic_ref<PeerState*>(session->peer).store(nullptr, std::memory_order_release);
    delete peer;
}

int threadsAlive(ICQSession* session) {
    PeerState* peer = state(session);
    return peer ? peer->threads.alive() : 0;
}

// A uin of 0 is never looked up and gives null.
ICQUser* findUser(ICQSession* session, uint32_t uin) {
    auto find = services(session).findUser;
    return find && uin ? find(session, uin) : nullptr;
}

void writeLog(ICQSession* session, const std::string& line) {
    if (auto log = services(session).writeLog)
        log(session, line.c_str());
}

bool post(ICQSession* session, TelvoWindow window, uint32_t message, TelvoParam first,
          TelvoParam second) {
    auto poster = services(session).post;
    return window && poster && poster(window, message, first, second);
}

// Window and entry are checked before the copy is made, so nothing is allocated that could not be
// handed over. Once passed to the poster the copy is not freed here, even when the poster returns
// false.
bool postText(ICQSession* session, TelvoWindow window, uint32_t message, TelvoParam first,
              const std::string& text) {
    auto poster = services(session).postOwned;
    if (!window || !poster)
        return false;
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        return false;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return poster(window, message, first, copy);
}

std::string readString(ICQSession* session, const char* application, const char* key,
                       const char* fallback) {
    auto read = services(session).readString;
    return read ? read(session, application, key, fallback) : std::string(fallback);
}

long readInt(ICQSession* session, const char* application, const char* key, long fallback) {
    auto read = services(session).readInt;
    return read ? read(session, application, key, fallback) : fallback;
}

std::string toRemote(ICQSession* session, const std::string& text, uint32_t uin, int codepage) {
    auto convert = services(session).toRemote;
    return convert ? convert(session, text, uin, codepage) : text;
}

std::string unsendable(ICQSession* session, const std::string& text, uint32_t uin, int codepage) {
    auto check = services(session).unsendable;
    return check ? check(session, text, uin, codepage) : std::string();
}

std::string toLocal(ICQSession* session, const std::string& text, uint32_t uin) {
    auto convert = services(session).toLocal;
    return convert ? convert(session, text, uin) : text;
}

void userEvent(ICQUser* user, int event) {
    if (!user)
        return;
    if (auto raise = services(user->session).userEvent)
        raise(user, event);
}

void systemEvent(ICQSession* session, int event) {
    if (auto raise = services(session).systemEvent)
        raise(session, event, 0);
}

void updateUser(ICQUser* user) {
    if (!user)
        return;
    if (auto update = services(user->session).updateUser)
        update(user);
}

void redraw(ICQSession* session) {
    // Set before the call, and also when the table has no redraw entry, so the request is kept on
    // the session either way.
    session->flags.fetch_or(SF_LIST_REBUILD);
    if (auto again = services(session).redraw)
        again(session);
}

TelvoWindow mainWindow(ICQSession* session) {
    return session->mainWindow.load();
}

namespace {

TelvoParam alertCode(int stringId, int location) {
    // The location takes the upper 16 bits and the string id the lower 16. String 7501 (0x1D4D) at
    // location 122 (0x7A) gives 0x7A1D4D. The mask keeps a negative id from spilling into the
    // location.
    return static_cast<TelvoParam>((static_cast<uint32_t>(location) << 16) |
                                   (static_cast<uint32_t>(stringId) & 0xFFFF));
}

}  // namespace

void postWarning(ICQSession* session, TelvoWindow window, int stringId, int location,
                 const char* tag) {
    // The tag travels as a bare pointer and is not copied here, so it must outlive the message; a
    // string constant such as kTag does.
    post(session, window, UM_WARNING, alertCode(stringId, location),
         reinterpret_cast<TelvoParam>(tag));
}

void postError(ICQSession* session, TelvoWindow window, int stringId, int location,
               const char* tag) {
    post(session, window, UM_ERROR, alertCode(stringId, location),
         reinterpret_cast<TelvoParam>(tag));
}

void postFatal(ICQSession* session, TelvoWindow window, int stringId, int location,
               const char* tag) {
    post(session, window, UM_FATAL, alertCode(stringId, location),
         reinterpret_cast<TelvoParam>(tag));
}

void postNetError(ICQSession* session, TelvoWindow window, int stringId, int location, int error) {
    // The error number takes the place the tag has in the other alerts.
    post(session, window, UM_NETERROR, alertCode(stringId, location), error);
}

TrailerHead trailerHead(ICQSession* session, const PeerConnection& connection, uint16_t flags,
                        bool withStatusFlags) {
    TrailerHead head;
    head.publicAddress = session->publicAddress;
    head.hostAddress = session->hostAddress;
    head.localPort = connection.link.localPort();
    PeerStatus status = peerStatus(session->mode);
    head.statusCode = status.code;
    // The status code is filled in either way; withStatusFlags only decides whether the status's
    // own flags are merged with the given ones.
    head.flags = withStatusFlags ? static_cast<uint16_t>(flags | status.flags) : flags;
    return head;
}

std::shared_ptr<PeerConnection> connectionFor(ICQSession* session, uint32_t uin) {
    PeerState* peer = state(session);
    if (!peer)
        return nullptr;
    std::lock_guard lock(peer->mutex);
    // the contact's own connection first; the other side's of a crossing only
    // while it is the last one left
    std::shared_ptr<PeerConnection> other;
    for (auto& connection : peer->connections) {
        if (connection->uin != uin || !connection->link.open() || connection->link.cancelled())
            continue;
        if (connection->current)
            return connection;
        other = connection;
    }
    return other;
}

}  // namespace telvo::peer
