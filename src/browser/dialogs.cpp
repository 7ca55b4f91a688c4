#include "browser/dialogs.h"

#include <QDialog>
#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>
#include <QSpacerItem>

void prepareDialog(QDialog *dialog, const QString &title)
{
    dialog->setWindowTitle(title);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint);
    const int titleWidth = dialog->fontMetrics().horizontalAdvance(title) + DialogTitleMargin;
    QLayout *layout = dialog->layout();
    if (!layout) {
        dialog->setMinimumWidth(qMax(dialog->minimumWidth(), titleWidth));
        return;
    }
    // Dialogs take their size from their layout (a message box each time it is shown): a spacer
    // as wide as the title is part of it.
    auto *room = new QSpacerItem(titleWidth, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
    else
        layout->addItem(room);
    // As large as its contents, no larger: a dialog that can grow gets a maximize button. A message
    // box fixes its size itself.
    if (!qobject_cast<QMessageBox *>(dialog))
        layout->setSizeConstraint(QLayout::SetFixedSize);
}
