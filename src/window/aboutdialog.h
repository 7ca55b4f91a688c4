#pragma once

#include <QDialog>

class PasswordManager;
class QLabel;
class QPushButton;
class Tracking;

// The "?" menu's About box: the game and launcher version, what the launcher is made of and under
// which licences, what usage statistics are sent and to whom, and "Copy Diagnostics", which puts
// a DiagnosticsReport on the clipboard.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    AboutDialog(PasswordManager *passwordManager, Tracking *tracking, QWidget *parent = nullptr);

    // The box's text as HTML, every value from outside escaped.
    static QString aboutHtml(const Tracking *tracking);

    void copyDiagnostics();

private:
    QLabel *createTextLabel();
    QPushButton *createCopyButton();
    QLabel *createCopiedNote();

    PasswordManager *m_passwordManager;
    Tracking *m_tracking;
    QLabel *m_copiedNote = nullptr;
};
