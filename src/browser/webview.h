#pragma once

#include <QWebEnginePage>
#include <QWebEngineView>

// The browser widget of one tab.
class WebView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit WebView(QWidget *parent = nullptr);

    int loadProgress() const { return m_loadProgress; }
    bool isWebActionEnabled(QWebEnginePage::WebAction action) const;

signals:
    void webActionEnabledChanged(QWebEnginePage::WebAction action, bool enabled);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;

private:
    int m_loadProgress = 0;
};
