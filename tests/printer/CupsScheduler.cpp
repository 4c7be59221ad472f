/*
 * Runs a private cupsd in a temporary folder, with queues whose backend writes each job to a file.
 * Start writes the configuration, launches the process and points CUPS_SERVER at its socket, so it
 * has to succeed before AddQueue, Run or WaitForJob can reach this scheduler. A queue's device
 * address carries the path JobFile gives; the backend moves the finished job there and WaitForJob
 * reads it from the same place. Stop ends the process but leaves the folder and the variable
 * alone, so a later Start works on the same folder.
 */
#include "tests/printer/CupsScheduler.h"

#include <cups/cups.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int kStartSeconds = 30;
constexpr int kCommandMs = 30000;

// Copies each job (the file given, or standard input) into the file its
// device address names, whole or not at all.
constexpr const char* kBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct tessera-file "Unknown" "Job into a file"'; exit 0; fi
out="${DEVICE_URI#tessera-file:}"
if [ $# -ge 6 ]; then cat "$6" > "$out.part" || exit 1; else cat > "$out.part" || exit 1; fi
mv "$out.part" "$out"
)";

// The mode is set with chmod, so the umask has no say in it: the backend script needs its 0755 to
// be run.
bool WriteFile(const std::string& path, const std::string& text, mode_t mode)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            return false;
    }
    return chmod(path.c_str(), mode) == 0;
}

// A colour printer of A4 paper that takes PDF as it is: the document reaches
// the backend exactly as the program handed it over.
constexpr const char* kPrinterDescription = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TESSERA.PPD"
*Manufacturer: "Tessera"
*Product: "(Tessera)"
*ModelName: "Tessera job file"
*ShortNickName: "Tessera job file"
*NickName: "Tessera job file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";

}  // namespace

CupsScheduler::CupsScheduler() = default;

CupsScheduler::~CupsScheduler()
{
    // Ends the process before the members go, its folder among them.
    Stop();
}

std::string CupsScheduler::Path(const char* name) const
{
    return m_dir.path().toStdString() + "/" + name;
}

// For failure messages: at most the last 4000 bytes, so the text may begin in the middle of a
// line.
std::string CupsScheduler::Log() const
{
    QFile log(QString::fromStdString(Path("log/error_log")));
    if (!log.open(QIODevice::ReadOnly))
        return "(no log)";
    QByteArray text = log.readAll();
    if (text.size() > 4000)
        text = text.right(4000);
    return text.toStdString();
}

// On failure `problem` is filled and m_cupsd is empty again, so a following Stop does nothing.
bool CupsScheduler::Start(std::string* problem)
{
    if (!m_dir.isValid()) {
        *problem = "no temporary folder for the scheduler";
        return false;
    }
    const std::string root = m_dir.path().toStdString();
    // The scheduler's backends may run as another user: the folders they write are open to them.
    chmod(root.c_str(), 0755);
    for (const char* sub : { "spool", "spool/tmp", "cache", "state", "log", "out", "ppd" }) {
        QDir().mkpath(QString::fromStdString(Path(sub)));
        // mkpath is subject to the umask, so the mode is given separately.
        chmod(Path(sub).c_str(), 0777);
    }
    // Its own programs folder: the system's helpers, and a backend of ours.
    QDir().mkpath(QString::fromStdString(Path("bin/backend")));
    chmod(Path("bin").c_str(), 0755);
    chmod(Path("bin/backend").c_str(), 0755);
    // The backend folder is not linked, which leaves ours as the only one. On a second Start the
    // links exist already; link then fails and the first ones stay.
    for (const char* sub : { "cgi-bin", "daemon", "driver", "filter", "monitor", "notifier" })
        QFile::link(QStringLiteral("/usr/lib/cups/") + sub, QString::fromStdString(Path("bin/") + sub));
    // A Unix socket address holds only about 100 characters, so the temporary folder cannot lie
    // very deep.
    const std::string socket = Path("cups.sock");
    // The socket is the only address listened on, so a system scheduler can run alongside. With no
    // authentication, lpadmin works without asking for a password.
    const std::string conf = "Listen " + socket + "\nLogLevel info\nWebInterface No\nBrowsing No\n"
                             "DefaultAuthType None\nMaxJobs 0\n"
                             "<Location />\nOrder Allow,Deny\nAllow all\n</Location>\n"
                             "<Policy default>\n<Limit All>\nOrder Allow,Deny\nAllow all\n</Limit>\n</Policy>\n";
    // As root the scheduler runs its backends as lp; otherwise as whoever runs the test.
    const std::string users = geteuid() == 0 ? "User lp\nGroup lp\nSystemGroup root\n" : "";
    const std::string files = users + "ServerRoot " + root + "\nRequestRoot " +
                              Path("spool") + "\nTempDir " + Path("spool/tmp") + "\nCacheDir " + Path("cache") +
                              "\nStateDir " + Path("state") + "\nServerBin " + Path("bin") +
                              "\nDataDir /usr/share/cups\nErrorLog " + Path("log/error_log") + "\nAccessLog " +
                              Path("log/access_log") + "\nPageLog " + Path("log/page_log") + "\n";
    if (!WriteFile(Path("cupsd.conf"), conf, 0644) || !WriteFile(Path("cups-files.conf"), files, 0644) ||
        !WriteFile(Path("bin/backend/tessera-file"), kBackend, 0755) ||
        !WriteFile(Path("printer.ppd"), kPrinterDescription, 0644)) {
        *problem = "cannot write the scheduler's files in " + root;
        return false;
    }

    m_cupsd = std::make_unique<QProcess>();
    m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground: the QProcess is then the scheduler itself, and state() and
    // terminate() act on it.
    m_cupsd->start(QStringLiteral("/usr/sbin/cupsd"),
                   { "-f", "-c", QString::fromStdString(Path("cupsd.conf")), "-s",
                     QString::fromStdString(Path("cups-files.conf")) });
    if (!m_cupsd->waitForStarted(10000)) {
        *problem = "cupsd does not start: " + m_cupsd->errorString().toStdString();
        m_cupsd.reset();
        return false;
    }
    // Set before the first Run, because the commands inherit the environment of this process.
    setenv("CUPS_SERVER", socket.c_str(), 1);
    cupsSetServer(nullptr);  // this process's CUPS calls read the variable again
    const QDeadlineTimer deadline(kStartSeconds * 1000);
    while (!deadline.hasExpired()) {
        // Looked at first, so a scheduler that quits early is reported at once with its output,
        // not after the full wait.
        if (m_cupsd->state() == QProcess::NotRunning) {
            *problem = "cupsd ended: " + m_cupsd->readAll().toStdString() + "\n" + Log();
            m_cupsd.reset();
            return false;
        }
        std::string ignored;
        // The socket file may appear before the scheduler answers, or be left from an earlier run,
        // so lpstat is asked too. A failed try is expected here and its message is dropped.
        if (QFileInfo::exists(QString::fromStdString(socket)) && Run("lpstat", { "-r" }, &ignored))
            return true;
        QThread::msleep(50);
    }
    *problem = "cupsd does not answer on " + socket + " within " + std::to_string(kStartSeconds) + " s\n" + Log();
    Stop();
    return false;
}

