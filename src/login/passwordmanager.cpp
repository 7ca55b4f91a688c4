/*
 * Connects the launcher's saved logins to its windows and web pages. It owns the CredentialStore
 * and a LoginSession over it. It builds the name menu, credentials window and primary-password
 * dialogs lazily against the attached main window, and passes each request through the session's
 * access rule before any action that needs the unlocked logins. A login the page submits waits in
 * the session; when the page moves on, offerToSaveTakenLogin asks for access and settleTakenLogin
 * saves, updates or drops it. Notes that need a dialog of their own retry every 200 ms while
 * another modal dialog is up.
 */
#include "login/passwordmanager.h"

#include "config/launcherconfig.h"
#include "login/credentialmessages.h"
#include "login/loginmenuwindow.h"
#include "login/passwordeditwindow.h"
#include "login/passwordwindow.h"
#include "login/primarypassworddialogs.h"
#include "siterules/gamesite.h"
#include "siterules/loginform.h"
#include "texts/interfacetext.h"
#include "webengine/webenginecompat.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>

namespace {
// Flags for dialogs parented to the main window; without a window they are built with no flags.
const Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint
                                     | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;

QString currentGameName()
{
    return LauncherConfig::instance()->gameConfig.gameName();
}

CredentialOwner configuredOwner()
{
    const GameConfig &config = LauncherConfig::instance()->gameConfig;
    return CredentialOwner{config.organizationName(), config.gameName()};
}
} // namespace

PasswordManager *PasswordManager::instance()
{
    // A function-local static: built on the first call and destroyed at process exit, which is why
    // the destructor checks for the application object.
    static PasswordManager manager;
    return &manager;
}

PasswordManager::PasswordManager()
    : m_store(configuredOwner)
    , m_session(&m_store)
{
    m_session.setInternalPageRule(isInternalGamePage);
    // Queued: the move happens while the enter dialog is still busy with the password.
    connect(&m_store.primaryPassword(), &PrimaryPassword::movedFromVersion3, this,
            &PasswordManager::showEarlierLauncherNote, Qt::QueuedConnection);
}

PasswordManager::~PasswordManager()
{
    // The launcher's manager goes at process exit, after the application object: its widgets are
    // gone with the main window by then and must not be touched.
    if (QCoreApplication::instance()) {
        // A QPointer reads null once its widget is gone, and deleting null does nothing.
        delete m_loginMenu.data();
        delete m_passwordWindow.data();
    } else {
        (void)m_primaryPasswordDialogs.release();
    }
}

void PasswordManager::attachToWindow(QWidget *window, CurrentPage currentPage)
{
    m_window = window;
    m_currentPage = std::move(currentPage);
    m_windowAttached = true;
    // Widgets built before a window was attached move under it, so they go when it goes.
    if (m_loginMenu)
        m_loginMenu->setParent(window);
    if (m_passwordWindow)
        m_passwordWindow->setParent(window, kDialogFlags);
    if (m_primaryPasswordDialogs)
        m_primaryPasswordDialogs->reparent(window, kDialogFlags);
    CredentialStore::removeObsoleteKeys();
}

LoginMenuWindow *PasswordManager::loginMenu()
{
    // widgetsAllowed turns false once an attached window is gone, and the menu then stays null.
    if (!m_loginMenu && widgetsAllowed()) {
        m_loginMenu = new LoginMenuWindow(&m_store, m_window);
        connect(m_loginMenu, &LoginMenuWindow::userNameChosen, this, &PasswordManager::chooseUserName);
        connect(m_loginMenu, &LoginMenuWindow::manageRequested, this, &PasswordManager::showPasswordWindow);
    }
    return m_loginMenu;
}

PrimaryPasswordDialogs *PasswordManager::primaryPasswordDialogs()
{
    if (!m_primaryPasswordDialogs && widgetsAllowed())
        m_primaryPasswordDialogs = std::make_unique<PrimaryPasswordDialogs>(&m_store, m_window, m_window ? kDialogFlags : Qt::WindowFlags());
    return m_primaryPasswordDialogs.get();
}

