#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Stands in for the system's browser: registers itself as the QDesktopServices handler of the
// given schemes and records every address handed to it. QDesktopServices may call it from the web
// engine's thread, so the list is guarded.
class UrlOpenRecorder : public QObject
{
    Q_OBJECT
public:
    explicit UrlOpenRecorder(const QStringList &schemes = {QStringLiteral("http"), QStringLiteral("https")},
                             QObject *parent = nullptr);
    ~UrlOpenRecorder() override;

    QList<QUrl> opened() const;
    int count() const;
    void clear();

public slots:
    void openUrl(const QUrl &url);

signals:
    void urlOpened(const QUrl &url);

private:
    QStringList m_schemes;
    mutable QMutex m_mutex;
    QList<QUrl> m_opened;
};
