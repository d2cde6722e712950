#include <algorithm>
#include <map>
#include <strings.h>

#include "contactsfixture.h"
#include "core/contacts/listview.h"
#include "core/contacts/messagequeue.h"
#include "telvo/wm.h"

namespace telvo::test {
namespace {

// Writes down what the list code asks of the server as short lines of text, so that one vector
// comparison checks both which calls were made and their order. The members are static, so their
// addresses can be put into the hooks without an object.
struct ServerCalls {
    static inline std::vector<std::string> calls;
    static void addToList(ICQSession*, uint32_t uin) {
        calls.push_back("add " + std::to_string(uin));
    }
    static void youWereAdded(ICQSession*, uint32_t uin) {
        calls.push_back("added " + std::to_string(uin));
    }
    // A list change reads as UIN, list and state: "list 5301 1 0" takes user 5301 off list 1.
    static void updateList(ICQSession*, uint32_t uin, int list, int state) {
        calls.push_back("list " + std::to_string(uin) + " " + std::to_string(list) + " " +
                        std::to_string(state));
    }
};

class ContactListTest : public ContactsTest {
  protected:
    // The base SetUp must run first: it saves the hooks before they are replaced here, and
    // TearDown puts the saved ones back. The recorded calls are static and outlive a test, so they
    // are emptied for each one.
    void SetUp() override {
        ContactsTest::SetUp();
        ServerCalls::calls.clear();
        auto& hooks = contacts::contactHooks();
        hooks.addToServerList = &ServerCalls::addToList;
        hooks.sendYouWereAdded = &ServerCalls::youWereAdded;
        hooks.updateServerList = &ServerCalls::updateList;
    }
    // Puts the session in the state in which the list code calls the server: mode 0 and no
    // connecting flag. No connection is opened.
    void logOn() {
        m_session->mode.store(0);
        m_session->flags.fetch_and(~SF_CONNECTING);
    }
    // Queues a pending message directly, as delivery would.
    void makePending(ICQUser* user) {
        // The user must be listed and neither ignored nor hidden at this point, or the message
        // does not reach its queue. The 2 is the length of the text without its NUL.
        contacts::deliverMessage(m_session, user->uin.load(), MSG_TEXT, nullptr, 2, "hi", 0, 0);
    }
};

TEST_F(ContactListTest, NewUserWithoutDetailsIsNamedByItsUin) {
    setUserKey("usrFlags", "4096");
    // A null nick makes the call fall back to the UIN in decimal; the other details may be null or
    // empty.
    ICQUser* user = ICQAddUser(m_session, 5001, nullptr, "", nullptr, nullptr, nullptr, 0x40000008);
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->strings, "5001");
    EXPECT_EQ(user->flags.load(), UF_WAITAUTH | UF_LOG | UF_INCOMPLETE);
    // A new record starts offline and without a history file, both shown by -1.
    EXPECT_EQ(user->mode.load(), -1);
    EXPECT_EQ(user->historyFile.load(), -1);
    EXPECT_EQ(user->modeIcon.load(), ICQ_BITMAP_OFFLINE);
    EXPECT_EQ(user->session, m_session);
    EXPECT_EQ(ICQQueryUserConnct(user), m_session);
    EXPECT_TRUE(m_session->flags.load() & SF_LIST_CHANGED);
    // UIN 0 is refused even when a nick is given.
    EXPECT_EQ(ICQAddUser(m_session, 0, "zero", "", "", "", "", 0), nullptr);
}

TEST_F(ContactListTest, AddingAnExistingUserReplacesItsFlagsOnly) {
    ICQUser* user = add(5101, "kim", UF_CONFIRMED | UF_HIDDEN | UF_IGNORE);
    ICQUser* again = ICQAddUser(m_session, 5101, "other", "", "", "", "", UF_WAITAUTH | UF_HIDDEN);
    EXPECT_EQ(again, user);
    EXPECT_STREQ(user->strings, "kim");
    // Flags are replaced, not merged: UF_CONFIRMED and UF_IGNORE of the first call are gone, and
    // UF_HIDDEN is dropped although the second call passes it.
    EXPECT_EQ(user->flags.load(), UF_WAITAUTH);
}

TEST_F(ContactListTest, ServerIsToldOnlyWhileLoggedOn) {
    add(5201, "off");
    EXPECT_TRUE(ServerCalls::calls.empty());
    logOn();
    add(5202, "on");
    add(5203, "waiting", UF_WAITAUTH);
    setReserved("NoNotifyADD", "1");
    add(5204, "quiet");
    // User 5201 was added offline and is missing. User 5203 still waits for authorization, so it
    // goes on the server list but gets no "added" notice, and NoNotifyADD holds that notice back
    // for the confirmed 5204.
    EXPECT_EQ(ServerCalls::calls,
              (std::vector<std::string>{"add 5202", "added 5202", "add 5203", "add 5204"}));
}

TEST_F(ContactListTest, SetUserFlagsSendsListChangesWhenLoggedOn) {
    ICQUser* user = add(5301, "flo");
    // Adding the user has already marked the list as changed. Clearing the marks lets the check
    // below show that setting flags marks it again.
    m_session->flags.fetch_and(~(SF_LIST_CHANGED | SF_LIST_REBUILD));
    ICQSetUserFlags(user, UF_CONFIRMED | UF_INVISIBLE);
    EXPECT_TRUE(ServerCalls::calls.empty());  // offline: flags and save only
    EXPECT_TRUE(m_session->flags.load() & SF_LIST_CHANGED);
    logOn();
    // Going from invisible to visible leaves list 1 and joins list 2, which makes two calls. The
    // same call repeated changes nothing and sends nothing.
    ICQSetUserFlags(user, UF_CONFIRMED | UF_VISIBLE);
    ICQSetUserFlags(user, UF_CONFIRMED | UF_VISIBLE);
    EXPECT_EQ(ServerCalls::calls, (std::vector<std::string>{"list 5301 1 0", "list 5301 2 1"}));
}

TEST_F(ContactListTest, RefreshHandsTheHeadToTheNewRecord) {
    ICQUser* old = add(5401, "zed");
    makePending(old);
    old->mode.store(1);
    old->messageWindow.store(77);
    old->peerSocket.store(9);
    telvo::LockedList* queue = old->messageQueue;
    ASSERT_NE(queue, nullptr);
    ICQUser* fresh = ICQRefreshUser(old, "Adam", "a@x", "A", "B", "snd");
    ASSERT_NE(fresh, old);
    EXPECT_EQ(ICQQueryUser(m_session, 5401), fresh);
    EXPECT_EQ(nicks(m_session).front(), "Adam");
    EXPECT_EQ(fresh->messageQueue, queue);
    EXPECT_EQ(fresh->mode.load(), 1);
    EXPECT_EQ(fresh->messageWindow.load(), 77u);
    EXPECT_EQ(fresh->peerSocket.load(), 9);
    EXPECT_TRUE(fresh->flags.load() & UF_PENDING);
    EXPECT_EQ(old->messageQueue, nullptr);
    EXPECT_EQ(old->peerSocket.load(), -1);
    EXPECT_EQ(old->messageThread.load(), -1);
    EXPECT_EQ(old->flags.load() & (UF_DELETED | UF_IGNORE | UF_CONFIRMED), UF_DELETED | UF_IGNORE);
}

TEST_F(ContactListTest, CategoriesFollowTheFirstMatchingRule) {
    struct Case {
        int32_t mode;
        uint32_t flags;
        bool pending;
        int category;
    };
    const Case cases[] = {
        {0, UF_CONFIRMED, true, 0},
        {0, UF_CONFIRMED, false, 1},
        {0x11, 0, false, 2},
        {-1, UF_WAITAUTH, true, 3},
        {-1, UF_WAITAUTH | UF_IGNORE, false, 6},
        {-1, UF_REFUSED | UF_RECENT, false, 6},  // refused: listed with the waiting ones
        {-1, UF_IGNORE | UF_RECENT, false, 7},
        {-1, UF_RECENT, false, 4},
        {-1, UF_CONFIRMED, false, 5},
        {0, UF_CONFIRMED | UF_HIDDEN, false, -1},
        {-1, UF_DELETED, true, -1},
    };
    uint32_t uin = 5500;
    for (const auto& c : cases) {
        ICQUser* user = add(++uin, "u");
        if (c.pending)
            makePending(user);
        user->flags.store(c.flags);
        user->mode.store(c.mode);
        EXPECT_EQ(contacts::userCategory(user), c.category) << uin;
    }
}

TEST_F(ContactListTest, FilterThreeListsOnlyOnlineUsersSortedByNick) {
    ICQUser* bob = add(5601, "bob");
    ICQUser* alice = add(5602, "Alice");
    ICQUser* offline = add(5603, "Carl");
    ICQUser* stranger = add(5604, "dave", 0);
    bob->mode.store(0);
    alice->mode.store(0);
    stranger->mode.store(0);  // category 2 needs filter bit 0x4
    makePending(bob);
    (void)offline;
    // Bits 0x1 and 0x2 let categories 0 and 1 through. Carl is offline and confirmed, which is
    // category 5, so he is left out like dave.
    ICQSetFilter(m_session, 0x0003);
    EXPECT_EQ(ICQLoadLong(m_session, "USERFLT", 0), 3);
    // Drops what adding, delivering and setting the filter have posted, so that only the rebuild
    // is recorded below.
    m_window.clear();
    contacts::rebuildIfStale(m_session);

    std::vector<std::string> seen;
    for (const auto& p : m_window.pump()) {
        if (p.message == UM_LISTFILL)
            seen.push_back("fill " + std::to_string(p.first) + " " + std::to_string(p.second));
        if (p.message == UM_LISTGROUP)
            seen.push_back("group " + std::to_string(p.first));
        // The second parameter is the address of the text, which is copied here while the user
        // record still exists.
        if (p.message == UM_LISTUSER)
            seen.push_back(reinterpret_cast<const char*>(p.second));
        if (p.message == UM_NEXTUNREAD)
            seen.push_back("next " + std::to_string(p.first));
    }
    // Groups come before nicks: bob leads because of his message, though Alice sorts before him.
    // The fill with 1 comes before the entries and the fill with 0 after them.
    EXPECT_EQ(seen, (std::vector<std::string>{"fill 1 3", "group 0", "bob", "group 1", "Alice",
                                              "fill 0 3", "next 5601"}));
    EXPECT_FALSE(m_session->flags.load() & SF_LIST_REBUILD);
    // nothing stale: no rebuild; the same next unread is not reported twice
    m_window.clear();
    contacts::rebuildIfStale(m_session);
    ICQRedrawUsers(m_session);
    contacts::rebuildIfStale(m_session);
    EXPECT_TRUE(m_window.received(UM_NEXTUNREAD).empty());
    // One rebuild posts two fills, so two in all mean that the redraw request led to a single
    // rebuild.
    EXPECT_EQ(m_window.received(UM_LISTFILL).size(), 2u);
}

// Enough users to span several runs of the list's order index, with equal and
// mixed-case nicks; the UIN index must name the live record through every change.
TEST_F(ContactListTest, UinIndexFollowsAddRefreshDeleteAndPurge) {
    constexpr uint32_t kFirst = 20000;
    constexpr uint32_t kCount = 600;
    // There are only 97 different numbers for 600 users, so nicks repeat, and every third user
    // gets a capital letter. For example, user 0 is "N0" and user 97 is "n0", which are equal when
    // case is ignored.
    auto nickOf = [](uint32_t i) {
        std::string nick = (i % 3 ? "n" : "N") + std::to_string((i * 7919) % 97);
        return nick;
    };
    for (uint32_t i = 0; i < kCount; ++i) add(kFirst + i, nickOf(i).c_str());
    std::map<uint32_t, ICQUser*> live;
    for (uint32_t i = 0; i < kCount; ++i) live[kFirst + i] = ICQQueryUser(m_session, kFirst + i);

    std::vector<ICQUser*> replaced;
    // Every fifth user gets an "r" in front of its nick, which moves it behind all the "n" names.
    // The map follows to the new record, and the old pointers are kept for the purge below.
    for (uint32_t i = 0; i < kCount; i += 5) {  // rename
        ICQUser* fresh =
            ICQRefreshUser(live[kFirst + i], ("r" + nickOf(i)).c_str(), "", "", "", "");
        replaced.push_back(live[kFirst + i]);
        live[kFirst + i] = fresh;
    }
    // Some of these users were renamed above, so the record to delete is taken from the map. Odd
    // offsets such as 1 are added again under a new nick; even ones such as 8 stay out and are
    // expected to be found as null.
    for (uint32_t i = 1; i < kCount; i += 7) {  // remove, and add a few back
        ICQDeleteUser(live[kFirst + i]);
        live[kFirst + i] = i % 2 ? add(kFirst + i, "again") : nullptr;
    }
    // An ASSERT in here leaves only the lambda, so the test goes on after a failed check.
    auto check = [&](const char* when) {
        for (const auto& [uin, user] : live) {
            ICQUser* found = ICQQueryUser(m_session, uin);
            ASSERT_EQ(found, user) << when << " " << uin;
            if (found) {
                EXPECT_EQ(found->uin.load(), uin);
            }
        }
        std::vector<std::string> shown = nicks(m_session);
        // The order fails only if a later nick sorts before an earlier one, so equal nicks may
        // stand in either order.
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
            return strcasecmp(a.c_str(), b.c_str()) < 0;
        })) << when;
    };
    check("after the changes");
    // The replaced records are aged by hand before the minutes run, so that they and the deleted
    // ones are all gone by the second check. Their pointers must not be used after this loop.
    for (ICQUser* old : replaced) old->idleMinutes.store(60);
    for (int minute = 0; minute < 50; ++minute) contacts::minuteHousekeeping(m_session);
    check("after the purge");
    size_t alive = 0;
    for (const auto& entry : live) alive += entry.second ? 1 : 0;
    // 86 users were deleted and 43 of them added back, which leaves 557 records. A larger count
    // would mean that a replaced or deleted record is still in the list.
    EXPECT_EQ(listCount(m_session->contacts), alive);
    EXPECT_EQ(ICQQueryUser(m_session, 0), nullptr);
    EXPECT_EQ(ICQQueryUser(m_session, kFirst + kCount), nullptr);
}

