// A CUPS scheduler of the test's own, set up the way CUPS tests itself: cupsd
// runs from a temporary folder with its own configuration, spool, cache, logs
// and a local socket there, and CUPS_SERVER points this process at it. Its
// queues are colour A4 printers that take PDF unfiltered, so what the program
// hands over is what arrives; a backend of the folder's own copies each job
// into a file per queue.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

class CupsScheduler {
public:
    CupsScheduler();
    ~CupsScheduler();

    // Starts cupsd and waits for it to answer; false with the reason when it
    // does not within a bounded time.
    bool Start(std::string* problem);
    // Ends cupsd (killed if it does not stop at once) and waits for it.
    void Stop();

    // A queue whose jobs land in JobFile(queue); made the default if asked.
    bool AddQueue(const std::string& queue, bool makeDefault, std::string* problem);
    std::string JobFile(const std::string& queue) const;
    // One of the CUPS commands (lpadmin, cupsdisable, cupsreject ...) on this scheduler.
    bool Run(const QString& program, const QStringList& arguments, std::string* problem);

    // The job that reached the queue's file, once the scheduler has no job left
    // to do; empty when none arrived within the wait.
    QByteArray WaitForJob(const std::string& queue, int seconds);
    // Jobs not yet done, as the scheduler lists them.
    QString PendingJobs();

private:
    std::string Path(const char* name) const;
    std::string Log() const;

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_cupsd;
};
