#include "platform/resumewatch.h"

#include <atomic>
#include <cstdlib>

#include <QDBusConnection>
#include <QObject>
#include <unistd.h>

namespace telvo::platform {

namespace {

constexpr char kService[] = "org.freedesktop.login1";
constexpr char kPath[] = "/org/freedesktop/login1";
constexpr char kInterface[] = "org.freedesktop.login1.Manager";
constexpr char kSignal[] = "PrepareForSleep";
constexpr const char* kSystemBusSockets[] = {"/run/dbus/system_bus_socket",
                                             "/var/run/dbus/system_bus_socket"};

// Containers and build machines often have none; then no bus thread is started.
bool systemBusExists() {
    // A variable that is set but empty counts as unset, and the socket paths are tried instead.
    if (const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"); address && *address)
        return true;
    for (const char* socket : kSystemBusSockets)
        if (::access(socket, F_OK) == 0)
            return true;
    return false;
}

// Makes connection names unique, such as telvo-resumewatch-1 and then -2. Qt returns the existing
// connection for a name already in use, so two watches would otherwise share one.
std::atomic<int> g_connections{0};

class SleepListener final : public QObject {
    Q_OBJECT
  public:
    std::function<void()> resumed;
    std::function<void()> sleeping;

  public Q_SLOTS:
    void prepareForSleep(bool goingToSleep) {
        const std::function<void()>& call = goingToSleep ? sleeping : resumed;
        if (call)
            call();
    }
};

class LogindResumeWatch final : public ResumeWatch {
  public:
    ~LogindResumeWatch() override {
        delete m_listener;
        // The name is set only for a private connection. The shared system bus connection belongs
        // to the whole process and stays open.
        if (!m_name.isEmpty())
            QDBusConnection::disconnectFromBus(m_name);
    }

    bool start(std::function<void()> resumed, const std::string& address,
               std::function<void()> sleeping) {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!address.empty()) {
            m_name = QStringLiteral("telvo-resumewatch-%1").arg(++g_connections);
            bus = QDBusConnection::connectToBus(QString::fromStdString(address), m_name);
        }
        if (!bus.isConnected())
            return false;
        m_listener = new SleepListener;
        m_listener->resumed = std::move(resumed);
        m_listener->sleeping = std::move(sleeping);
        // any sender: a private test bus has no logind to own the name
        const QString service = address.empty() ? QString::fromLatin1(kService) : QString();
        return bus.connect(service, QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                           QString::fromLatin1(kSignal), m_listener, SLOT(prepareForSleep(bool)));
    }

  private:
    SleepListener* m_listener = nullptr;
    QString m_name;
};

}  // namespace

std::unique_ptr<ResumeWatch> watchResume(std::function<void()> resumed,
                                         const std::string& busAddress,
                                         std::function<void()> sleeping) {
    if (busAddress.empty() && !systemBusExists())
        return nullptr;
    auto watch = std::make_unique<LogindResumeWatch>();
    if (!watch->start(std::move(resumed), busAddress, std::move(sleeping)))
        return nullptr;
    return watch;
}

}  // namespace telvo::platform

#include "resumewatch.moc"