TEST_F(ContactListTest, HousekeepingAgesAndPurgesRecords) {
    ICQUser* recent = add(5701, "recent");
    ICQUser* gone = add(5702, "gone");
    recent->flags.fetch_or(UF_RECENT);
    ICQDeleteUser(gone);
    EXPECT_EQ(ICQQueryUser(m_session, 5702), nullptr);
    // One call counts as one minute. After 31 of them UF_RECENT is gone, but the deleted record is
    // still in the list.
    for (int minute = 0; minute < 31; ++minute) contacts::minuteHousekeeping(m_session);
    EXPECT_FALSE(recent->flags.load() & UF_RECENT);
    EXPECT_EQ(nicks(m_session), (std::vector<std::string>{"recent"}));
    EXPECT_EQ(listCount(m_session->contacts), 2u);  // deleted, not purged yet
    for (int minute = 31; minute < 50; ++minute) contacts::minuteHousekeeping(m_session);
    EXPECT_EQ(listCount(m_session->contacts), 1u);
    // Brings the total to 61 calls, after which the idle counter of a living record stands at 0
    // instead of growing on.
    for (int minute = 50; minute < 61; ++minute) contacts::minuteHousekeeping(m_session);
    EXPECT_EQ(recent->idleMinutes.load(), 0);
}

