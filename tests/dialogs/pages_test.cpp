// Each options page loads its keys from a real profile into controls found by
// id, and saves what the user changed under the same keys.
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

#include "dialogfixture.h"
#include "platform/controls.h"
#include "telvo/core.h"
#include "telvo/user.h"
#include "tests/support/localescope.h"

namespace telvo::test {
namespace {

using platform::controlChecked;
using platform::controlEnabled;
using platform::controlText;
using platform::setControlChecked;
using platform::setControlText;

// The pages are driven by tab title and control id, and the outcome is read back from the profile.
// Keys are stored first, the notebook loads them on opening, the callbacks work on the unsaved
// page, and Ok writes the result. The tests compare keys only after roundTrip() has returned, when
// the notebook is gone. Tests that need Cancel, or several rounds, open the notebook themselves.
class Pages : public DialogTest {
  protected:
    // Sets keys, opens the notebook, lets check look at the page, lets change
    // edit it, presses Ok.
    void roundTrip(const QString& tab,
                   std::initializer_list<std::pair<const char*, const char*>> keys,
                   const std::function<void(TelvoWindow)>& check,
                   const std::function<void(TelvoWindow)>& change) {
        // The keys have to be stored before the notebook opens, because the pages fill their
        // controls from the profile at that point.
        for (auto [key, value] : keys) fixture->setUserKey(key, value);
        openNotebook();
        const TelvoWindow shown = page(tab);
        // Some checks also switch controls to watch others react. Those switches stay on the page,
        // so Ok saves them together with what change does.
        check(shown);
        change(shown);
        press(ICQ_OPTIONS_OK);
        // A failed ASSERT leaves only this helper, not the test that called it, so the key checks
        // after roundTrip() still run.
        ASSERT_EQ(notebook(), nullptr);
    }
    // The result is a plain QWidget, and callers cast it to the concrete class. The id must belong
    // to a control of that class, and the handle to a live window.
    QWidget* widget(TelvoWindow page, int id) {
        return gui::QtWindow::fromHandle(page)->control(id);
    }
};

TEST_F(Pages, ServerPageAndTheInvertedAcceptKey) {
    roundTrip(
        "Network", {{"SERVER", "login.example"}, {"RECONNECT", "45"}},
        [&](TelvoWindow p) {
            EXPECT_EQ(controlText(p, 162), "login.example");
            EXPECT_EQ(controlText(p, 163), "4000");  // the field's own default
            EXPECT_TRUE(controlChecked(p, 153));     // HIDEIP defaults to 1
            EXPECT_TRUE(controlChecked(p, 102));     // ACCEPTALL 0 shows checked
            EXPECT_FALSE(controlChecked(p, 101));
            EXPECT_EQ(static_cast<QSpinBox*>(widget(p, 170))->value(), 45);
        },
        [&](TelvoWindow p) {
            setControlText(p, 163, "4001");
            // The box and its key are opposites: clearing it stores "1" under ACCEPTALL, just as
            // the stored 0 showed it checked.
            setControlChecked(p, 102, false);
            setControlChecked(p, 101, true);
            // QSpinBox cuts a value down to its range, and its own default maximum is 99. The
            // 10000 read back below therefore also proves that the page set a wider range.
            static_cast<QSpinBox*>(widget(p, 170))->setValue(10000);
        });
    EXPECT_EQ(userKey("SRVPort"), "4001");
    EXPECT_EQ(userKey("ACCEPTALL"), "1");
    EXPECT_EQ(userKey("AUTOHIDE"), "1");
    // Nobody touched this box. Ok writes the shown default as well, so the key exists afterwards.
    EXPECT_EQ(userKey("HIDEIP"), "1");
    EXPECT_EQ(userKey("RECONNECT"), "10000");
}

TEST_F(Pages, NatPageFollowsTheChosenMode) {
    roundTrip(
        "HTTP/Nat", {{"NATCHECK", "0"}},
        [&](TelvoWindow p) {
            // No "Interfaces" key was set, so this text is the field's default.
            EXPECT_EQ(controlText(p, 175), "lan0,ppp0");
            EXPECT_TRUE(controlChecked(p, 169));
            EXPECT_TRUE(controlEnabled(p, 175));
            EXPECT_FALSE(controlEnabled(p, 164));
            // Choosing 168 has to disable the interface field, and going back to 169 has to enable
            // it again. The page must follow changes made after loading, not just the first state.
            setControlChecked(p, 168, true);
            EXPECT_FALSE(controlEnabled(p, 175));
            setControlChecked(p, 169, true);
            EXPECT_TRUE(controlEnabled(p, 175));
        },
        [&](TelvoWindow p) {
            // The text is entered while 169 is still chosen, and then the mode changes to 167. The
            // interface list has to be saved even though the final mode is a different one.
            setControlText(p, 175, "eth0");
            setControlChecked(p, 167, true);
        });
    EXPECT_EQ(userKey("NATCHECK"), "1");
    EXPECT_EQ(userKey("Interfaces"), "eth0");
}

TEST_F(Pages, NatModeOutsideTheListSelectsNoneAndSavesAuto) {
    roundTrip(
        "HTTP/Nat", {{"NATCHECK", "7"}},
        [&](TelvoWindow p) {
            // The stored 7 matches none of the three modes, so no button may be checked in its
            // place.
            for (int id : {167, 168, 169}) EXPECT_FALSE(controlChecked(p, id)) << id;
        },
        [](TelvoWindow) {});
    // With no button checked the page saves "0", so the unknown 7 doesn't survive an Ok, even when
    // the user changed nothing.
    EXPECT_EQ(userKey("NATCHECK"), "0");
}

TEST_F(Pages, UrlPageShowsTheDefaultsAndSaves) {
    roundTrip(
        "URL", {{"url:FOLDER", "/tmp/links"}},
        [&](TelvoWindow p) {
            // Only the folder was stored; the browser and its parameters show the defaults of the
            // page.
            EXPECT_EQ(controlText(p, 101), "xdg-open");
            EXPECT_EQ(controlText(p, 102), "%s");
            EXPECT_EQ(controlText(p, 103), "/tmp/links");
        },
        [&](TelvoWindow p) { setControlText(p, 102, "--new-tab %s"); });
    // The browser field was left alone, yet its default is now stored under the key.
    EXPECT_EQ(userKey("url:BROWSER"), "xdg-open");
    EXPECT_EQ(userKey("url:PARMS"), "--new-tab %s");
}

TEST_F(Pages, AwayPageKeepsEachModesMessage) {
    roundTrip(
        "Away", {{"msg:0001", "out for lunch"}, {"msg:Selected", "1"}, {"AAwayMode", "5"}},
        [&](TelvoWindow p) {
            // Online and Free for chat have no away message.
            EXPECT_EQ(platform::controlItemCount(p, 101), 5);
            EXPECT_EQ(platform::controlItemCount(p, 103), 7);
            EXPECT_EQ(controlText(p, 102), "out for lunch");
            // The selected row is turned into the value behind it before comparing, because a row
            // number says nothing about the mode it stands for.
            EXPECT_EQ(platform::controlItemValue(p, 103, platform::controlSelectedItem(p, 103)), 5);
        },
        [&](TelvoWindow p) {
            // This text belongs to mode 1. Nothing saves it here; the change of selection below
            // has to pick it up before the field is reused.
            setControlText(p, 102, "back at two");
            // Another mode: the first text stays kept for mode 1.
            for (int i = 0; i < platform::controlItemCount(p, 101); ++i)
                if (platform::controlItemValue(p, 101, i) == 0x13)
                    platform::selectControlItem(p, 101, i);
            // Mode 0x13 has no stored message, so the field must come up empty instead of still
            // showing the text of mode 1.
            EXPECT_EQ(controlText(p, 102), "");
            setControlText(p, 102, "do not disturb");
            setControlChecked(p, 110, true);
        });
    EXPECT_EQ(userKey("msg:0001"), "back at two");
    // The key carries the mode as four hexadecimal digits, so 0x13 becomes "msg:0013".
    EXPECT_EQ(userKey("msg:0013"), "do not disturb");
    // Here the same mode is written in decimal: 0x13 is 16 + 3 = 19.
    EXPECT_EQ(userKey("msg:Selected"), "19");
    EXPECT_EQ(userKey("AAwayMode"), "5");
    // The mask picks out the lowest bit, so other bits in the value can't make the check fail.
    EXPECT_EQ(ICQLoadLong(session(), "AAwayFlg", 0) & 1, 1);
}

TEST_F(Pages, SoundsPageStoresTheEventShownBeforeTheNextOne) {
    roundTrip(
        "Sounds", {{"sound:S0010", "/snd/start.wav"}, {"SoundModes", "0"}},
        [&](TelvoWindow p) {
            EXPECT_FALSE(controlEnabled(p, 103));  // nothing selected yet
            platform::selectControlItem(p, 101, 0);
            EXPECT_EQ(controlText(p, 103), "/snd/start.wav");
            // Without the sound library a file cannot play, a tune can.
            EXPECT_FALSE(controlEnabled(p, 105));
            EXPECT_FALSE(controlEnabled(p, 104));
        },
        [&](TelvoWindow p) {
            // QLineEdit sends textEdited for typing but not for setText(), so the test emits the
            // signal itself to act like a user at the keyboard.
            auto* field = static_cast<QLineEdit*>(widget(p, 103));
            field->setText("%440,100");
            emit field->textEdited(field->text());
            // The field now holds a tune instead of a file name, which is enough to enable 105
            // without the sound library.
            EXPECT_TRUE(controlEnabled(p, 105));
            // Leaving the first event has to keep its tune in the page. The second event has
            // nothing stored, so the field turns empty.
            platform::selectControlItem(p, 101, 1);
            EXPECT_EQ(controlText(p, 103), "");
            setControlText(p, 103, "/snd/second.wav");
            setControlChecked(p, 106, true);
        });
    EXPECT_EQ(userKey("sound:S0010"), "%440,100");
    char key[16] = "sound:";
    // The key ends in the first five characters of the core's text 6301, in the form of "S0010"
    // for the first event. Six characters of prefix, five more and the closing null make 12 bytes,
    // which fit the 16 of the buffer.
    std::strncat(key, dialogs::coreText(6301).left(5).toUtf8().constData(), 5);
    EXPECT_EQ(userKey(key), "/snd/second.wav");
    // SoundModes began at 0, so the whole value must equal the one bit that box 106 stands for.
    EXPECT_EQ(ICQLoadLong(session(), "SoundModes", 0), int32_t(ICQ_MODE_OFFLINE_BIT));
}

// Moving to another event keeps the edit in the page; Cancel drops it.
TEST_F(Pages, EventPagesStoreNothingOnCancel) {
    // Both tabs use the list 101 and the field 103; what differs is the key prefix, "sound:" or
    // "Rexx:".
    for (auto [tab, key] :
         {std::pair{"Sounds", "sound:S0010"}, std::pair{"Helpers", "Rexx:S0010"}}) {
        fixture->setUserKey(key, "before");
        openNotebook();
        const TelvoWindow p = page(tab);
        platform::selectControlItem(p, 101, 0);
        EXPECT_EQ(controlText(p, 103), "before");
        setControlText(p, 103, "edited");
        // Going to the next event and back makes the page fill the field anew. The profile still
        // holds "before", so reading "edited" shows that the text came from the page's own copy.
        platform::selectControlItem(p, 101, 1);
        platform::selectControlItem(p, 101, 0);
        EXPECT_EQ(controlText(p, 103), "edited");  // the page still shows the edit
        press(ICQ_OPTIONS_CANCEL);
        ASSERT_EQ(notebook(), nullptr);
        EXPECT_EQ(userKey(key), "before") << tab;
    }
}

// Without the sound library the shareable box cannot be changed, so Ok keeps it.
TEST_F(Pages, SoundsPageKeepsTheShareableSettingWithoutTheSoundLibrary) {
    // The round without a key has to come first, because the later rounds store SNDShare in the
    // same profile.
    for (const char* stored : {"<unset>", "0", "1"}) {
        if (std::string(stored) != "<unset>")
            fixture->setUserKey("SNDShare", stored);
        openNotebook();
        EXPECT_FALSE(controlEnabled(page("Sounds"), 107));
        press(ICQ_OPTIONS_OK);
        ASSERT_EQ(notebook(), nullptr);
        // The setting counts as 1 when nothing is stored, so the rounds expect 1, 0 and 1 in turn.
        // An Ok that wrote the state of a disabled, unchecked box would turn the first or the last
        // into 0.
        EXPECT_EQ(ICQLoadLong(session(), "SNDShare", 1), std::string(stored) == "0" ? 0 : 1)
            << stored;
    }
}

// The sound library switches "Play" while a sound runs.
TEST_F(Pages, SoundsPagePlayFollowsTheEnableMessage) {
    openNotebook();
    const TelvoWindow p = page("Sounds");
    EXPECT_FALSE(controlEnabled(p, 105));
    // The first parameter carries the new state: 1 enables the button and 0 disables it. No event
    // is selected here, so the message alone makes the difference.
    platform::sendMessage(p, 5358, 1, 0);
    EXPECT_TRUE(controlEnabled(p, 105));
    platform::sendMessage(p, 5358, 0, 0);
    EXPECT_FALSE(controlEnabled(p, 105));
    press(ICQ_OPTIONS_CANCEL);
}

TEST_F(Pages, HelpersPageUsesTheScriptKeys) {
    roundTrip(
        "Helpers", {{"Rexx:S0010", "/bin/startup.sh"}},
        [&](TelvoWindow p) {
            platform::selectControlItem(p, 101, 0);
            EXPECT_EQ(controlText(p, 103), "/bin/startup.sh");
            // Unlike on the sounds page, a plain file is enough to enable 105 here.
            EXPECT_TRUE(controlEnabled(p, 105));
        },
        [&](TelvoWindow p) { setControlText(p, 103, "/bin/other.sh"); });
    EXPECT_EQ(userKey("Rexx:S0010"), "/bin/other.sh");
}

// The radio buttons stand for stored numbers, not for their position in the group: TaskIcon goes
// from 1 to 7 and swlFlags from 3 to 1. All three keys get a start value that differs from the
// expected one, so a page that saved nothing would fail.
TEST_F(Pages, AutoOpenRadioGroupsStoreTheirValues) {
    roundTrip(
        "Auto-Open/Icons", {{"TaskIcon", "1"}, {"swlFlags", "3"}, {"AUTOOPEN", "0"}},
        [&](TelvoWindow p) {
            EXPECT_TRUE(controlChecked(p, 102));
            EXPECT_TRUE(controlChecked(p, 107));
            // With AUTOOPEN stored as 0 the control 104 is disabled.
            EXPECT_FALSE(controlEnabled(p, 104));
        },
        [&](TelvoWindow p) {
            setControlChecked(p, 103, true);
            setControlChecked(p, 106, true);
            setControlChecked(p, 108, true);
        });
    EXPECT_EQ(userKey("TaskIcon"), "7");
    EXPECT_EQ(userKey("swlFlags"), "1");
    EXPECT_EQ(ICQLoadLong(session(), "AUTOOPEN", 0), 1);
}

TEST_F(Pages, NotificationAndIdleSettingsRoundTrip) {
    roundTrip(
        "Auto-Open/Icons", {{"NotifyText", "0"}},
        [&](TelvoWindow p) {
            EXPECT_TRUE(controlChecked(p, 140)) << "notifications default on";
            EXPECT_FALSE(controlChecked(p, 141));
            EXPECT_TRUE(controlChecked(p, 142));
        },
        [&](TelvoWindow p) {
            setControlChecked(p, 140, false);
            setControlChecked(p, 141, true);
        });
    EXPECT_EQ(userKey("Notify"), "0");
    EXPECT_EQ(userKey("NotifyText"), "1");
    // Box 142 was only looked at, so this "1" is its default, written by Ok.
    EXPECT_EQ(userKey("NotifyQuiet"), "1");

    // The second round trip can open a notebook of its own because the first one ended with Ok and
    // left none behind.
    roundTrip(
        "Away", {{"ANAIdle", "0"}},
        [&](TelvoWindow p) {
            EXPECT_EQ(dynamic_cast<QSpinBox*>(widget(p, 130))->value(), 10);
            // A stored 0 is a real value: it has to show as 0 and come back as "0" below, not be
            // taken for a missing key.
            EXPECT_EQ(dynamic_cast<QSpinBox*>(widget(p, 131))->value(), 0);
        },
        [&](TelvoWindow p) { dynamic_cast<QSpinBox*>(widget(p, 130))->setValue(3); });
    EXPECT_EQ(userKey("AAwayIdle"), "3");
    EXPECT_EQ(userKey("ANAIdle"), "0");
}

TEST_F(Pages, DefaultUserFlagsHideTheAuthorizationBox) {
    // The text of the flag number belongs to a temporary string. It lives until this whole call
    // has ended, which is long enough for the key to be stored.
    roundTrip(
        "Options", {{"usrFlags", std::to_string(UF_IGNORE | UF_VISIBLE).c_str()}},
        [&](TelvoWindow p) {
            EXPECT_FALSE(widget(p, 143)->isVisibleTo(widget(p, 143)->window()));
            EXPECT_TRUE(controlChecked(p, 144));
            EXPECT_TRUE(controlChecked(p, 142));
            EXPECT_FALSE(controlChecked(p, 140));
            EXPECT_EQ(controlText(p, 145), "Enable log");
            EXPECT_FALSE(widget(p, 160)->parentWidget()->isHidden());
            EXPECT_FALSE(controlChecked(p, 160)) << "Enter sends is off until chosen";
        },
        [&](TelvoWindow p) {
            setControlChecked(p, 144, false);
            setControlChecked(p, 140, true);
            setControlChecked(p, 102, true);
            setControlChecked(p, 160, true);
        });
    // The whole value is compared, so both flags set at the start must be gone and only the new
    // one present. The cast lets the signed result be compared as a set of bits.
    EXPECT_EQ(uint32_t(ICQLoadLong(session(), "usrFlags", 0)), UF_RESUMEFILES);
    EXPECT_EQ(ICQLoadLong(session(), "EnterSends", 0), 1);
}

TEST_F(Pages, LocalePageSavesTheChosenCodepage) {
    roundTrip(
        "Locale", {{"cpg:Windows", "1251"}, {"DCPLUS", "1"}},
        [&](TelvoWindow p) {
            EXPECT_EQ(platform::controlItemText(p, 102, platform::controlSelectedItem(p, 102)),
                      "Cyrillic Windows (1251)");
            EXPECT_TRUE(controlChecked(p, 103));
            EXPECT_FALSE(controlEnabled(p, 102));
            // This switch is made during the check but stays on the page, and it is why DCPLUS
            // ends up as "0" after Ok. It also has to enable the codepage list, which the next
            // step selects from.
            setControlChecked(p, 103, false);
            EXPECT_TRUE(controlEnabled(p, 102));
        },
        [&](TelvoWindow p) { platform::selectControlItem(p, 102, 0); });
    // The first row stands for the value 0, which replaces the stored 1251.
    EXPECT_EQ(userKey("cpg:Windows"), "0");
    EXPECT_EQ(userKey("DCPLUS"), "0");
}

TEST_F(Pages, LocalePageChoosesTheLanguageOfTheNextStart) {
    auto language = [&] {
        char value[16] = {};
        ICQQueryPrfString(ICQQueryInifile(session()), "MAIN", "Language", "<unset>", value,
                          sizeof value);
        return std::string(value);
    };
    roundTrip(
        "Locale", {},
        [&](TelvoWindow p) {
            // nothing stored follows the system
            EXPECT_EQ(controlText(p, 106), "System language");
            EXPECT_FALSE(controlText(p, 107).empty());
        },
        [&](TelvoWindow p) { platform::selectControlItem(p, 106, 3); });
    EXPECT_EQ(language(), "ru");
    roundTrip(
        "Locale", {}, [&](TelvoWindow p) { EXPECT_EQ(controlText(p, 106), "Русский"); },
        [&](TelvoWindow p) { platform::selectControlItem(p, 106, 0); });
    EXPECT_EQ(language(), "system");
}

TEST_F(Pages, LocalePageShowsTheDefaultOfTheUsersLanguageAndKeepsItADefault) {
    support::LocaleScope czech("cs_CZ.UTF-8");
    roundTrip(
        "Locale", {},
        [&](TelvoWindow p) {
            EXPECT_EQ(platform::controlItemText(p, 102, platform::controlSelectedItem(p, 102)),
                      "ISO 8859-2 (Latin2/PN)");
            EXPECT_EQ(controlText(p, 104), "ISO 8859-2 (Latin2/PN): From your language (cs_CZ)");
        },
        [&](TelvoWindow) {});
    EXPECT_EQ(userKey("cpg:Windows"), "<unset>") << "saved unchanged, it stays the language's";
}

}  // namespace
}  // namespace telvo::test
