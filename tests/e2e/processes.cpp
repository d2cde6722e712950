#include "tests/e2e/processes.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/wait.h"

extern char** environ;

namespace telvo::e2e {

std::string binary(const char* name) {
    const char* folder = std::getenv("TELVO_TEST_BIN");
    return std::string(folder != nullptr ? folder : ".") + "/" + name;
}

pid_t spawnProcess(const std::vector<std::string>& arguments, const Redirect& redirect) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 0, redirect.input.empty() ? "/dev/null" : redirect.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(
        &actions, 1, redirect.output.empty() ? "/dev/null" : redirect.output.c_str(),
        O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!redirect.errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, redirect.errors.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitExit(pid_t pid, std::chrono::milliseconds limit) {
    if (pid <= 0)
        return -1000;
    int result = -1000;
    support::waitUntil(
        [&] {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) != pid)
                return false;
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -100 - WTERMSIG(status);
            return true;
        },
        limit, std::chrono::milliseconds(5));
    return result;
}

int runProcess(const std::vector<std::string>& arguments, const Redirect& redirect) {
    return waitExit(spawnProcess(arguments, redirect));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

DemoServer::DemoServer(const std::string& folder, const std::vector<std::string>& extra)
    : m_out(folder + "/server.port"), m_log(folder + "/server.log") {
    std::vector<std::string> arguments{binary("telvo-server"), "--demo", "--port", "0"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    m_pid = spawnProcess(arguments, {.input = {}, .output = m_out, .errors = m_log});
}

DemoServer::~DemoServer() {
    stop();
}

int DemoServer::port() {
    if (m_port != 0 || m_pid <= 0)
        return m_port;
    // "listening 127.0.0.1:PORT"
    support::waitUntil(
        [&] {
            const std::string text = readFile(m_out);
            const size_t line = text.find("listening ");
            const size_t end = text.find('\n', line);
            if (line == std::string::npos || end == std::string::npos)
                return false;
            const size_t colon = text.rfind(':', end);
            if (colon == std::string::npos || colon < line)
                return false;
            const int port = std::atoi(text.c_str() + colon + 1);
            if (port <= 0 || port > 65535)
                return false;
            m_port = port;
            return true;
        },
        kProcessWait, std::chrono::milliseconds(5));
    return m_port;
}

int DemoServer::stop() {
    if (m_pid <= 0)
        return -1000;
    ::kill(m_pid, SIGTERM);
    int status = waitExit(m_pid);
    if (status == -1000) {
        ::kill(m_pid, SIGKILL);
        waitExit(m_pid);
    }
    m_pid = -1;
    return status;
}

std::string writeDemoProfile(const std::string& folder, int port) {
    const std::string profile = folder + "/Telvo.INI";
    const std::string errors = folder + "/telvo-ini.log";
    auto ini = [&](std::vector<std::string> arguments, const std::string& input = {}) {
        arguments.insert(arguments.begin(), {binary("telvo-ini"), "--profile", profile});
        return runProcess(arguments, {.input = input, .output = {}, .errors = errors});
    };
    const std::vector<std::vector<std::string>> settings = {
        {"MAIN", "UIN", "1001"},
        {"MAIN", "Create", "0"},
        // what the loader writes for -p folder/
        {"MAIN", "DataPath", folder + "/"},
        {"MAIN", "ProgramPath", folder + "/"},
        {"1001", "SERVER", "127.0.0.1"},
        {"1001", "SRVPort", std::to_string(port)},
        {"1001", "Configure", "2"},
        {"1001", "MODE", "0"},
        {"1001", "NICK", "Alice"},
    };
    for (const auto& setting : settings) {
        std::vector<std::string> arguments{"set"};
        arguments.insert(arguments.end(), setting.begin(), setting.end());
        if (ini(arguments) != 0)
            return "telvo-ini set " + setting[0] + " " + setting[1] +
                   " failed: " + readFile(errors);
    }
    const std::string secret = folder + "/password.txt";
    std::ofstream(secret) << "demo1\n";
    int stored = ini({"password", "1001"}, secret);
    std::remove(secret.c_str());
    if (stored != 0)
        return "telvo-ini password failed: " + readFile(errors);

    std::ofstream contacts(folder + "/1001.DAT", std::ios::binary);
    contacts << ";This is an automatically generated file.\n"
                ";It will be read and overwritten.\n"
                ";Do Not Edit!\n"
                "1000,\"Echo\",\"echo@example.org\",\"\",\"0\",\"Echo\",\"Service\",\"\"\n"
                "1002,\"Bob\",\"bob@example.org\",\"\",\"0\",\"Bob\",\"Demo\",\"\"\n";
    if (!contacts.flush())
        return "can't write 1001.DAT";
    return {};
}

std::string setProfileValue(const std::string& folder, const std::string& application,
                            const std::string& key, const std::string& value) {
    const std::string errors = folder + "/telvo-ini.log";
    int status = runProcess(
        {binary("telvo-ini"), "--profile", folder + "/Telvo.INI", "set", application, key, value},
        {.input = {}, .output = {}, .errors = errors});
    return status == 0 ? std::string() : "telvo-ini set failed: " + readFile(errors);
}

}  // namespace telvo::e2e
