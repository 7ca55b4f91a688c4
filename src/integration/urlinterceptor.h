#pragma once

#include <QList>
#include <QRegularExpression>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace URLInterceptor {

// Keeps the maker's shop, forums, legal pages and social networks out of the launcher: such
// requests are blocked, and link clicks to them open in the system's browser.
class VXRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    ~VXRequestInterceptor() override;

    // Creates the interceptor (owned by parent) and sets it on the default profile.
    static void install(QObject *parent);
    // False when no interceptor is installed.
    static bool isExternalUrl(const QUrl &url);

    bool matches(const QUrl &url) const;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    explicit VXRequestInterceptor(QObject *parent);

    static VXRequestInterceptor *instance;
    QList<QRegularExpression> externalPatterns;
    QList<QRegularExpression> internalPatterns;
};

} // namespace URLInterceptor
