/*
 * Builds the About box and its button that copies a DiagnosticsReport to the clipboard. The static
 * aboutHtml joins three HTML parts in order: versions, then licences, then the usage-statistics
 * explanation. Each helper escapes every value it takes from configuration, interface text or
 * version strings before wrapping it in tags. The constructor stacks the text label, a hidden
 * "copied" note and the button row. copyDiagnostics later reveals the note, so the note is created
 * while the dialog is built, before any click can reach it.
 */
#include "window/aboutdialog.h"

#include "browser/dialogs.h"
#include "config/launcherconfig.h"
#include "texts/interfacetext.h"
#include "tracking/funnelsteps.h"
#include "tracking/tracking.h"
#include "tracking/trackingevents.h"
#include "window/diagnosticsreport.h"
#include "window/softwareversions.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Escapes before wrapping, so a quote or angle bracket in a translation shows as itself instead of
// becoming markup.
QString paragraph(const QString &text)
{
    return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString heading(const QString &text)
{
    return QStringLiteral("<h3>") + text.toHtmlEscaped() + QStringLiteral("</h3>");
}

QString versionsHtml()
{
    const GameConfig &config = LauncherConfig::instance()->gameConfig;
    QString html = QStringLiteral("<h2>") + config.gameName().toHtmlEscaped() + QStringLiteral("</h2>");
    QStringList lines{interfaceText(TextId::LauncherVersion).arg(SoftwareVersions::launcher()),
                      QStringLiteral("Qt %1 · Qt WebEngine %2 · Chromium %3")
                          .arg(SoftwareVersions::qt(), SoftwareVersions::webEngine(), SoftwareVersions::chromium())};
    // The Flash player line is added only when a player version is reported. With an empty version
    // the paragraph holds just two lines.
    if (!SoftwareVersions::flashPlayer().isEmpty())
        lines << interfaceText(TextId::FlashPlayerVersion).arg(SoftwareVersions::flashPlayer());
    // Escaping runs after arg(), so the substituted version strings are escaped too. The <br>
    // separators are added afterwards and stay markup.
    for (QString &line : lines)
        line = line.toHtmlEscaped();
    return html + QStringLiteral("<p>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

QString licencesHtml()
{
    QStringList lines{LauncherConfig::instance()->gameConfig.copyright(),
                      QStringLiteral("Qt, Qt WebEngine: GNU LGPL v3")};
    if (!SoftwareVersions::flashPlayer().isEmpty())
        lines << QStringLiteral("Ruffle: MIT or Apache License 2.0");
    lines << QStringLiteral("libsodium: ISC") << QStringLiteral("QtKeychain: BSD 2-Clause") << QStringLiteral("libpsl: MIT");
    lines.removeAll(QString());
    for (QString &line : lines)
        line = line.toHtmlEscaped();
    return heading(interfaceText(TextId::SoftwareLicences)) + QStringLiteral("<p>")
           + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

QString usageStatisticsHtml(const Tracking *tracking)
{
    QString html = heading(interfaceText(TextId::UsageStatistics));
    // Only the host of the configured address is shown. An empty or unparsable address gives an
    // empty host, which counts as no service.
    const QString service = QUrl(LauncherConfig::instance()->gameConfig.ddnaUrl()).host();
    // Picks at most one notice. With no service it says there is none. With a service but tracking
    // absent or disabled it says statistics are off. With both a service and tracking on, no
    // notice appears. The event list follows in every case.
    if (service.isEmpty())
        html += paragraph(interfaceText(TextId::NoAnalyticsService));
    else if (!tracking || !tracking->isEnabled())
        html += paragraph(interfaceText(TextId::UsageStatisticsOff));
    html += paragraph(interfaceText(TextId::UsageStatisticsEvents)
                          .arg(service.isEmpty() ? QStringLiteral("DdnaURL") : service));
    html += QStringLiteral("<ul>");
    for (const TrackingEvents::EventOutline &event : TrackingEvents::eventOutlines()) {
        html += QStringLiteral("<li><b>") + event.name.toHtmlEscaped() + QStringLiteral("</b>: ")
                + event.fields.join(QStringLiteral(", ")).toHtmlEscaped();
        // An event with a clientFunnelStep field also lists every step it can report, taken from
        // FunnelStep::All.
        if (event.fields.contains(QStringLiteral("clientFunnelStep")))
            html += QStringLiteral(" (") + FunnelStep::All.join(QStringLiteral(", ")).toHtmlEscaped() + QLatin1Char(')');
        html += QStringLiteral("</li>");
    }
    html += QStringLiteral("</ul>");
    html += paragraph(interfaceText(TextId::UsageStatisticsIdentity));
    html += paragraph(interfaceText(TextId::UsageStatisticsSwitch));
    return html;
}

} // namespace

AboutDialog::AboutDialog(PasswordManager *passwordManager, Tracking *tracking, QWidget *parent)
    : QDialog(parent)
    , m_passwordManager(passwordManager)
    , m_tracking(tracking)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(createTextLabel());
    layout->addWidget(createCopiedNote());
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(createCopyButton(), QDialogButtonBox::ActionRole);
    // Close is the default button and rejects the dialog. The copy button has autoDefault off, so
    // Enter closes the box instead of copying.
    QPushButton *close = buttons->addButton(interfaceText(TextId::Close), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    prepareDialog(this, interfaceText(TextId::AboutTitle).arg(LauncherConfig::instance()->gameConfig.gameName()));
}

QString AboutDialog::aboutHtml(const Tracking *tracking)
{
    return versionsHtml() + licencesHtml() + usageStatisticsHtml(tracking);
}

void AboutDialog::copyDiagnostics()
{
    // A new report is built on each click, so it reflects the state at that moment, not when the
    // box opened.
    QGuiApplication::clipboard()->setText(DiagnosticsReport(m_passwordManager, m_tracking).text());
    m_copiedNote->show();
}

QLabel *AboutDialog::createTextLabel()
{
    auto *label = new QLabel(aboutHtml(m_tracking), this);
    label->setObjectName(QStringLiteral("aboutText"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // Mouse selection only: the text can be copied, but no link in the HTML can be followed from
    // the label.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(480);
    return label;
}

QPushButton *AboutDialog::createCopyButton()
{
    auto *button = new QPushButton(interfaceText(TextId::CopyDiagnostics), this);
    button->setObjectName(QStringLiteral("copyDiagnostics"));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, &AboutDialog::copyDiagnostics);
    return button;
}

QLabel *AboutDialog::createCopiedNote()
{
    m_copiedNote = new QLabel(interfaceText(TextId::DiagnosticsCopied), this);
    m_copiedNote->setObjectName(QStringLiteral("diagnosticsCopied"));
    // Starts hidden and is only shown by copyDiagnostics. Nothing hides it again while the box is
    // open.
    m_copiedNote->hide();
    return m_copiedNote;
}
