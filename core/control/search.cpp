// search: the directory search of the search window, with a collector in the
// window's place that keeps the results until telvo-ctl pages them out.
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "core/control/controlrequests.h"
#include "core/control/operations.h"
#include "core/control/requestblock.h"
#include "platform/windowregistry.h"
#include "telvo/protocol.h"
#include "telvo/session.h"

namespace telvo::control {

namespace {

constexpr uint32_t kSearchEnded = 5397;
constexpr uint32_t kSearchResult = 5398;
constexpr uint32_t kSearchClosed = 5399;
constexpr size_t kMaxField = 255;

struct Found {
    uint32_t uin = 0;
    std::string fields[4];  // nick, first, last, e-mail
    uint8_t authorize = 0;
};

// "UIN\nnick\nfirst\nlast\nemail\n" and one authorization character.
bool parseFound(const char* text, Found& found) {
    std::string all = text;
    size_t at = 0;
    std::string lines[5];
    for (std::string& line : lines) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos)
            return false;
        line = all.substr(at, end - at);
        at = end + 1;
    }
    found.uin = static_cast<uint32_t>(std::strtoul(lines[0].c_str(), nullptr, 10));
    for (int i = 0; i < 4; ++i) found.fields[i] = lines[i + 1].substr(0, kMaxField);
    found.authorize = at < all.size() ? static_cast<uint8_t>(all[at] & 0x0F) : 0;
    return found.uin != 0;
}

// Stands where the search window would: its posts wait in the registry until
// a results request delivers them on the timer thread.
class SearchCollector final : public Operation,
                              public platform::MessageReceiver,
                              public platform::MessageLoop {
  public:
    explicit SearchCollector(ICQSession* session)
        : m_session(session), m_window(platform::registerWindow(this, this)) {}
    ~SearchCollector() override {
        release();
        platform::unregisterWindow(m_window);
    }

    TelvoWindow window() const { return m_window; }
    void schedule(TelvoWindow) override {}
    TelvoParam receive(uint32_t message, TelvoParam, TelvoParam second) override {
        if (message == kSearchResult && second != 0) {
            Found found;
            if (parseFound(reinterpret_cast<const char*>(second), found))
                m_found.push_back(found);
        } else if (message == kSearchEnded || message == kSearchClosed) {
            m_ended = true;
        }
        return 0;
    }
    void collect() {
        platform::deliverQueued(m_window);
        if (m_ended)
            release();
    }
    // The session's search window is free again for the windows.
    void release() {
        TelvoWindow ours = m_window;
        m_session->searchWindow.compare_exchange_strong(ours, 0);
    }

    const std::vector<Found>& found() const { return m_found; }
    bool ended() const { return m_ended; }

  private:
    ICQSession* m_session;
    TelvoWindow m_window;
    std::vector<Found> m_found;
    bool m_ended = false;
};

}  // namespace

// Fields: search mode (0 by the subject UIN, 1 by fields), then nick, first,
// last, e-mail. Answer: the operation id.
int startSearch(ICQSession* session, std::vector<uint8_t>& block) {
    BlockReader reader(block);
    uint8_t mode = 0;
    std::string fields[4];
    reader.u8(mode);
    if (mode == 1)
        for (std::string& field : fields) reader.text(field, kMaxField);
    uint32_t uin = subjectOf(block);
    if (!reader.ok() || mode > 1 || (mode == 0 && uin == 0))
        return -1;
    if (session->searchWindow.load() != 0)
        return kBusy;  // the search window (or another search) is waiting for results
    auto collector = std::make_unique<SearchCollector>(session);
    TelvoWindow window = collector->window();
    TelvoWindow none = 0;
    if (window == 0 || !session->searchWindow.compare_exchange_strong(none, window))
        return kBusy;
    int sent = mode == 0 ? ICQSearchByUin(session, 0, uin)
                         : ICQSearchUser(session, 0, fields[0].c_str(), fields[1].c_str(),
                                         fields[2].c_str(), fields[3].c_str());
    if (sent == 0)
        return kNotReady;  // the collector releases the search window as it goes
    uint32_t id = addOperation(session, std::move(collector));
    AnswerWriter(block).u32(id);
    return 0;
}

// Subject: the operation id. Field: index of the first result wanted. Answer:
// ended flag, results so far, results in this page, then each result: UIN,
// nick, first, last, e-mail, authorization (1 needed).
int searchResults(ICQSession* session, std::vector<uint8_t>& block) {
    uint16_t first = 0;
    BlockReader reader(block);
    if (!reader.u16(first))
        return -1;
    uint32_t id = subjectOf(block);
    auto* collector = dynamic_cast<SearchCollector*>(findOperation(session, id));
    if (collector == nullptr)
        return kUnknownOperation;
    collector->collect();
    const std::vector<Found>& found = collector->found();
    bool ended = collector->ended();
    AnswerWriter answer(block);
    answer.u8(ended ? 1 : 0);
    answer.u16(static_cast<uint16_t>(found.size()));
    size_t countAt = answer.size();
    answer.u16(0);
    uint16_t count = 0;
    for (size_t i = first; i < found.size(); ++i) {
        size_t mark = answer.size();
        bool whole = answer.u32(found[i].uin);
        for (const std::string& field : found[i].fields) whole = whole && answer.text(field);
        whole = whole && answer.u8(found[i].authorize);
        if (!whole) {
            answer.truncate(mark);
            break;
        }
        ++count;
    }
    answer.patch16(countAt, count);
    if (ended && first + count >= found.size())
        endOperation(session, id);
    return 0;
}

}  // namespace telvo::control
