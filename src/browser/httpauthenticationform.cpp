/*
 * Builds the authentication dialog's widgets in code on a four-row grid. The top row holds an icon
 * and a wrapping info text, the next two rows hold the user name and a masked password, and the
 * last row holds an OK and Cancel box. Every widget is created with the dialog as parent, so the
 * dialog owns and deletes them. setupUi must run on the dialog before any of the pointers are
 * used, since they stay null until then.
 */
#include "browser/httpauthenticationform.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

void HttpAuthenticationForm::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("PasswordDialog"));
    dialog->resize(399, 148);

    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    m_iconLabel = new QLabel(dialog);
    m_iconLabel->setObjectName(QStringLiteral("m_iconLabel"));
    m_iconLabel->setAlignment(Qt::AlignCenter);
    gridLayout->addWidget(m_iconLabel, 0, 0, 1, 1);

    m_infoLabel = new QLabel(dialog);
    m_infoLabel->setObjectName(QStringLiteral("m_infoLabel"));
    QSizePolicy infoPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    infoPolicy.setHorizontalStretch(0);
    infoPolicy.setVerticalStretch(0);
    // Copies the label's current height-for-width flag into the new policy, so replacing the
    // policy does not drop it.
    infoPolicy.setHeightForWidth(m_infoLabel->sizePolicy().hasHeightForWidth());
    m_infoLabel->setSizePolicy(infoPolicy);
    // Word wrap lets a long message grow the row downward instead of widening the dialog.
    m_infoLabel->setWordWrap(true);
    gridLayout->addWidget(m_infoLabel, 0, 1, 1, 1);

    userLabel = new QLabel(dialog);
    userLabel->setObjectName(QStringLiteral("userLabel"));
    gridLayout->addWidget(userLabel, 1, 0, 1, 1);

    m_userNameLineEdit = new QLineEdit(dialog);
    m_userNameLineEdit->setObjectName(QStringLiteral("m_userNameLineEdit"));
    gridLayout->addWidget(m_userNameLineEdit, 1, 1, 1, 1);

    passwordLabel = new QLabel(dialog);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    gridLayout->addWidget(passwordLabel, 2, 0, 1, 1);

    m_passwordLineEdit = new QLineEdit(dialog);
    m_passwordLineEdit->setObjectName(QStringLiteral("m_passwordLineEdit"));
    m_passwordLineEdit->setEchoMode(QLineEdit::Password);
    gridLayout->addWidget(m_passwordLineEdit, 2, 1, 1, 1);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    // Row 3 spans both columns, so the buttons sit under the labels and the fields together.
    gridLayout->addWidget(buttonBox, 3, 0, 1, 2);

    // Restacks the siblings in this order, with the last one raised on top.
    userLabel->raise();
    m_userNameLineEdit->raise();
    passwordLabel->raise();
    m_passwordLineEdit->raise();
    buttonBox->raise();
    m_iconLabel->raise();
    m_infoLabel->raise();

    // Fixed English texts; the icon and info labels get placeholder words here.
    dialog->setWindowTitle(QStringLiteral("Authentication Required"));
    m_iconLabel->setText(QStringLiteral("Icon"));
    m_infoLabel->setText(QStringLiteral("Info"));
    userLabel->setText(QStringLiteral("Username:"));
    passwordLabel->setText(QStringLiteral("Password:"));

    // OK accepts and Cancel rejects the dialog, so exec() returns Accepted or Rejected to match.
    QObject::connect(buttonBox, SIGNAL(accepted()), dialog, SLOT(accept()));
    QObject::connect(buttonBox, SIGNAL(rejected()), dialog, SLOT(reject()));
    // Connects any dialog slot named on_<objectName>_<signal> to the child with that object name,
    // which is why every widget gets an object name above.
    QMetaObject::connectSlotsByName(dialog);
}
