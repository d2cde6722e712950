// Message types: titles and blink pairs.
#include <cstdio>
#include <cstring>

#include "core/contacts/messagequeue.h"
#include "platform/windowregistry.h"
#include "telvo/contacts.h"
#include "telvo/strings.h"
#include "telvo/wm.h"

namespace {

constexpr int kTitleBase = 6000;
constexpr int kUnknownTitle = 6038;
constexpr int kUrgentSuffix = 6054;
constexpr int kTitleMax = 40;
constexpr int kWindowTitleSize = 128;

}  // namespace

namespace telvo::contacts {

namespace {

struct TypeRow {
    uint16_t type;
    uint16_t icon;
    uint16_t icon2;
};

// Searched in this order; the position is the title index.
constexpr TypeRow kTypes[] = {
    {MSG_COMPOSE_REPLY, 0, 1},
    {MSG_COMPOSE_CHAT, 0, 1},
    {MSG_COMPOSE, 0, 1},
    {MSG_TEXT, 0, 1},
    {MSG_URL, 2, 3},
    {MSG_COMPOSE_URL, 0, 1},
    {MSG_CHAT, 44, 45},
    {MSG_AUTH_REQUEST, 8, 9},
    {MSG_AUTH_REFUSED, 8, 9},
    {MSG_ADDED, 29, 30},
    {MSG_AUTH_GRANTED, 29, 30},
    {MSG_WWPAGER, 33, 34},
    {MSG_EMAIL_EXPRESS, 33, 34},
    {MSG_FILE, 47, 48},
    {MSG_COMPOSE_FILE, 0, 1},
    {MSG_FILE_ACCEPTED, 0, 1},
};

}  // namespace

TypeInfo typeInfo(uint16_t type) {
    for (int i = 0; i < static_cast<int>(std::size(kTypes)); ++i)
        if (kTypes[i].type == type)
            return {i, kTitleBase + i, kTypes[i].icon, kTypes[i].icon2};
    return {-1, kUnknownTitle, 0, 1};
}

}  // namespace telvo::contacts

using telvo::contacts::typeInfo;

extern "C" {

int ICQQueryMsgTitle(ICQSession* /*session*/, const ICQMessage* message, const char* name, int size,
                     char* buffer) {
    bool output = buffer && size > 0;
    if (output)
        buffer[0] = '\0';
    if (!message)
        return MSG_TITLE_UNKNOWN;
    uint16_t type = message->type.load();
    auto info = typeInfo(type);
    if (output) {
        char format[kTitleMax + 1];
        ICQLoadMsg(nullptr, info.titleId, sizeof format, format);
        const char* who = name ? name : "";
        // The formats come from the core's own table, never from outside.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        if (info.index < 0)
            std::snprintf(buffer, static_cast<size_t>(size), format, who, type);
        else
            std::snprintf(buffer, static_cast<size_t>(size), format, who);
#pragma GCC diagnostic pop
        if ((message->msgFlags & 0xFF) == MSG_FLAG_URGENT && size > 3) {
            char suffix[kTitleMax + 1];
            ICQLoadMsg(nullptr, kUrgentSuffix, sizeof suffix, suffix);
            size_t room = static_cast<size_t>(size - 3);
            size_t used = std::strlen(buffer);
            if (used < room)
                std::strncat(buffer, suffix, room - used);
        }
    }
    return info.index < 0 ? MSG_TITLE_UNKNOWN : info.index;
}

void ICQSetWindowTitle(TelvoWindow window, ICQSession* session, const ICQMessage* message,
                       const char* name) {
    try {
        char title[kWindowTitleSize];
        int index = ICQQueryMsgTitle(session, message, name, sizeof title, title);
        uint32_t type = message ? message->type.load() : 0;
        telvo::platform::sendMessage(
            window, UM_TITLE, reinterpret_cast<TelvoParam>(title),
            static_cast<TelvoParam>((static_cast<uint32_t>(index) << 16) | (type & 0xFFFF)));
    } catch (...) {
    }
}

}  // extern "C"
