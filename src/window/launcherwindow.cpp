// PLACEHOLDER: only here so that the core library links while this file is being written.
// Replace this whole file with the real implementation.
#include "window/launcherwindow.h"
#include "browser/tabwidget.h"
#include <QCloseEvent>
LauncherWindow::LauncherWindow(QWidget *parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {}
LauncherWindow::~LauncherWindow() = default;
QSize LauncherWindow::sizeHint() const { return QMainWindow::sizeHint(); }
void LauncherWindow::loadHomePage() {}
WebView *LauncherWindow::currentTab() const { return nullptr; }
TabWidget *LauncherWindow::tabWidget() const { return m_tabWidget; }
void LauncherWindow::handleShowPasswordManager() {}
void LauncherWindow::handleShowWindowTriggered() {}
void LauncherWindow::handleWebViewLoadProgress(int) {}
void LauncherWindow::handleWebViewTitleChanged(const QString &) {}
void LauncherWindow::handleWebViewUrlChanged(const QUrl &) {}
void LauncherWindow::handleWebViewIconChanged(const QIcon &) {}
void LauncherWindow::handleWebActionEnabledChanged(QWebEnginePage::WebAction, bool) {}
void LauncherWindow::exitLauncher() {}
void LauncherWindow::handleAdminUrl(QAction *) {}
void LauncherWindow::handleBetaUrl(QAction *) {}
void LauncherWindow::closeEvent(QCloseEvent *event) { QMainWindow::closeEvent(event); }
