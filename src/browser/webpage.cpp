#include "browser/webpage.h"

#include "browser/consolemessage.h"
#include "browser/dialogs.h"
#include "browser/httpauthenticationform.h"
#include "browser/leavegamequestion.h"
#include "browser/pagepermissions.h"
#include "platform/systembrowser.h"
#include "siterules/gamesite.h"
#include "siterules/urlinterceptor.h"
#include "webengine/webenginecompat.h"

#include <QAction>
#include <QAuthenticator>
#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QWebEngineSettings>
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0)
#include <QWebEngineFileSystemAccessRequest>
#endif
#include <QWebEngineView>

WebPage::WebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // A page may open windows only from a click or key press of the player (Chromium's popup
    // blocker), and a link of a scheme the launcher does not know opens nothing: the system's
    // handler for it is never asked.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    connect(this, &QWebEnginePage::authenticationRequired, this, &WebPage::handleAuthenticationRequired);
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            &WebPage::handleProxyAuthenticationRequired);
    connect(this, &QWebEnginePage::linkHovered, this, &WebPage::onLinkHovered);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    connect(this, &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError error) {
        if (acceptCertificateError(error))
            error.acceptCertificate();
        else
            error.rejectCertificate();
    });
#endif
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0)
    // The engine would ask the player whether the page may keep a file it was handed; nothing of
    // the player's files is written or read without a download or upload the player started.
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this, [this](QWebEngineFileSystemAccessRequest request) {
        qWarning().noquote() << "Page: refused file system access for" << webOrigin(request.origin());
        request.reject();
    });
#endif
    // A page whose render process is gone runs no game any more, whatever its address says.
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] { m_renderProcessGone = true; });
    connect(this, &QWebEnginePage::loadStarted, this, [this] { m_renderProcessGone = false; });
    PagePermissions::install(this);
}

bool WebPage::takeUserGesture(qint64 withinMs)
{
    const bool recent = m_lastUserGesture.isValid() && m_lastUserGesture.elapsed() <= withinMs;
    m_lastUserGesture.invalidate();
    return recent;
}

bool WebPage::showsRunningGame() const
{
    return !m_renderProcessGone && isRunningGamePage(url());
}

bool WebPage::mayLeaveGame(LeaveGameQuestion::Way way)
{
    return !showsRunningGame() || LeaveGameQuestion::ask(viewOfPage(this), way);
}

void WebPage::triggerAction(WebAction action, bool checked)
{
    const bool navigates = action == Back || action == Forward || action == Reload || action == ReloadAndBypassCache;
    if (navigates) {
        // Back or Forward with nowhere to go does nothing and needs no question.
        if ((action == Back || action == Forward) && !this->action(action)->isEnabled())
            return;
        const LeaveGameQuestion::Way way = action == Back      ? LeaveGameQuestion::Way::Back
                                           : action == Forward ? LeaveGameQuestion::Way::Forward
                                                               : LeaveGameQuestion::Way::Reload;
        if (!mayLeaveGame(way))
            return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // A discarded page is made active before it navigates: left discarded, it would load where the
    // engine neither draws it nor runs the launcher's calls into it. Made active, it comes back with
    // its last document, from the cache where it can, so a reload afterwards asks the server.
    if (navigates && lifecycleState() == LifecycleState::Discarded)
        setLifecycleState(LifecycleState::Active);
#endif
    QWebEnginePage::triggerAction(action, checked);
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                       const QString &sourceID)
{
    if (m_loggedConsoleSource.isEmpty() || !sourceID.startsWith(m_loggedConsoleSource))
        return;
    // Styled lines ("%cERROR%c where%c text", then one CSS text per %c) carry their level in the
    // text and reach us as plain log messages.
    QString text = message;
    if (text.startsWith(QLatin1String("%c"))) {
        const int styles = text.lastIndexOf(QLatin1String("%c"));
        const int css = text.indexOf(QLatin1String(" color:"), styles);
        text = text.left(css < 0 ? text.size() : css).remove(QLatin1String("%c"));
    }
    // Which renderer the player got decides whether blend modes and filters draw right.
    const QString renderer = ConsoleMessage::flashRenderer(text);
    if (!renderer.isEmpty()) {
        if (!m_rendererLogged)
            qInfo().noquote() << m_consoleLogLabel << "renderer" << renderer;
        m_rendererLogged = true;
        return;
    }
    const bool flagged = text.startsWith(QLatin1String("ERROR")) || text.startsWith(QLatin1String("WARN"));
    if (level == InfoMessageLevel && !flagged)
        return;
    text = ConsoleMessage::forLog(text).left(500);
    const QString where = QStringLiteral("(%1:%2)").arg(ConsoleMessage::forLog(sourceID)).arg(lineNumber);
    // Drawing without WebGL is what the player does wherever the engine gives it none.
    if (ConsoleMessage::isRendererFallback(text)) {
        if (!m_rendererFallbackLogged)
            qInfo().noquote() << m_consoleLogLabel << text << where;
        m_rendererFallbackLogged = true;
        return;
    }
    qWarning().noquote() << m_consoleLogLabel << text << where;
}

QStringList WebPage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles, const QStringList &acceptedMimeTypes)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Only a page's file system picker asks where to save: a page writes a file by a download,
    // which the player clicks.
    if (mode == FileSelectSave) {
        qWarning().noquote() << "Page: refused a save dialog for" << webOrigin(url());
        return QStringList();
    }
#endif
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // The interceptor would send the address to the player's browser too, but only after the
    // page had started to leave: the game on screen would give way to an error page.
    if (isMainFrame && type == NavigationTypeLinkClicked && URLInterceptor::VXRequestInterceptor::isExternalUrl(url)) {
        SystemBrowser::open(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
bool WebPage::certificateError(const QWebEngineCertificateError &error)
{
    return acceptCertificateError(error);
}
#endif

bool WebPage::acceptCertificateError(const QWebEngineCertificateError &)
{
    return false;
}

void WebPage::handleAuthenticationRequired(const QUrl &requestUrl, QAuthenticator *auth)
{
    QWidget *view = viewOfPage(this);
    QWidget *mainWindow = view ? view->window() : nullptr;
    QDialog dialog(mainWindow);
    dialog.setModal(true);

    HttpAuthenticationForm form;
    form.setupUi(&dialog);

    form.m_iconLabel->setText(QString());
    const QStyle *style = mainWindow ? mainWindow->style() : dialog.style();
    const QIcon icon = style->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, mainWindow);
    form.m_iconLabel->setPixmap(icon.pixmap(32, 32));

    // Realm and address both come from the server: shown as text, never as markup.
    form.m_infoLabel->setTextFormat(Qt::PlainText);
    form.m_infoLabel->setText(QStringLiteral("Enter username and password for ") + auth->realm()
                              + QStringLiteral(" at ") + requestUrl.toString());
    form.m_infoLabel->setWordWrap(true);
    prepareDialog(&dialog, dialog.windowTitle());

    if (dialog.exec() == QDialog::Accepted) {
        auth->setUser(form.m_userNameLineEdit->text());
        auth->setPassword(form.m_passwordLineEdit->text());
    } else {
        // A null authenticator cancels the request.
        *auth = QAuthenticator();
    }
}

void WebPage::handleProxyAuthenticationRequired(const QUrl &, QAuthenticator *, const QString &)
{
}

void WebPage::onLinkHovered(const QString &url)
{
    m_hoveredUrl = QUrl(url);
}
