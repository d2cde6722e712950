// The chat record as the chat code keeps it: the window's record and its link.
#pragma once

#include <memory>

#include "core/peer/peerstate.h"
#include "telvo/chat.h"

namespace telvo::chat {

struct ChatRecord : ICQChatSession {
    peer::Link link;
};

// A record linked to its session; registered in the session's chat list.
ChatRecord* newChat(ICQSession* session);
// Lets go of one owner; the last one frees the record.
void releaseChat(ChatRecord* chat);

// Runs the chat once the handshake succeeded (chatrun.cpp), and the common end.
void runChat(ChatRecord* chat);
void endChat(ChatRecord* chat, int finalCode, const char* tag, bool closeDirectly);

// Own chat settings with the side's defaults.
std::string ownNick(ICQSession* session, const char* fallback);

}  // namespace telvo::chat
