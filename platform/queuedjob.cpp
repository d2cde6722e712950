/*
 * Moves a callable to the application's thread by wrapping it in a custom Qt event.
 * postToInterface() posts the event to a single JobRunner living on that thread, whose event()
 * runs the job.
 */
#include "platform/queuedjob.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "platform/threadhandoff.h"

namespace telvo::platform {

namespace {

class JobEvent final : public QEvent {
  public:
    explicit JobEvent(std::function<void()> job) : QEvent(type()), m_job(std::move(job)) {}
    static QEvent::Type type() {
        // Registered once, since each registration would return a different number.
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }
    void run() { m_job(); }

  private:
    std::function<void()> m_job;
};

// Lives on the interface thread and runs the jobs posted to it.
class JobRunner final : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() != JobEvent::type())
            return QObject::event(event);
        takeOver(event);
        static_cast<JobEvent*>(event)->run();
        return true;
    }
};

JobRunner* runner() {
    static JobRunner* made = [] {
        auto* created = new JobRunner;
        // instance() is dereferenced unchecked; postToInterface() has already returned if it is
        // null.
        created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    return made;
}

}  // namespace

void postToInterface(std::function<void()> job) {
    // An empty std::function would throw when called, so it is dropped before posting.
    if (QCoreApplication::instance() == nullptr || !job)
        return;
    auto* event = new JobEvent(std::move(job));
    // Comes before postEvent(), after which the event belongs to Qt and may be gone.
    handOff(event);
    QCoreApplication::postEvent(runner(), event);
}

}  // namespace telvo::platform
