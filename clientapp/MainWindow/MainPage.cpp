/*
 * Creates the page through a factory function that a shared library registers, loading that
 * library on demand.
 */
#include "MainWindow/MainPage.h"

#include "Utils/Utils.h"
#include "log/Logger.h"

#include <QDir>
#include <QLibrary>

namespace {
MainPage::Factory g_factory = nullptr;
} // namespace

void MainPage::setFactory(Factory factory)
{
    g_factory = factory;
}

QString MainPage::modulePath()
{
    return QDir(Utils::appDir()).filePath(QStringLiteral("KobaluPages.so"));
}

MainPage* MainPage::create(QWidget* parent)
{
    if (!g_factory) {
        // Never unloaded: its classes live as long as the program.
        QLibrary part(modulePath());
        if (!part.load())
            LOG_INFO(L"main page : %s", W(part.errorString()).c_str());
    }
    // Tested again because a successful load alone sets nothing: setFactory must have run
    // meanwhile. While it stays null, each call retries.
    return g_factory ? g_factory(parent) : nullptr;
}
