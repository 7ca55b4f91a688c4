#include "browser/leavegamequestion.h"

#include "browser/dialogs.h"
#include "texts/interfacetext.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

namespace LeaveGameQuestion {

namespace {

bool g_asking = false;

// A window manager activates the box after it is shown and may hand the focus to the last button
// of the row, which then takes Return as well as Space: the focus goes back to Stay each time.
class FocusKeeper : public QObject
{
public:
    explicit FocusKeeper(QPushButton *button)
        : QObject(button)
        , m_button(button)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
            m_button->setFocus(Qt::ActiveWindowFocusReason);
        return false;
    }

private:
    QPushButton *m_button;
};

} // namespace

QString text(Way way)
{
    switch (way) {
    case Way::Back:
        return interfaceText(TextId::LeaveGameBack);
    case Way::Forward:
        return interfaceText(TextId::LeaveGameForward);
    case Way::Reload:
        return interfaceText(TextId::LeaveGameReload);
    case Way::Home:
        return interfaceText(TextId::LeaveGameHome);
    case Way::OtherPage:
        return interfaceText(TextId::LeaveGameOtherPage);
    case Way::CloseTab:
        return interfaceText(TextId::LeaveGameCloseTab);
    case Way::Quit:
        return interfaceText(TextId::QuitWhilePlaying);
    }
    return QString();
}

bool ask(QWidget *parent, Way way)
{
    if (g_asking)
        return false;
    g_asking = true;
    QMessageBox box(QMessageBox::Question, QString(), text(way), QMessageBox::NoButton, parent ? parent->window() : nullptr);
    QPushButton *stay = box.addButton(interfaceText(TextId::Stay), QMessageBox::RejectRole);
    const QString leaveText = way == Way::Quit ? interfaceText(TextId::Quit) : interfaceText(TextId::Leave);
    QPushButton *leave = box.addButton(leaveText, QMessageBox::AcceptRole);
    // Focused by Tab, Leave still leaves Return to Stay.
    leave->setAutoDefault(false);
    stay->setAutoDefault(true);
    box.setDefaultButton(stay);
    box.setEscapeButton(stay);
    box.installEventFilter(new FocusKeeper(stay));
    prepareDialog(&box, way == Way::Quit ? interfaceText(TextId::Quit) : interfaceText(TextId::Leave));
    box.exec();
    g_asking = false;
    return box.clickedButton() == leave;
}

} // namespace LeaveGameQuestion