TEST_F(ContactListTest, DeletedRecordStaysWhileAWindowShowsIt) {
    ICQUser* user = add(5801, "shown");
    user->messageWindow.store(12);
    ICQDeleteUser(user);
    // The 50 calls that purge a deleted record in the test above are exceeded here, so it is the
    // open message window that keeps this one.
    for (int minute = 0; minute < 55; ++minute) contacts::minuteHousekeeping(m_session);
    EXPECT_EQ(listCount(m_session->contacts), 1u);
}

TEST_F(ContactListTest, UserFieldQuery) {
    ICQUser* user = add(5901, "nick");
    user->ip.store(0x0401A8C0);  // 192.168.1.4
    char buffer[64];
    // Field 5 is the address, which stays empty while the user is offline although it is stored.
    // An unknown selector such as 9 also gives empty text and still returns 0.
    const std::pair<int, const char*> fields[] = {
        {1, "nick"}, {2, "First"}, {3, "Last"}, {4, "mail@example.org"}, {5, ""}, {9, ""}};
    for (const auto& [selector, expected] : fields) {
        EXPECT_EQ(contacts::queryUserField(m_session, 5901, selector, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, expected) << selector;
    }
    user->mode.store(0);
    contacts::queryUserField(m_session, 5901, 5, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "192.168.1.4");
    // A buffer of 5 bytes takes four letters and the NUL, so the text is cut and still terminated.
    contacts::queryUserField(m_session, 5901, 4, buffer, 5);
    EXPECT_STREQ(buffer, "mail");
    EXPECT_EQ(contacts::queryUserField(m_session, 5999, 1, buffer, sizeof buffer), -1);
}

TEST_F(ContactListTest, ModeBitmaps) {
    // The mode 0x10011 gets the same picture as 17, which is 0x11, so the bit above the low 16
    // makes no difference.
    const std::pair<int32_t, int> table[] = {{-1, 10},  {0, 5},        {1, 6},   {2, 42},  {19, 42},
                                             {4, 40},   {5, 40},       {16, 12}, {17, 12}, {32, 13},
                                             {256, 14}, {0x10011, 12}, {3, 39}};
    for (const auto& [mode, bitmap] : table) EXPECT_EQ(ICQQueryModeBitmap(mode), bitmap) << mode;
}

TEST_F(ContactListTest, PendingUsersBlinkBetweenTheirIcons) {
    ICQUser* user = add(6001, "blink");
    user->mode.store(0);
    contacts::updatePendingState(user);  // the status picture at once, not at a blink
    EXPECT_EQ(user->shownIcon.load(), 5);
    EXPECT_FALSE(contacts::blinkUsers(m_session));  // nothing waits: nothing is stepped
    makePending(user);
    EXPECT_TRUE(contacts::blinkUsers(m_session));
    EXPECT_EQ(user->shownIcon.load(), 0);  // message icon
    EXPECT_TRUE(contacts::blinkUsers(m_session));
    EXPECT_EQ(user->shownIcon.load(), 5);
    user->shownMessage.store(static_cast<ICQMessage*>(listFirst(user->messageQueue)));
    contacts::blinkUsers(m_session);
    EXPECT_EQ(user->shownIcon.load(), 0);  // steady while it is read
    EXPECT_FALSE(contacts::blinkUsers(m_session));
}

}  // namespace
}  // namespace telvo::test
