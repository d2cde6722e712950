// The program as users get it: installed into a staging root (make install
// with DESTDIR) and unpacked from the Debian packages, then run from there
// without any environment pointing at the build.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "support/tempfolder.h"
#include "support/wait.h"
#include "telvo/version.h"
#include "tests/e2e/processes.h"

namespace telvo::e2e {
namespace {

namespace fs = std::filesystem;

// The names are used for the files under bin/ and also as the first word of each --version answer.
constexpr const char* kPrograms[] = {"telvo", "telvo-ctl", "telvo-ini", "telvo-history",
                                     "telvo-server"};

// One temporary folder for the suite: installing and packaging run once.
struct Roots {
    // Declared first, so the folder exists before prepare derives the other paths from it.
    support::TempFolder folder{"telvo-install"};
    std::string staged;    // DESTDIR root of make install, prefix /usr/local
    std::string unpacked;  // both packages unpacked, prefix /usr
    std::string packages;  // the .deb files
    std::string failure;
};

void prepare(Roots* r) {
    r->staged = r->folder.file("stage");
    r->unpacked = r->folder.file("deb");
    r->packages = r->folder.file("packages");
    const std::string log = r->folder.file("install.log");
    ::setenv("DESTDIR", r->staged.c_str(), 1);
    int installed =
        runProcess({TELVO_CMAKE, "--install", TELVO_BUILD_DIR, "--prefix", "/usr/local"},
                   {.input = {}, .output = log, .errors = log});
    ::unsetenv("DESTDIR");
    if (installed != 0) {
        r->failure = "cmake --install: " + readFile(log);
        return;
    }
    int packed = runProcess({TELVO_CPACK, "-G", "DEB", "-B", r->packages, "--config",
                             std::string(TELVO_BUILD_DIR) + "/CPackConfig.cmake"},
                            {.input = {}, .output = log, .errors = log});
    if (packed != 0) {
        r->failure = "cpack: " + readFile(log);
        return;
    }
    for (const char* name : {"telvo", "telvo-server", "telvo-dev"}) {
        std::string deb = r->packages + "/" + name + "_" TELVO_VERSION "_amd64.deb";
        if (!fs::exists(deb)) {
            for (const auto& entry : fs::directory_iterator(r->packages))
                if (entry.path().filename().string().rfind(std::string(name) + "_", 0) == 0)
                    deb = entry.path().string();
        }
        if (runProcess({"/usr/bin/dpkg-deb", "-x", deb, r->unpacked}) != 0) {
            r->failure = "dpkg-deb -x " + deb;
            return;
        }
    }
}

// Made on first use; the folder goes when the test program ends.
Roots& roots() {
    static Roots made;
    // The comma expression runs prepare as part of initialising a static, so it happens once
    // however often roots() is called. It has to come after made, which it fills.
    static bool prepared = (prepare(&made), true);
    (void)prepared;
    return made;
}

// Standard output and exit status of a command.
std::pair<int, std::string> run(const std::vector<std::string>& arguments, const std::string& out) {
    // Errors go to a file of their own, so the returned text is standard output only and can be
    // compared exactly.
    int status = runProcess(arguments, {.input = {}, .output = out, .errors = out + ".err"});
    return {status, readFile(out)};
}

// The root is a pointer to member because the table below is built before any test runs, when the
// paths are not yet known; it is resolved in SetUp.
struct Layout {
    const char* name;
    std::string Roots::*root;
    const char* prefix;
};

const Layout kLayouts[] = {
    {"Staged", &Roots::staged, "/usr/local"},
    {"Packaged", &Roots::unpacked, "/usr"},
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.name;
}

// Runs each test once per layout. The fixture is built anew for every test, so m_folder is fresh
// each time, while the installed trees are shared.
class Installed : public ::testing::TestWithParam<Layout> {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, and comparing with "" prints
        // the reason.
        ASSERT_EQ(roots().failure, "");
        // For the staged layout this gives the stage folder followed by "/usr/local".
        m_prefix = roots().*GetParam().root + GetParam().prefix;
    }
    std::string bin(const char* name) const { return m_prefix + "/bin/" + name; }