// Asks cupsd to end, and kills it if it is still there after 5 seconds. A repeated call returns at
// once.
void CupsScheduler::Stop()
{
    if (!m_cupsd)
        return;
    m_cupsd->terminate();
    if (!m_cupsd->waitForFinished(5000)) {
        m_cupsd->kill();
        m_cupsd->waitForFinished(5000);
    }
    m_cupsd.reset();
}

// True only for a normal exit with code 0; `problem` is written only otherwise, as "lpadmin -d
// desk: " and the output. A program that cannot be started also reads "no answer".
bool CupsScheduler::Run(const QString& program, const QStringList& arguments, std::string* problem)
{
    QProcess command;
    command.setProcessChannelMode(QProcess::MergedChannels);
    command.start(program, arguments);
    const bool finished = command.waitForFinished(kCommandMs);
    if (!finished)
        command.kill();
    if (finished && command.exitStatus() == QProcess::NormalExit && command.exitCode() == 0)
        return true;
    // Collects a command that was just killed.
    command.waitForFinished(1000);
    *problem = (program + " " + arguments.join(' ')).toStdString() + ": " +
               (finished ? command.readAll().toStdString() : std::string("no answer"));
    return false;
}

bool CupsScheduler::AddQueue(const std::string& queue, bool makeDefault, std::string* problem)
{
    const QString name = QString::fromStdString(queue);
    // -E after -p enables the queue and lets it accept jobs; before -p it would ask for
    // encryption. The scheme "tessera-file" selects the backend of that name, which strips it to
    // get the path.
    if (!Run("lpadmin",
             { "-p", name, "-E", "-v", QString::fromStdString("tessera-file:" + JobFile(queue)), "-P",
               QString::fromStdString(Path("printer.ppd")) },
             problem))
        return false;
    return !makeDefault || Run("lpadmin", { "-d", name }, problem);
}

// One file per queue: a later job replaces an earlier one.
std::string CupsScheduler::JobFile(const std::string& queue) const
{
    return Path("out/") + queue + ".job";
}

QString CupsScheduler::PendingJobs()
{
    QProcess list;
    list.start("lpstat", { "-o" });
    if (!list.waitForFinished(kCommandMs)) {
        list.kill();
        list.waitForFinished(1000);
        // Not empty, so WaitForJob does not mistake silence for a finished queue.
        return QStringLiteral("(no answer)");
    }
    return QString::fromLocal8Bit(list.readAllStandardOutput()).trimmed();
}

// Returns empty bytes when time runs out. The file is left in place, so the caller removes it
// before waiting for another job.
QByteArray CupsScheduler::WaitForJob(const std::string& queue, int seconds)
{
    const QString file = QString::fromStdString(JobFile(queue));
    const QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired()) {
        // The backend moves the file into place before the scheduler has closed the job, hence the
        // second condition. It covers all queues: a job held on another one delays this too.
        if (QFileInfo::exists(file) && PendingJobs().isEmpty()) {
            QFile job(file);
            if (job.open(QIODevice::ReadOnly))
                return job.readAll();
        }
        QThread::msleep(50);
    }
    return {};
}
