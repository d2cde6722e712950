/*
 * Plays wave files through the dynamically loaded sound module and checks the notifications it
 * sends on the way. The fixture stores the module's entry points in the session and selects a
 * silent device. TelvoSndSound() starts a sound; the main window's handler then records each
 * multimedia message as a Note and hands it to ICQProcessSound(), which carries the sound on to
 * its next step. Nothing advances unless the window is pumped, so tests call untilClosed() and
 * then take() the notes before starting another sound.
 */
#include "telvo/sound.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/extensions/extfixture.h"

namespace fs = std::filesystem;

namespace {

// A 16-bit mono wave of the given frames; declared > frames makes it truncated.
void writeWave(const fs::path& path, uint32_t frames, uint32_t declared) {
    const uint32_t rate = 8000;
    std::string bytes;
    auto u32 = [&](uint32_t v) {
        // Wave files are little-endian, so the bytes are shifted out lowest first, whatever the
        // host's order.
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
    };
    bytes += "RIFF";
    // The RIFF size counts everything after its own 8 bytes: 36 bytes of headers plus 2 bytes per
    // frame, so 4000 declared frames give 8036.
    u32(36 + declared * 2);
    bytes += "WAVEfmt ";
    u32(16);
    // Format 1 is plain PCM, and the 1 after it is the channel count.
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    bytes += "data";
    u32(declared * 2);
    // A sawtooth of 40 frames, 200 Hz at this rate; its peak of 39 * 800 = 31200 stays within a
    // signed 16-bit sample.
    for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i % 40) * 800));
    std::ofstream(path, std::ios::binary) << bytes;
}

// One multimedia message as it arrived: code and user are the low and high 16 bits of its first
// parameter, so 0x00080001 is code 1 for user 8.
struct Note {
    uint32_t message;
    int code;
    int user;
    TelvoParam second;
};

}  // namespace

class SoundModuleTest : public telvo::exttest::SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        const char* bin = std::getenv("TELVO_TEST_BIN");
        ASSERT_NE(bin, nullptr);
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test;
        // RTLD_LOCAL keeps the module's names out of the global scope, so its entries are fetched
        // with dlsym.
        m_module = ::dlopen((std::string(bin) + "/libtelvosnd.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_module, nullptr) << ::dlerror();
        m_session->soundModule = m_module;
        m_session->playWaveEntry.store(::dlsym(m_module, "TelvoSndWav"));
        m_session->soundMessageEntry.store(::dlsym(m_module, "ICQMMMsg"));
        ASSERT_NE(m_session->playWaveEntry.load(), nullptr);
        ASSERT_NE(m_session->soundMessageEntry.load(), nullptr);
        // ALSA's null device accepts samples and discards them, so no sound hardware is needed.
        setKey("snd:Device", "null");
        // the main window hands the multimedia messages back, as the interface does
        m_window.onReceive([this](const telvo::exttest::Received& r) {
            if (r.message != MM_MCINOTIFY && r.message != MM_MCIPASSDEVICE)
                return;
            m_notes.push_back({r.message, static_cast<int>(r.first & 0xFFFF),
                               static_cast<int>(r.first >> 16), r.second});
            // The note above keeps the value that arrived; only the one passed on is changed,
            // which makes the module believe that it lost the device.
            TelvoParam second = r.second;
            if (r.message == MM_MCIPASSDEVICE && m_loseDevice)
                second = MCI_LOSING_USE;
            ICQProcessSound(m_session, m_window.handle(), r.message, r.first, second);
        });
    }
    void TearDown() override {
        // Cleared before the base class tears the session down, so that nothing there can still
        // call into the module.
        m_session->playWaveEntry.store(nullptr);
        m_session->soundMessageEntry.store(nullptr);
        SessionTest::TearDown();
        // the module stays loaded: its play state is process-wide, like the original's
    }

    // Drives the main window until the device was closed (or the time-out).
    bool untilClosed() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            m_window.pump();
            // All recorded notes are searched, so a close left over from an earlier sound would
            // end the wait at once; take() has to come first.
            for (const Note& n : m_notes)
                if (n.message == MM_MCINOTIFY && n.user == 8)
                    return true;
        }
        return false;
    }
    std::vector<Note> take() {
        std::vector<Note> out;
        out.swap(m_notes);
        return out;
    }

    void* m_module = nullptr;
    std::vector<Note> m_notes;
    bool m_loseDevice = false;
};

