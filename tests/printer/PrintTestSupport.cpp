/*
 * Sets up and clears away what a printer test needs, and measures the PDF files it prints. One
 * QApplication is made for the whole run, while the print folder, default printer and dialog hook
 * are set or reset around each test. To measure a page, a test gets its path, has poppler's
 * command-line tools count or draw the pages, and scans the resulting image for dark spans. Those
 * tools must be on the search path; if they fail, the helpers return -1 or a null image.
 */
#include "PrintTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <cstdlib>

namespace {
class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to these arguments for as long as it lives, so they must
        // be static.
        static int argc = 1;
        static char name[] = "printer_tests";
        static char* argv[] = { name, nullptr };
        // If an application already exists it is used as it is; m_app then stays null and the
        // delete in TearDown does nothing.
        if (!QCoreApplication::instance())
            m_app = new QApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QApplication* m_app { nullptr };
};
// Registering during static initialisation puts the environment in place before the tests run.
// GoogleTest owns and deletes it.
const auto* const kAppEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);
}  // namespace

void PrintTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    setenv("TESSERA_PRINT_DIR", (m_dir.path() + "/prints").toLocal8Bit().constData(), 1);
    SetDefaultPrinterForTesting(TestPrinter::PdfFile);
    // Jobs left in memory by earlier code are thrown away, so a test counts only its own.
    TakeMemoryPrintJobs();
}

void PrintTest::TearDown()
{
    unsetenv("TESSERA_PRINT_DIR");
    SetDefaultPrinterForTesting(TestPrinter::Real);
    SetPrintDialogHookForTesting({});
    TakeMemoryPrintJobs();
}

std::vector<std::string> PrintTest::PdfFiles() const
{
    std::vector<std::string> files;
    for (const QString& name : QDir(m_dir.path() + "/prints").entryList({ "*.pdf" }, QDir::Files, QDir::Name))
        files.push_back((m_dir.path() + "/prints/" + name).toStdString());
    return files;
}

int PdfPageCount(const std::string& pdf)
{
    QProcess info;
    info.start("pdfinfo", { QString::fromStdString(pdf) });
    if (!info.waitForFinished(30000) || info.exitCode() != 0)
        return -1;
    for (const QByteArray& line : info.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QImage RasterisePdfPage(const std::string& pdf, int page, int dpi, const QRect& crop)
{
    QTemporaryDir out;
    const QString prefix = out.path() + "/page";
    // With -singlefile the output is named exactly prefix.png, without a page number, which is the
    // name read below.
    QStringList args { "-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page), "-png",
                       "-singlefile" };
    if (!crop.isNull())
        args << "-x" << QString::number(crop.x()) << "-y" << QString::number(crop.y()) << "-W"
             << QString::number(crop.width()) << "-H" << QString::number(crop.height());
    args << QString::fromStdString(pdf) << prefix;
    QProcess render;
    render.start("pdftoppm", args);
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return {};
    // The image is loaded fully before `out` deletes its folder.
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

std::pair<int, int> DarkSpanInRow(const QImage& image, int y, int threshold)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (qRed(image.pixel(x, y)) < threshold) {
            if (first < 0)
                first = x;
            last = x;
        }
    return { first, last };
}

std::pair<int, int> DarkSpanInColumn(const QImage& image, int x, int threshold)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        if (qRed(image.pixel(x, y)) < threshold) {
            if (first < 0)
                first = y;
            last = y;
        }
    return { first, last };
}
