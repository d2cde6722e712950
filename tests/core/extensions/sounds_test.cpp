/*
 * Checks how a tune string is split into notes, and how a sound request on a session is routed: a
 * leading % starts a tune, and other text goes to the session's wave entry as a file name. The
 * fixture puts a recording note player in place, and a test reads the notes back through played(),
 * which first waits until the tunes are over.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "extfixture.h"
#include "telvo/sound.h"

using telvo::sound::Note;
using telvo::sound::parseTune;

TEST(Tune, Parsing) {
    struct Case {
        const char* tune;
        std::vector<Note> notes;
    } cases[] = {
        {"440,100,0,50,880,200", {{440, 100}, {0, 50}, {880, 200}}},
        {"440,100,", {{440, 100}}},
        {"440", {}},
        {"", {}},
        {"440,100,0,50", {{440, 100}}},  // a pause without a trailing comma is dropped
        {"440,100,0,50,", {{440, 100}, {0, 50}}},
        {"440Hz,100ms,", {{440, 100}}},  // leading digits only
        {"440,", {}},
        {",100,", {{0, 100}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseTune(c.tune), c.notes) << c.tune;
}

namespace {

std::vector<std::string> g_waves;
// Stored in playWaveEntry as a void*, so the compiler cannot check the signature: it has to match
// the one the caller casts back to.
int recordWave(ICQSession*, const char* file) {
    g_waves.push_back(file);
    return 0;
}

}  // namespace

class EventSoundTest : public telvo::exttest::SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // g_waves is a global and outlives a fixture, so files from an earlier test would show up
        // in the next one.
        g_waves.clear();
        telvo::sound::setNotePlayer([this](ICQSession*, const Note& note) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_played.push_back(note);
        });
    }
    void TearDown() override {
        // The player captures this, so tunes must end before it is taken out and the fixture goes
        // away; a late note would write to a dead m_played.
        telvo::sound::waitForTunes(10000);
        telvo::sound::setNotePlayer(nullptr);
        SessionTest::TearDown();
    }
    std::vector<Note> played() {
        EXPECT_TRUE(telvo::sound::waitForTunes(10000));
        std::lock_guard<std::mutex> lock(m_lock);
        return m_played;
    }
    std::mutex m_lock;
    std::vector<Note> m_played;
};

TEST_F(EventSoundTest, TunesPlayApartAndWavesGoToTheModule) {
    EXPECT_EQ(TelvoSndSound(m_session, "%440,100,0,50,880,200", 1), SOUND_PLAYED);
    EXPECT_EQ(played(), (std::vector<Note>{{440, 100}, {0, 50}, {880, 200}}));

    EXPECT_EQ(TelvoSndSound(m_session, "", 1), SOUND_EMPTY);
    EXPECT_EQ(TelvoSndSound(m_session, "/x/ring.wav", 1), SOUND_PLAYED);  // no module: skipped
    m_session->playWaveEntry.store(reinterpret_cast<void*>(&recordWave));
    EXPECT_EQ(TelvoSndSound(m_session, "/x/ring.wav", 1), SOUND_PLAYED);
    EXPECT_EQ(g_waves, (std::vector<std::string>{"/x/ring.wav"}));
    m_session->playWaveEntry.store(nullptr);
    EXPECT_EQ(ICQProcessSound(m_session, m_window.handle(), MM_MCINOTIFY, 0, 0), 0);
}

TEST_F(EventSoundTest, StatusWithoutSoundSilencesEventsNotPlayButtons) {
    if (::dlsym(RTLD_DEFAULT, "ICQQueryModeFlag") == nullptr)
        GTEST_SKIP() << "the status modes table is not in this build";
    m_session->mode.store(ICQ_OFFLINE);
    m_session->soundModes.store(0);  // no status plays sounds
    EXPECT_EQ(TelvoSndSound(m_session, "%440,100", 1), SOUND_SILENCED);
    // The empty text gives SOUND_EMPTY in the test above but SOUND_SILENCED here, so the status is
    // looked at before the text.
    EXPECT_EQ(TelvoSndSound(m_session, "", 1), SOUND_SILENCED);
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(TelvoSndSound(m_session, "%440,100", 0), SOUND_PLAYED);
    EXPECT_EQ(played(), (std::vector<Note>{{440, 100}}));
}