TEST_F(SoundModuleTest, PlaysToCompletionAndRefusesASecondSound) {
    fs::path wave = m_folder / "tone.wav";
    writeWave(wave, 4000, 4000);
    ASSERT_EQ(TelvoSndSound(m_session, wave.c_str(), 0), SOUND_PLAYED);
    // The result is the same as for a sound that plays; only the count of four notes below shows
    // that a single one ran.
    EXPECT_EQ(TelvoSndSound(m_session, wave.c_str(), 0), SOUND_PLAYED);  // dropped: busy
    ASSERT_TRUE(untilClosed());
    std::vector<Note> notes = take();
    ASSERT_EQ(notes.size(), 4u);
    // The expected order is opened (user 1), device gained, played to the end (user 2), closed
    // (user 8).
    EXPECT_EQ(notes[0].message, static_cast<uint32_t>(MM_MCINOTIFY));
    EXPECT_EQ(notes[0].user, 1);
    EXPECT_EQ(notes[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(notes[1].message, static_cast<uint32_t>(MM_MCIPASSDEVICE));
    EXPECT_EQ(notes[1].second, MCI_GAINING_USE);
    EXPECT_EQ(notes[2].user, 2);
    EXPECT_EQ(notes[2].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(notes[3].user, 8);

    // after the close notification the next sound plays
    ASSERT_EQ(TelvoSndSound(m_session, wave.c_str(), 0), SOUND_PLAYED);
    ASSERT_TRUE(untilClosed());
    EXPECT_EQ(take().size(), 4u);
}

TEST_F(SoundModuleTest, BadFilesAreLoggedAndTheNextStillPlays) {
    fs::path good = m_folder / "good.wav";
    writeWave(good, 800, 800);
    fs::path text = m_folder / "text.wav";
    std::ofstream(text) << "this is not a wave file at all, just words";
    fs::path truncated = m_folder / "cut.wav";
    writeWave(truncated, 100, 20000);

    for (const fs::path& bad : {m_folder / "missing.wav", text}) {
        TelvoSndSound(m_session, bad.c_str(), 0);
        // Pumped first, so that a notification already posted would show up in the notes.
        m_window.pump();
        EXPECT_TRUE(m_notes.empty());  // refused at once
        EXPECT_NE(systemLog().find(bad.string()), std::string::npos) << systemLog();
        // A good sound after each bad one proves that the failure did not leave the module busy.
        ASSERT_EQ(TelvoSndSound(m_session, good.c_str(), 0), SOUND_PLAYED);
        ASSERT_TRUE(untilClosed()) << bad;
        take();
    }

    // This file declares 20000 frames, 40000 bytes, but holds only 100 frames, 200 bytes.
    TelvoSndSound(m_session, truncated.c_str(), 0);
    ASSERT_TRUE(untilClosed());
    take();  // what there is of it plays
    EXPECT_NE(systemLog().find("cut.wav is truncated"), std::string::npos) << systemLog();
    ASSERT_EQ(TelvoSndSound(m_session, good.c_str(), 0), SOUND_PLAYED);
    ASSERT_TRUE(untilClosed());
}

TEST_F(SoundModuleTest, LosingTheDeviceClosesIt) {
    fs::path wave = m_folder / "tone.wav";
    writeWave(wave, 800, 800);
    m_loseDevice = true;
    TelvoSndSound(m_session, wave.c_str(), 0);
    ASSERT_TRUE(untilClosed());
    std::vector<Note> notes = take();
    ASSERT_EQ(notes.size(), 3u);  // open, device lost, closed: never played
    EXPECT_EQ(notes[2].user, 8);
    m_loseDevice = false;
    TelvoSndSound(m_session, wave.c_str(), 0);
    ASSERT_TRUE(untilClosed());
    EXPECT_EQ(take().size(), 4u);
}

TEST_F(SoundModuleTest, NothingWithoutMainWindowOrName) {
    fs::path wave = m_folder / "tone.wav";
    writeWave(wave, 800, 800);
    // With no window there is nobody to notify, so no sound may start. The handle is put back
    // before pumping, so that a stray message would be seen.
    m_session->mainWindow.store(0);
    TelvoSndSound(m_session, wave.c_str(), 0);
    m_session->mainWindow.store(m_window.handle());
    EXPECT_EQ(TelvoSndSound(m_session, "", 0), SOUND_EMPTY);
    m_window.pump();
    EXPECT_TRUE(m_notes.empty());
    // still idle
    TelvoSndSound(m_session, wave.c_str(), 0);
    ASSERT_TRUE(untilClosed());
}

// ALSA's own complaint about the device joins the one system-log line; the
// terminal (standard error) gets nothing.
TEST_F(SoundModuleTest, DeviceThatCannotOpenIsLoggedAndClosed) {
    fs::path wave = m_folder / "tone.wav";
    writeWave(wave, 800, 800);
    setKey("snd:Device", "telvo_no_such_device");
    // Text buffered earlier must go to the real standard error, not into the capture file.
    fflush(stderr);
    // The descriptor itself is redirected, which also catches what a C library writes.
    const int saved = ::dup(2);
    const fs::path errors = m_folder / "stderr.txt";
    const int capture = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(capture, 0);
    ::dup2(capture, 2);
    TelvoSndSound(m_session, wave.c_str(), 0);
    // Kept in a variable and asserted later: a failing ASSERT here would leave the test with
    // standard error still redirected.
    const bool closed = untilClosed();
    // Flushed before the descriptor is restored; otherwise buffered output would miss the file and
    // the size check would pass wrongly.
    fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(capture);
    ASSERT_TRUE(closed);
    EXPECT_EQ(fs::file_size(errors), 0u) << "ALSA wrote to the terminal";
    std::vector<Note> notes = take();
    ASSERT_EQ(notes.size(), 2u);  // the failed open, then the close
    EXPECT_NE(notes[0].code, MCI_NOTIFY_SUCCESSFUL);
    const std::string log = systemLog();
    EXPECT_NE(log.find("Sound device telvo_no_such_device"), std::string::npos) << log;
    EXPECT_NE(log.find("Unknown PCM telvo_no_such_device"), std::string::npos) << log;
    // One newline means that the module's message and ALSA's reason share a single line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    setKey("snd:Device", "null");
    TelvoSndSound(m_session, wave.c_str(), 0);
    ASSERT_TRUE(untilClosed());
    EXPECT_EQ(take().size(), 4u);
}

TEST_F(SoundModuleTest, ShippedEventWavesPlay) {
    const char* source = std::getenv("TELVO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    int played = 0;
    for (const auto& item : fs::directory_iterator(fs::path(source) / "data" / "sounds")) {
        if (item.path().extension() != ".wav")
            continue;
        TelvoSndSound(m_session, item.path().c_str(), 0);
        ASSERT_TRUE(untilClosed()) << item.path();
        EXPECT_EQ(take().size(), 4u) << item.path();
        ++played;
    }
    // Without a minimum, an empty sounds folder would pass the test.
    EXPECT_GE(played, 3);
    EXPECT_EQ(systemLog(), "");
}

TEST_F(SoundModuleTest, TonesForTheSpeakerTunes) {
    // The session has no field set for this entry in the fixture, so it is looked up directly.
    auto tone = reinterpret_cast<TelvoSndToneEntry>(::dlsym(m_module, "TelvoSndTone"));
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone(m_session, 440, 30), 0);
    // A frequency of zero is refused even though the device works; the next case fails on the
    // device instead.
    EXPECT_EQ(tone(m_session, 0, 30), -1);
    setKey("snd:Device", "telvo_no_such_device");
    EXPECT_EQ(tone(m_session, 440, 30), -1);
    setKey("snd:Device", "null");
    // while the module is loaded the platform's beep plays through it
    auto start = std::chrono::steady_clock::now();
    ICQBeep(m_session, 880, 20);
    // Only the time is checked: a 20 ms beep must not hold up the caller for seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