PasswordWindow *PasswordManager::passwordWindow()
{
    if (!m_passwordWindow && widgetsAllowed()) {
        m_passwordWindow = new PasswordWindow(&m_store, m_window, m_window ? kDialogFlags : Qt::WindowFlags());
        connect(m_passwordWindow, &PasswordWindow::passwordShowRequested, this, &PasswordManager::showPasswordOnRequest);
        connect(m_passwordWindow->editor(), &PasswordEditWindow::saved, this, &PasswordManager::showUnprotectedKeyNote);
        connect(m_passwordWindow, &PasswordWindow::primaryPasswordRequested, this, &PasswordManager::offerPrimaryPassword);
    }
    return m_passwordWindow;
}

void PasswordManager::hideLoginMenu()
{
    if (m_loginMenu)
        m_loginMenu->hide();
}

Login PasswordManager::loginFor(const QString &gameName, const QString &userName)
{
    hideLoginMenu();
    return m_store.loginFor(gameName, userName);
}

int PasswordManager::savePendingLogin(const QString &gameName)
{
    return saveWithRetry(&LoginSession::storePendingLogin, gameName);
}

int PasswordManager::updatePendingLogin(const QString &gameName)
{
    return saveWithRetry(&LoginSession::updatePendingLogin, gameName);
}

int PasswordManager::saveWithRetry(int (LoginSession::*save)(const QString &), const QString &gameName)
{
    // The member-function pointer picks storing or updating; both go through the same retry loop.
    int error = (m_session.*save)(gameName);
    // Tries again only while the system store is unavailable and the player agrees each time; any
    // other result, a No, or a gone window ends the loop.
    while (error == CredentialStore::SystemStoreUnavailable && widgetsAllowed()
           && CredentialMessages::askRetryPendingLogin(m_window))
        error = (m_session.*save)(gameName);
    // An unavailable system store after a declined retry gets no further message, because the
    // player has just been asked.
    if (error != 0 && error != CredentialStore::SystemStoreUnavailable && widgetsAllowed())
        CredentialMessages::showUnreadable(m_window);
    return error;
}

void PasswordManager::showEarlierLauncherNote()
{
    if (!widgetsAllowed() || !m_store.version3().earlierLauncherNoteDue())
        return;
    // While another modal dialog is up the note waits, checking again every 200 ms until none is.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(200, this, &PasswordManager::showEarlierLauncherNote);
        return;
    }
    // Marked shown before the question, so it counts as shown whatever the player answers.
    m_store.version3().setEarlierLauncherNoteShown();
    if (CredentialMessages::askChangeAfterEarlierLaunchers(m_window)) {
        if (PrimaryPasswordDialogs *dialogs = primaryPasswordDialogs())
            dialogs->showManage();
    }
}

void PasswordManager::submitLogin(const QString &userName, const QString &password)
{
    m_session.submitLogin(userName, password, currentPageUrl(), currentPage());
}

void PasswordManager::pageAddressChanged(const QUrl &url)
{
    hideLoginMenu();
    if (m_session.pageAddressChanged(url, currentPage()))
        offerToSaveTakenLogin();
}

void PasswordManager::offerToSaveTakenLogin()
{
    // primaryPasswordDialogs is null just when widgets may no longer be built.
    if (!primaryPasswordDialogs() || m_session.pendingLoginIsNeverSaved()) {
        m_session.dropPendingLogin();  // the main window is gone, or the player said never
        return;
    }
    // offers holds when the session would offer a primary password and nothing is stored yet. The
    // unprotected-key note then waits rather than follow that offer at once.
    const bool offers = m_session.access(false) == LoginSession::Access::OfferPrimaryPassword
                        && m_store.storedLoginCount() == 0;
    // Cancel drops the pending login; Never marks its name as never to be saved.
    requestAccess([this, offers] { settleTakenLogin(!offers); }, [this] { m_session.dropPendingLogin(); }, false,
                  m_session.pendingUserName(), [this] { m_session.neverSavePendingLogin(); });
}

