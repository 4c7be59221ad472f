// Loses a block of its own inside a slot that Qt's event loop calls, so that
// every frame above the allocation but the slot itself lies in Qt's library.
#include <QCoreApplication>
#include <QTimer>
#include <cstring>

namespace {

char* volatile g_lastBlock = nullptr;

[[gnu::noinline]] void LoseBlockInQtCallback()
{
    char* block = new char[4321];
    std::memset(block, 0x5A, 4321);
    g_lastBlock = block;
    g_lastBlock = nullptr;  // the only pointer to it is gone
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, &app, [&app] {
        LoseBlockInQtCallback();
        app.quit();
    });
    return app.exec();
}