    std::string m_prefix;
    support::TempFolder m_folder{"telvo-installed"};
};

TEST_P(Installed, EveryProgramAnswersVersionAndHelp) {
    for (const char* program : kPrograms) {
        auto version = run({bin(program), "--version"}, m_folder.file("out"));
        EXPECT_EQ(version.first, 0) << program;
        EXPECT_EQ(version.second, std::string(program) + " " TELVO_VERSION "\n");
        auto help = run({bin(program), "--help"}, m_folder.file("out"));
        EXPECT_EQ(help.first, 0) << program;
        // Leaves out the first letter so that both "Usage" and "usage" match.
        EXPECT_NE(help.second.find("sage"), std::string::npos) << program << ": " << help.second;
        EXPECT_NE(help.second.find("Exit status"), std::string::npos) << program;
    }
}

TEST_P(Installed, FilesSitWhereTheProgramLooksAndEveryLibraryResolves) {
    for (const char* file :
         {"share/telvo/countries.ini", "share/telvo/sounds/message.wav",
          TELVO_INSTALL_LIBDIR "/libtelvodll.so", TELVO_INSTALL_LIBDIR "/libtelvosnd.so",
          TELVO_INSTALL_LIBDIR "/libdcplus.so", TELVO_INSTALL_LIBDIR "/plugins/counter.so",
          TELVO_INSTALL_LIBDIR "/plugins/counter.svg", "include/telvo/plugin.h",
          "include/telvo/types.h", "share/doc/telvo/copyright", "share/doc/telvo/changelog.gz",
          "share/doc/telvo-server/copyright", "share/doc/telvo-dev/copyright",
          "share/applications/org.telvo.Telvo.desktop",
          "share/metainfo/org.telvo.Telvo.metainfo.xml",
          "share/bash-completion/completions/telvo-ctl", "share/man/man1/telvo-ctl.1.gz",
          "share/man/man1/telvo-server.1.gz", "lib/systemd/system/telvo-server.service"})
        EXPECT_TRUE(fs::exists(m_prefix + "/" + file)) << file;

    // whatever icons the tree has are installed under the hicolor theme
    const fs::path icons = fs::path(TELVO_SOURCE_DIR) / "data/icons";
    std::error_code none;
    if (fs::exists(icons / "telvo.svg")) {
        EXPECT_TRUE(fs::exists(m_prefix + "/share/icons/hicolor/scalable/apps/telvo.svg"));
    }
    for (const auto& entry : fs::recursive_directory_iterator(icons / "hicolor", none)) {
        if (!entry.is_regular_file())
            continue;
        std::string relative = fs::relative(entry.path(), icons / "hicolor").string();
        EXPECT_TRUE(fs::exists(m_prefix + "/share/icons/hicolor/" + relative)) << relative;
    }

    // nothing resolves from the build folder: ldd names every library found
    std::vector<std::string> objects;
    for (const auto& entry : fs::recursive_directory_iterator(m_prefix)) {
        const std::string path = entry.path().string();
        if (entry.is_regular_file() &&
            (path.find("/bin/") != std::string::npos || entry.path().extension() == ".so"))
            objects.push_back(path);
    }
    EXPECT_GE(objects.size(), 16u);
    for (const std::string& object : objects) {
        auto ldd = run({"/usr/bin/ldd", object}, m_folder.file("ldd"));
        EXPECT_EQ(ldd.first, 0) << object;
        EXPECT_EQ(ldd.second.find("not found"), std::string::npos) << object << ":\n" << ldd.second;
        EXPECT_EQ(ldd.second.find(TELVO_BUILD_DIR), std::string::npos) << object;
    }
}

// The installed client logs on to the installed server, with no -p and no
// environment but the data folder: ProgramPath is the share folder, and the
// menu entries of an earlier run from a build folder are gone.
TEST_P(Installed, ClientLogsOnAgainstTheServerAndSendsAMessage) {
    // The environment is set before the server and the client start, because a child gets it as it
    // is at that moment.
    m_folder.usePrivateSessionFolders();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TELVO_TEST_BIN", (m_prefix + "/bin").c_str(), 1);
    const std::string data = m_folder.file("data/telvo");
    fs::create_directories(data);
    // Planted as a left-over of an earlier run; the client has to remove it during start-up, which
    // is checked near the end.
    const std::string stale = m_folder.file("data/applications/telvo-start.desktop");
    fs::create_directories(fs::path(stale).parent_path());
    std::ofstream(stale) << "[Desktop Entry]\nType=Application\nName=Telvo\nExec=telvo\n";

    // The server comes first, because the port it got is written into the client's profile.
    DemoServer server(m_folder.path());
    ASSERT_NE(server.port(), 0) << server.log();
    ASSERT_EQ(writeDemoProfile(data, server.port()), "");
    // Turns on the log file in which the loading of the sound module is looked up later.
    ASSERT_EQ(setProfileValue(data, "1001", "USELOG", "1"), "");
    const std::string systemLog = m_folder.file("system.log");
    ASSERT_EQ(setProfileValue(data, "1001", "LogFile", systemLog), "");
    const std::string errors = m_folder.file("client.err");
    // Started without waiting, since the client has to keep running while telvo-ctl talks to it.
    pid_t client = spawnProcess(
        {bin("telvo")}, {.input = {}, .output = m_folder.file("client.out"), .errors = errors});
    ASSERT_GT(client, 0);
    // Puts the program and the UIN of the session in front, so {"query-status", "1000"} runs as
    // "telvo-ctl 1001 query-status 1000".
    auto ctl = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {bin("telvo-ctl"), "1001"});
        return run(arguments, m_folder.file("ctl.out"));
    };
    // Asked again every 50 ms until the answer is 0; any other output, such as an error while the
    // client is still starting, just means another try.
    bool echoOnline = support::waitUntil(
        [&] {
            return ctl({"query-status", "1000"}).second == "0\n";
        },
        kProcessWait, std::chrono::milliseconds(50));
    EXPECT_TRUE(echoOnline) << readFile(errors) << "\nserver:\n" << server.log();
    // Without the contact a message would only wait in vain; the checks after this block still
    // run.
    if (echoOnline) {
        EXPECT_EQ(ctl({"send", "1000", "Hello from the installed copy"}).first, 0);
        std::string logs;
        EXPECT_TRUE(support::waitUntil(
            [&] {
                // Cleared on each try, as the files are read again from the start; after a
                // time-out it holds the last state for the message.
                logs.clear();
                // The Logs folder may not exist yet on the first tries, which then counts as no
                // logs and does not throw.
                std::error_code error;
                for (const auto& entry : fs::directory_iterator(data + "/Logs", error))
                    logs += readFile(entry.path().string());
                return logs.find("*** Received") != std::string::npos &&
                       logs.find("Hello from the installed copy") != std::string::npos;
            },
            kProcessWait, std::chrono::milliseconds(20)))
            << logs;
    }
    auto programPath =
        run({bin("telvo-ini"), "--profile", data + "/Telvo.INI", "get", "MAIN", "ProgramPath"},
            m_folder.file("ini.out"));
    EXPECT_EQ(programPath.second, m_prefix + "/share/telvo/\n");
    // The entry planted before the start.
    EXPECT_FALSE(fs::exists(stale));
    // the plug-ins load from the private library folder's plugins/, found from the modules' folder
    EXPECT_NE(readFile("/proc/" + std::to_string(client) + "/maps").find("/plugins/counter.so"),
              std::string::npos);
    // the sound module is loaded by name from the private library folder
    EXPECT_NE(readFile(systemLog).find("TELVOSND.DLL loaded"), std::string::npos)
        << readFile(systemLog);

    // the only session of the user: telvo-ctl finds it without the UIN
    EXPECT_EQ(run({bin("telvo-ctl"), "close"}, m_folder.file("close.out")).first, 0);
    int status = waitExit(client);
    // On -1000 the client is killed and waited for again, so that no process stays behind. The
    // status keeps its value, and the check below still fails.
    if (status == -1000) {
        ::kill(client, SIGKILL);
        waitExit(client);
    }
    EXPECT_EQ(status, 0) << readFile(errors);
    // Stopped only after the client has ended, so the client never loses its server in
    // mid-session.
    EXPECT_EQ(server.stop(), 0) << server.log();
}

