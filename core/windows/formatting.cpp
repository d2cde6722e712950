// Fills a message window for a message type: labels, the sender's data and the
// fields of structured texts (0xFE-separated).
#include <cstdio>
#include <cstring>
#include <string>

#include "core/windows/kitcalls.h"
#include "core/windows/windowjobs.h"
#include "telvo/contacts.h"
#include "telvo/strings.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::windows {

namespace {

// Kept as a plain char, so that it compares equal to the bytes of the text whether char is signed
// or not.
constexpr char kSeparator = char(0xFE);

// Here max counts characters without the closing zero: 20 asks for 21 bytes and 40 for 41, never
// more than the 64 of the buffer. The buffer starts zeroed, so an id that loads nothing gives an
// empty label.
std::string label(int id, size_t max = 20) {
    char buffer[64] = {};
    ICQLoadMsg(nullptr, id, int(std::min(sizeof buffer, max + 1)), buffer);
    return buffer;
}

// Reads up to the next line feed; the cursor then stands after it.
std::string readLine(const char*& cursor) {
    const char* end = std::strchr(cursor, '\n');
    std::string line = end != nullptr ? std::string(cursor, end) : std::string(cursor);
    // Without a line feed the cursor goes to the closing zero, so a further read gives an empty
    // line instead of running past the text.
    cursor = end != nullptr ? end + 1 : cursor + line.size();
    // Lines ending in CR LF and in LF alone give the same result.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Five separated fields come first, of which only the first and the fourth are shown; the others
// are read just to move the cursor. Up to two header lines may follow, and the rest is the body.
// "Subject: Hi", a line feed and "Text" put "Hi" in 257 and "Text" in 255.
void fillPager(TelvoWindow window, const char* text, bool pager) {
    const char* cursor = text;
    std::string nick = readField(cursor);
    readField(cursor);
    readField(cursor);
    std::string email = readField(cursor);
    readField(cursor);
    sendText(window, 250, nick);
    sendText(window, 252, email);
    static const char kSenderIp[] = "Sender IP:";
    static const char kSubject[] = "Subject:";
    // A header counts only right at the cursor and in this order, so a "Sender IP:" line after the
    // subject stays in the body. The sizeof includes the closing zero, hence the minus one.
    if (std::strncmp(cursor, kSenderIp, sizeof kSenderIp - 1) == 0) {
        const char* at = cursor + sizeof kSenderIp - 1;
        std::string line = readLine(at);
        // Drops a single space after the colon. For type 14 this replaces the label formatWindow
        // has already put in 251.
        sendText(window, 251, line.empty() ? line : line.substr(line[0] == ' ' ? 1 : 0));
        cursor = at;
    }
    if (std::strncmp(cursor, kSubject, sizeof kSubject - 1) == 0) {
        const char* at = cursor + sizeof kSubject - 1;
        std::string line = readLine(at);
        sendText(window, 257, line.empty() ? line : line.substr(line[0] == ' ' ? 1 : 0));
        cursor = at;
    }
    sendText(window, 255, cursor);
    (void)pager;
}

void fillPerson(TelvoWindow window, const char* text, bool withReason) {
    const char* cursor = text;
    // The declarators are initialised from left to right, so each call takes the next field;
    // reordering them would mix up the fields.
    std::string nick = readField(cursor), first = readField(cursor), last = readField(cursor),
                email = readField(cursor), flag = readField(cursor);
    sendText(window, 250, nick);
    sendText(window, 260, first);
    sendText(window, 261, last);
    sendText(window, 252, email);
    if (withReason) {
        // The flag is read the opposite way in the two layouts: "1" sends 0 when a reason follows
        // and 1 when none does. A missing flag is an empty string and counts as not "1".
        send(window, UM_AUTHREQUIRED, flag == "1" ? 0 : 1);
        sendText(window, 255, cursor);
    } else {
        send(window, UM_AUTHREQUIRED, flag == "1" ? 1 : 0);
    }
}

}  // namespace

// Takes the text up to the next separator and moves the cursor past it. The last field has no
// separator, so the cursor then rests on the closing zero and later calls return empty strings:
// "a", separator, "b" reads as "a", "b", "", "". Callers can thus read a short text without
// checking the number of fields.
std::string readField(const char*& cursor) {
    const char* end = std::strchr(cursor, kSeparator);
    if (end == nullptr) {
        std::string field(cursor);
        cursor += field.size();
        return field;
    }
    std::string field(cursor, end);
    cursor = end + 1;
    return field;
}

// Returns 1 when the uin belongs to a known user and 0 otherwise; ICQMessageTo uses this to decide
// whether to show the number. With a message, the type stored in it replaces the type argument.
int formatWindow(TelvoWindow window, ICQSession* session, uint32_t uin, int type,
                 ICQMessage* message) {
    const std::string to = label(6033), from = label(6034), action = label(6035),
                      response = label(6036);
    if (message != nullptr) {
        type = message->type.load();
        message->window.store(window);
    }
    ICQUser* user = ICQQueryUser(session, uin);

    // A stub record carries the type when there is none.
    alignas(ICQMessage) unsigned char stubStorage[sizeof(ICQMessage) + 1] = {};
    auto* stub = new (stubStorage) ICQMessage();
    stub->type.store(uint16_t(type));
    // A uin without a user record appears in the title as its number.
    const std::string name = user != nullptr ? std::string(nickOf(user)) : std::to_string(uin);
    ICQSetWindowTitle(window, session, message != nullptr ? message : stub, name.c_str());

    if (message != nullptr) {
        // The window receives the address of the record itself, not a copy.
        send(window, UM_SHOWMSG, TelvoParam(uin), reinterpret_cast<TelvoParam>(message));
        char date[16], time[8];
        // Month comes before day: month 3, day 5 of 2001 gives 03/05/2001.
        std::snprintf(date, sizeof date, "%02d/%02d/%04d", message->month, message->day,
                      message->year);
        std::snprintf(time, sizeof time, "%02d:%02d", message->hour, message->minute);
        sendText(window, 253, date);
        sendText(window, 254, time);
    }
    // Several cases below leave one or both of these untouched, so text from an earlier message in
    // the same window would otherwise remain.
    sendText(window, 255, "");
    sendText(window, 256, "");
    ICQConfigureWindow(session, user, uin, window);

    const char* text = message != nullptr ? message->text : "";
    switch (type) {
        case 3:
        case 0xFE03: {
            const char* cursor = text;
            std::string description = readField(cursor), file = readField(cursor),
                        size = readField(cursor);
            sendText(window, 255, description);
            sendText(window, 256, file);
            sendText(window, 257, size + " " + label(6052) + " ");
            break;
        }
        case 4: {
            sendText(window, 370, from);
            sendText(window, 372, response);
            if (message != nullptr) {
                // The URL follows the last separator; the description may hold more.
                const char* last = std::strrchr(text, kSeparator);
                if (last != nullptr) {
                    sendText(window, 255, std::string(text, last));
                    sendText(window, 256, last + 1);
                } else {
                    // Text without a separator is taken as a bare URL, with no description.
                    sendText(window, 256, text);
                }
            }
            break;
        }
        case 6:
            sendText(window, 370, from);
            sendText(window, 372, response);
            sendText(window, 389, label(6050));
            if (message != nullptr)
                fillPerson(window, text, true);
            break;
        case 7:
            sendText(window, 370, from);
            sendText(window, 372, action);
            if (message != nullptr)
                sendText(window, 255, text);
            break;
        case 8:
            sendText(window, 255, label(6037, 40));
            break;
        case 12:
            sendText(window, 370, from);
            sendText(window, 372, response);
            if (message != nullptr) {
                fillPerson(window, text, false);
                // With false, fillPerson leaves 255 alone, so this fixed label can stand there.
                sendText(window, 255, label(6032, 40));
            }
            break;
        case 13:
        case 14:
            sendText(window, 370, from);
            sendText(window, 372, response);
            sendText(window, 389, label(6049));
            sendText(window, 373, label(378));
            if (type == 13)
                sendText(window, 374, label(6039));
            else
                sendText(window, 251, label(6051));
            if (message != nullptr)
                fillPager(window, text, type == 13);
            break;
        // These types are addressed to someone, so the line is labelled with "to" instead of
        // "from", and 372 is blanked.
        case 0xFE01:
        case 0xFF01:
        case 0xFF03:
        case 0xFF04:
            sendText(window, 370, to);
            sendText(window, 372, "");
            break;
        default:
            if (message != nullptr)
                sendText(window, 255, text);
            sendText(window, 370, from);
            sendText(window, 372, response);
            break;
    }

    if (type == 0xFF04 && windowHost().clipboardText) {
        std::string clip = windowHost().clipboardText();
        // Matches only at the very start and in lower case; other clipboard text leaves 256 as it
        // was.
        if (clip.rfind("http:", 0) == 0 || clip.rfind("ftp:", 0) == 0)
            sendText(window, 256, clip);
    }
    // The top bit of the 16-bit type decides: 0xFF01 and 0xFE03 send 1, while 3 or 4 sends 0.
    send(window, UM_ACTIVATE, (type & 0x8000) ? 1 : 0);
    // An object made by placement new is not destroyed with its storage, so its destructor is
    // called by hand.
    stub->~ICQMessage();
    return user != nullptr ? 1 : 0;
}

}  // namespace telvo::windows