void PasswordManager::settleTakenLogin(bool noteNow)
{
    // Nothing to settle once the pending login has gone.
    if (!m_session.hasPendingLogin())
        return;
    switch (m_session.pendingLoginMatch()) {
    // The same password is already saved, so nothing is stored.
    case LoginSession::Match::SamePassword:
        m_session.dropPendingLogin();
        return;
    case LoginSession::Match::OtherPassword:
        // Without widgets, or after a No, the saved password stays and the new one is dropped.
        if (!widgetsAllowed() || !CredentialMessages::askUpdateSavedPassword(m_window, m_session.pendingUserName())) {
            m_session.dropPendingLogin();
            return;
        }
        updatePendingLogin(currentGameName());
        break;
    case LoginSession::Match::NotSaved:
    case LoginSession::Match::Unreadable: // the store refuses the write, and the player is told
        savePendingLogin(currentGameName());
        break;
    }
    if (noteNow)
        showUnprotectedKeyNote();
}

void PasswordManager::showUnprotectedKeyNote()
{
    if (!widgetsAllowed() || !m_store.unprotectedKeyNoteDue())
        return;
    // Over the credentials window when the login was saved there, otherwise when no other dialog
    // is up.
    QWidget *modal = QApplication::activeModalWidget();
    // Any other modal dialog makes the note wait; the credentials window itself does not, and the
    // note then goes over it.
    if (modal && modal != m_passwordWindow) {
        QTimer::singleShot(200, this, &PasswordManager::showUnprotectedKeyNote);
        return;
    }
    m_store.setUnprotectedKeyNoteShown();
    if (CredentialMessages::askProtectUnprotectedKey(modal ? modal : m_window.data()))
        offerPrimaryPassword();
}

void PasswordManager::offerPrimaryPassword()
{
    PrimaryPasswordDialogs *dialogs = primaryPasswordDialogs();
    if (!dialogs)
        return;
    // Guarded: the window may be gone by the time the set dialog's action runs, and then nothing
    // is hidden.
    const QPointer<PasswordWindow> window = m_passwordWindow;
    dialogs->showSet(
        [window] {
            if (window)
                window->hidePrimaryPasswordHint();
        },
        Action());
}

void PasswordManager::showPasswordOnRequest(const QString &userName)
{
    const QPointer<PasswordWindow> window = m_passwordWindow;
    const Action show = [window, userName] {
        if (window)
            window->showPasswordOf(userName);
    };
    // With access granted the password shows at once; otherwise it shows only after the primary
    // password has been entered.
    if (m_session.passwordShowingAccess() == LoginSession::Access::Granted) {
        show();
        return;
    }
    if (PrimaryPasswordDialogs *dialogs = primaryPasswordDialogs())
        dialogs->askPrimaryPassword(show, Action());
}

QWebEnginePage *PasswordManager::currentPage() const
{
    // Without a way to find the page there is no page.
    return m_currentPage ? m_currentPage() : nullptr;
}

QUrl PasswordManager::currentPageUrl() const
{
    return pageTrustAddress(m_currentPage ? m_currentPage() : nullptr);
}

void PasswordManager::requestAccess(const Action &onGranted, const Action &onCancel, bool skipFirstUsePrompt,
                                    const QString &userName, const Action &onNever)
{
    const LoginSession::Access access = m_session.access(skipFirstUsePrompt);
    if (access == LoginSession::Access::Granted) {
        onGranted();
        return;
    }
    PrimaryPasswordDialogs *dialogs = primaryPasswordDialogs();
    if (!dialogs)
        return;  // the main window is gone
    // Any other access answer is handled as the offer to set a primary password.
    if (access == LoginSession::Access::AskPrimaryPassword)
        dialogs->askPrimaryPassword(onGranted, onCancel);
    else
        dialogs->offerPrimaryPassword(onGranted, onCancel, userName, onNever);
}

void PasswordManager::showPasswordWindow()
{
    hideLoginMenu();
    // Already unlocked, the window opens without an access check.
    if (m_store.primaryPassword().isUnlocked())
        openPasswordWindow();
    else
        requestAccess([this] { openPasswordWindow(); }, Action(), true);
}

void PasswordManager::openPasswordWindow()
{
    if (!passwordWindow())
        return;
    // A failed load still opens the window after the message, so the player can reach the
    // delete-all button. Only a window destroyed while the message box was up stops it.
    if (m_store.loadLogins(true) != 0) {
        QMessageBox::critical(nullptr, interfaceText(TextId::Error), interfaceText(TextId::ErrorLoadingCredentials));
        if (!m_passwordWindow)
            return;
    }
    m_passwordWindow->show();
}

