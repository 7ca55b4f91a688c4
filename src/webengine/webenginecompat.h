#pragma once

// The few Qt WebEngine names that differ between Qt 5.15 and Qt 6, in one place.

#include <QList>
#include <QString>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QWebEngineDownloadRequest>
using WebEngineDownload = QWebEngineDownloadRequest;
#else
#include <QWebEngineDownloadItem>
using WebEngineDownload = QWebEngineDownloadItem;
#endif

// The view that shows a page, or null.
inline QWebEngineView *viewOfPage(const QWebEnginePage *page)
{
    if (!page)
        return nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QWebEngineView::forPage(page);
#else
    return qobject_cast<QWebEngineView *>(page->view());
#endif
}

inline QList<QWebEngineScript> findScripts(const QWebEngineScriptCollection &scripts, const QString &name)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return scripts.find(name);
#else
    return scripts.findScripts(name);
#endif
}
