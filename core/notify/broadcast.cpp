#include <atomic>

#include "common/lockedlist.h"
#include "platform/windowregistry.h"
#include "telvo/events.h"
#include "telvo/message.h"
#include "telvo/user.h"

namespace telvo::notify {

namespace {

std::atomic<DialogWalker> g_dialogWalker{nullptr};

struct Post {
    uint32_t message;
    TelvoParam first;
    TelvoParam second;
    uint32_t uin = 0;  // 0: every dialog
    // Handle 0 means no window, so callers can pass stored handles on without checking them.
    void to(TelvoWindow window) const {
        if (window != 0)
            platform::postMessage(window, message, first, second);
    }
};

// Called by the walker for a dialog; the context is the Post that postToDialogs was given.
void postToDialog(TelvoWindow window, uint32_t uin, void* context) {
    const Post* post = static_cast<const Post*>(context);
    if (post->uin == 0 || post->uin == uin)
        post->to(window);
}

// The Post lives on the caller's stack, so a walker must finish its calls before it returns and
// must not keep the context. The cast only fits the callback's type; postToDialog reads it as
// const.
void postToDialogs(ICQSession* session, const Post& post) {
    DialogWalker walker = g_dialogWalker.load();
    if (walker != nullptr)
        walker(session, &postToDialog, const_cast<Post*>(&post));
}

// Every window showing one of the user's messages, then its message window.
void postToUserWindows(ICQUser* user, const Post& post) {
    if (LockedList* queue = userQueue(user)) {
        ListWalk walk(queue);
        for (void* at = listFirst(queue); at != nullptr; at = listNext(queue, at))
            post.to(static_cast<ICQMessage*>(at)->window.load());
    }
    post.to(user->messageWindow.load());
}

}  // namespace

void setDialogWalker(DialogWalker walker) {
    g_dialogWalker.store(walker);
}

}  // namespace telvo::notify

using telvo::notify::Post;

extern "C" {

void ICQWinBroadcast(ICQSession* session, uint32_t message, TelvoParam first, TelvoParam second) {
    if (session == nullptr)
        return;
    // These exports have C linkage, so an exception ends here; windows not yet reached then miss
    // the message.
    try {
        Post post{message, first, second};
        post.to(session->systemWindow.load());
        post.to(session->optionsWindow.load());
        if (telvo::LockedList* items = session->systemEvents) {
            telvo::ListWalk walk(items);
            for (void* at = telvo::listFirst(items); at != nullptr; at = telvo::listNext(items, at))
                post.to(static_cast<ICQSystemItem*>(at)->message.window.load());
        }
        telvo::notify::postToDialogs(session, post);
        if (telvo::LockedList* users = session->contacts) {
            telvo::ListWalk walk(users);
            for (void* at = telvo::listFirst(users); at != nullptr;
                 at = telvo::listNext(users, at)) {
                ICQUser* user = static_cast<ICQUser*>(at);
                // Contacts with UIN 0 are passed over.
                if (user->uin.load() != 0)
                    telvo::notify::postToUserWindows(user, post);
            }
        }
    } catch (...) {
    }
}

void ICQUserBroadcast(ICQUser* user, uint32_t message, TelvoParam first, TelvoParam second) {
    if (user == nullptr)
        return;
    try {
        Post post{message, first, second, user->uin.load()};
        telvo::notify::postToUserWindows(user, post);
        // In a Post, UIN 0 means every dialog, so a contact without a number must not get this far
        // or its message would reach all of them.
        if (post.uin != 0 && user->session != nullptr)
            telvo::notify::postToDialogs(user->session, post);
    } catch (...) {
    }
}

}  // extern "C"
