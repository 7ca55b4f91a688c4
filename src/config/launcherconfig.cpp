/*
 * Builds the single LauncherConfig on first request and parses the two XML resources compiled into
 * the program. instance() runs a three-state atomic handshake so that only one thread runs the
 * constructor while the others yield until it finishes; a function-local static then deletes the
 * object at program exit. The constructor parses GameConfig.xml, copies the result into
 * gameConfig, and then parses BrowserConfig.xml into browserParameters. Failures are only logged,
 * and each field keeps whatever its handler had gathered.
 */
#include "config/launcherconfig.h"

#include <QAtomicInt>
#include <QAtomicPointer>
#include <QDebug>
#include <QFile>
#include <QThread>
#include <QXmlInputSource>

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

namespace {

// Call-once creation: 0 = not created, 1 = being created, 2 = created.
QAtomicInt g_state(0);
QAtomicPointer<LauncherConfig> g_instance(nullptr);

struct InstanceDeleter
{
    // Runs at static destruction, only if the creating branch of instance() constructed it. The
    // swap to null leaves later loads with null rather than a deleted object.
    ~InstanceDeleter()
    {
        if (LauncherConfig *config = g_instance.fetchAndStoreOrdered(nullptr))
            delete config;
    }
};

LauncherConfig *createInstance()
{
    return new LauncherConfig(nullptr);
}

// Logs the given messages and reports whether the reader accepted the document.
bool parseResource(const QString &path, QXmlSimpleReader &reader, QXmlDefaultHandler *handler,
                   const char *openFailure, const char *parseFailure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qDebug() << openFailure;
    file.close();
    // The same handler receives the content and the errors, so its fatalError logs the position
    // and stops the parse.
    reader.setContentHandler(handler);
    reader.setErrorHandler(handler);
    QXmlInputSource source(&file);
    const bool parsed = reader.parse(&source);
    if (!parsed)
        qDebug() << parseFailure;
    return parsed;
}

} // namespace

LauncherConfig::LauncherConfig(QObject *parent)
    : QObject(parent)
{
    parseResource(QStringLiteral(":/ConfigResources/ConfigFiles/GameConfig.xml"), m_gameReader, &m_gameHandler,
                  "Failed to open Game Config XML File", "Failed to parse the Game Config XML file");
    // Copied after parsing, so a failed parse leaves whatever values were filled before the error.
    gameConfig = m_gameHandler.gameConfig();
    if (!loadBrowserConfig())
        qDebug() << "Unable to read Browser Config Files";
}

LauncherConfig::~LauncherConfig() = default;

bool LauncherConfig::loadBrowserConfig()
{
    parseResource(QStringLiteral(":/ConfigResources/ConfigFiles/BrowserConfig.xml"), m_browserReader,
                  &m_browserHandler, "Failed to open Browser Config XML File",
                  "Failed to parse the Browser Config XML file");
    browserParameters = m_browserHandler.parameters();
    return true;
}

LauncherConfig *LauncherConfig::instance()
{
    // Fast path: once the state is 2 the pointer was stored before the state changed, so the
    // acquire load sees it.
    if (g_state.loadAcquire() == 2)
        return g_instance.loadAcquire();
    // Only the thread that moves the state from 0 to 1 constructs the instance.
    if (g_state.testAndSetOrdered(0, 1)) {
        static InstanceDeleter deleter;
        g_instance.storeRelease(createInstance());
        g_state.fetchAndStoreOrdered(2);
        return g_instance.loadAcquire();
    }
    // Later callers that arrive during construction spin here. Comparing 2 with 2 succeeds only
    // when creation has finished, without changing the state.
    do {
        QThread::yieldCurrentThread();
    } while (!g_state.testAndSetOrdered(2, 2));
    return g_instance.loadAcquire();
}

QT_WARNING_POP