void PasswordManager::showPrimaryPasswordSettings()
{
    hideLoginMenu();
    PrimaryPasswordDialogs *dialogs = primaryPasswordDialogs();
    if (!dialogs)
        return;
    // A set password gets the manage dialog; otherwise the set dialog, with nothing to do
    // afterwards.
    if (m_store.primaryPassword().isSet())
        dialogs->showManage();
    else
        dialogs->showSet([] {}, Action());
}

void PasswordManager::showLoginMenu(double left, double top, double width)
{
    LoginMenuWindow *menu = loginMenu();
    if (!menu)
        return;
    QPoint point = LoginMenuWindow::popupPoint(left, top, width);
    // The page gives document coordinates: through its scroll position, zoom and view they
    // become a point on the screen beside the field, wherever the window is.
    QWebEnginePage *page = m_currentPage ? m_currentPage() : nullptr;
    if (QWidget *view = viewOfPage(page)) {
        // Keys go to the view's focus proxy when it has one, since that widget takes the keyboard
        // input.
        menu->setKeyTarget(view->focusProxy() ? view->focusProxy() : view);
        const QPointF scroll = page->scrollPosition();
        const qreal zoom = page->zoomFactor();
        // Example: scrolled to (0, 300) at zoom 1.25, the document point (100, 500) becomes the
        // view point (125, 250), then a global one.
        point = view->mapToGlobal(QPoint(qRound((point.x() - scroll.x()) * zoom), qRound((point.y() - scroll.y()) * zoom)));
    }
    menu->popupAt(point);
}

QString PasswordManager::passwordForField(const QString &gameName, const QString &userName)
{
    // Granted or offered access reads the password at once; loginFor also closes the menu.
    if (m_session.access(true) != LoginSession::Access::AskPrimaryPassword)
        return loginFor(gameName, userName).password;
    hideLoginMenu();
    // Asked from a fresh turn of the event loop: the page's (empty) answer must reach it before
    // the form is filled, or that answer would clear the password again.
    if (!m_askingForField && isSavedUserName(userName)) {
        // Set until the queued call has run, so repeated calls within one turn queue a single ask.
        m_askingForField = true;
        QTimer::singleShot(0, this, [this, userName] {
            chooseUserName(userName);
            m_askingForField = false;
        });
    }
    // Empty for now; chooseUserName fills the form later.
    return QString();
}

QString PasswordManager::userNameToFillOnLoad()
{
    return m_store.soleSavedUserName();
}

bool PasswordManager::isSavedUserName(const QString &userName)
{
    // The names can be read without the primary password.
    if (userName.isEmpty() || m_store.loadLogins(false) != 0)
        return false;
    const QList<Login> logins = m_store.logins();
    return std::any_of(logins.cbegin(), logins.cend(), [&userName](const Login &login) { return login.userName == userName; });
}

void PasswordManager::chooseUserName(const QString &userName)
{
    const auto fill = [this, userName] {
        // The login is read when fill runs, after any unlock, not when fill is made.
        const Login pair = loginFor(currentGameName(), userName);
        fillLoginForm(pair.userName, pair.password);
    };
    // Only a primary password that is set but still locked needs the prompt.
    if (m_store.primaryPassword().isSet() && !m_store.primaryPassword().isUnlocked()) {
        // The enter dialog's Cancel only closes it, so a cancelled prompt fills nothing.
        if (PrimaryPasswordDialogs *dialogs = primaryPasswordDialogs())
            dialogs->askPrimaryPassword(fill, fill);
    } else {
        fill();
    }
}

void PasswordManager::fillLoginForm(const QString &userName, const QString &password)
{
    runPageScript(LoginForm::fillScript(userName, password));
}

void PasswordManager::setPageRememberCheckBox(bool checked)
{
    runPageScript(LoginForm::rememberMeScript(checked));
}

void PasswordManager::runPageScript(const QString &script)
{
    QWebEnginePage *page = m_currentPage ? m_currentPage() : nullptr;
    if (!page)
        return;
    const QUrl address = pageTrustAddress(page);
    // Any page outside the game site is refused, with a warning.
    if (!isGameSiteUrl(address)) {
        qWarning("Login form script refused: the current page is not on the game site.");
        return;
    }
    // World 0 is the page's main JavaScript world.
    page->runJavaScript(LoginForm::originGuarded(address, script), 0);
}