// Names the instances Staged and Packaged instead of 0 and 1; GoogleTest needs these names to be
// unique.
INSTANTIATE_TEST_SUITE_P(Layouts, Installed, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// What the packages declare: dependencies from the libraries, the service's
// user and data folder made by its scripts, and the unit left disabled.
TEST(Packages, DeclareDependenciesAndSetUpTheServiceDisabled) {
    ASSERT_EQ(roots().failure, "");
    support::TempFolder folder{"telvo-deb"};
    auto field = [&](const char* package, const char* name) {
        std::string deb = roots().packages + "/" + package + "_" TELVO_VERSION "_amd64.deb";
        return run({"/usr/bin/dpkg-deb", "-f", deb, name}, folder.file("field")).second;
    };
    EXPECT_NE(field("telvo", "Depends").find("libqt6widgets6"), std::string::npos);
    EXPECT_NE(field("telvo", "Depends").find("libsqlite3"), std::string::npos);
    EXPECT_EQ(field("telvo", "Version"), TELVO_VERSION "\n");
    EXPECT_NE(field("telvo-server", "Depends").find("libc6"), std::string::npos);

    std::string deb = roots().packages + "/telvo-server_" TELVO_VERSION "_amd64.deb";
    ASSERT_EQ(runProcess({"/usr/bin/dpkg-deb", "-e", deb, folder.file("control")}), 0);
    const std::string postinst = readFile(folder.file("control/postinst"));
    EXPECT_NE(postinst.find("useradd --system"), std::string::npos);
    EXPECT_NE(postinst.find("/var/lib/telvo-server"), std::string::npos);
    EXPECT_EQ(postinst.find("enable"), std::string::npos);
    EXPECT_NE(postinst.find("chmod 0600"), std::string::npos);  // older databases made private
    const std::string postrm = readFile(folder.file("control/postrm"));
    EXPECT_EQ(postrm.find("rm "), std::string::npos);
    EXPECT_EQ(postrm.find("userdel"), std::string::npos);
    const std::string unit =
        readFile(roots().unpacked + "/usr/lib/systemd/system/telvo-server.service");
    EXPECT_NE(unit.find("User=telvo-server"), std::string::npos);
    EXPECT_NE(unit.find("StateDirectory=telvo-server"), std::string::npos);
    EXPECT_NE(unit.find("LogsDirectory=telvo-server"), std::string::npos);
    EXPECT_NE(unit.find("UMask=0077"), std::string::npos);
    // the summaries differ, and the private libraries need no ldconfig
    EXPECT_NE(field("telvo", "Description"), field("telvo-server", "Description"));
    EXPECT_NE(field("telvo", "Homepage"), "");
}

}  // namespace
}  // namespace telvo::e2e
