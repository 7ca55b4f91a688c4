/*
 * Serves the bundled player's files, and a JSON list of socket proxies, under one custom scheme
 * and host. registerScheme declares the scheme before the application object exists, and install
 * then puts one handler on each profile. Every request passes servedName and an initiator check
 * before anything is read.
 */
#include "flashplayer/flashplayerscheme.h"

#include "flashplayer/flashplayerfiles.h"
#include "siterules/gamesite.h"

#include <QBuffer>
#include <QDebug>
#include <QJsonDocument>
#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {
const QByteArray kScheme = QByteArrayLiteral("launcher");
const QString kHost = QStringLiteral("flashplayer");
const char *const kHandlerProperty = "launcherFlashPlayerScheme";
const QString kSocketProxyName = QStringLiteral("socketproxy.json");

QJsonArray &socketProxyEntries()
{
    static QJsonArray entries;
    return entries;
}
}

FlashPlayerScheme::FlashPlayerScheme(QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
{
}

void FlashPlayerScheme::registerScheme()
{
    // schemeByName returns an unnamed scheme when none is registered, so a second call returns
    // here instead of registering again.
    if (QWebEngineUrlScheme::schemeByName(kScheme).name() == kScheme)
        return;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so that https pages may load it; CORS-enabled, so that the player can request its
    // WebAssembly from the page.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void FlashPlayerScheme::install(QWebEngineProfile *profile)
{
    // The dynamic property marks a profile that already has the handler, so repeated calls install
    // only one.
    if (!FlashPlayerFiles::isAvailable() || profile->property(kHandlerProperty).toBool())
        return;
    profile->installUrlSchemeHandler(kScheme, new FlashPlayerScheme(profile));
    profile->setProperty(kHandlerProperty, true);
}

QString FlashPlayerScheme::schemeName()
{
    return QString::fromLatin1(kScheme);
}

QUrl FlashPlayerScheme::baseUrl()
{
    return QUrl(QString::fromLatin1(kScheme) + QStringLiteral("://") + kHost + QLatin1Char('/'));
}

QString FlashPlayerScheme::servedName(const QUrl &url)
{
    // Only the bare scheme and host are accepted: a query such as ?v=1, any port or any user info
    // yields an empty name.
    if (url.scheme() != QLatin1String(kScheme) || url.host() != kHost || url.hasQuery() || url.port() != -1
        || !url.userInfo().isEmpty())
        return QString();
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.startsWith(QLatin1Char('/')))
        return QString();
    // The path without its leading slash must equal a listed name or the proxy file name exactly;
    // e.g. /a.js gives a.js only if a.js is listed.
    const QString name = path.mid(1);
    return FlashPlayerFiles::servedNames().contains(name) || name == kSocketProxyName ? name : QString();
}

void FlashPlayerScheme::setSocketProxies(const QJsonArray &entries)
{
    socketProxyEntries() = entries;
}

QJsonArray FlashPlayerScheme::socketProxies()
{
    return socketProxyEntries();
}

QUrl FlashPlayerScheme::socketProxyUrl()
{
    return baseUrl().resolved(QUrl(kSocketProxyName));
}

void FlashPlayerScheme::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QString name = servedName(job->requestUrl());
    // The initiator is the document that asked: only the game's own pages get the player.
    if (name.isEmpty() || job->requestMethod() != "GET" || !isGameSiteUrl(job->initiator())) {
        qWarning().noquote() << "Flash player: refused" << job->requestUrl().toString() << "for"
                             << (job->initiator().isEmpty() ? QStringLiteral("no page") : job->initiator().toString());
        // An address naming no served file reports not found; a served file asked for by another
        // method or page reports denied.
        job->fail(name.isEmpty() ? QWebEngineUrlRequestJob::UrlNotFound : QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (name == kSocketProxyName) {
        auto *buffer = new QBuffer(job);
        // Serialized at request time, so the page gets whatever the latest setSocketProxies call
        // stored.
        buffer->setData(QJsonDocument(socketProxies()).toJson(QJsonDocument::Compact));
        buffer->open(QIODevice::ReadOnly);
        job->reply("application/json", buffer);
        return;
    }
    // Parented to the job like the buffer, so both go away with the job.
    auto *file = new QFile(FlashPlayerFiles::folder() + QLatin1Char('/') + name, job);
    if (!file->open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Flash player: cannot read" << file->fileName();
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // contentType gives an empty type for a served name that ends in neither .js nor .wasm.
    job->reply(FlashPlayerFiles::contentType(name), file);
}
