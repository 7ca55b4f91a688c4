// Runs at the creation of every document, called with the document's origin and its ancestors'.
// In the game site's pages and frames it makes the page's Flash detection see a Flash player, loads
// the bundled player only once Flash content appears, shows that the game is loading until the
// movie's first frame, fits the movie of a game page to the window, and returns true; elsewhere it
// does nothing.
(function (site, config, origin, ancestorOrigins, launcher) {
    'use strict';
    var base = config.publicPath;

    function defaultPort(protocol) {
        return protocol === 'https:' ? 443 : 80;
    }
    function isLoopback(host) {
        return host === 'localhost' || host === '[::1]' || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host);
    }
    function isGameOrigin(origin) {
        var url;
        try {
            url = new URL(origin);
        } catch (e) {
            return false;
        }
        if (url.protocol !== 'https:' && url.protocol !== 'http:')
            return false;
        if (url.protocol !== 'https:' && !isLoopback(url.hostname))
            return false;
        if (site.exactOrigins.indexOf(url.origin) >= 0)
            return true;
        var port = url.port ? Number(url.port) : defaultPort(url.protocol);
        if (!site.host || port !== (site.port !== -1 ? site.port : defaultPort(url.protocol)))
            return false;
        var host = url.hostname;
        if (host === site.host)
            return true;
        return site.domain !== '' && (host === site.domain || host.endsWith('.' + site.domain));
    }
    function inGameSite() {
        if (!isGameOrigin(origin))
            return false;
        var ancestors = ancestorOrigins || [];
        for (var i = 0; i < ancestors.length; ++i) {
            if (!isGameOrigin(ancestors[i]))
                return false;
        }
        return true;
    }
    if (!inGameSite())
        return false;

    var flashTypes = [
        ['application/futuresplash', 'spl'],
        ['application/x-shockwave-flash', 'swf'],
        ['application/x-shockwave-flash2-preview', 'swf'],
        ['application/vnd.adobe.flash.movie', 'swf']
    ];

    // A plug-in and MIME type list like the browser's own, with Flash added: what swfobject and
    // hand-written checks read. The player, once loaded, keeps this entry as its own.
    function NamedList(items, key, tag) {
        for (var i = 0; i < items.length; ++i) {
            this[i] = items[i];
            Object.defineProperty(this, items[i][key], {value: items[i], configurable: true});
        }
        Object.defineProperty(this, 'length', {value: items.length});
        Object.defineProperty(this, Symbol.toStringTag, {value: tag});
    }
    NamedList.prototype.item = function (index) {
        return this[index >>> 0] || null;
    };
    NamedList.prototype.namedItem = function (name) {
        var item = Object.prototype.hasOwnProperty.call(this, name) && isNaN(name) ? this[name] : null;
        return item !== null && typeof item === 'object' ? item : null;
    };
    NamedList.prototype.refresh = function () {};
    NamedList.prototype[Symbol.iterator] = Array.prototype[Symbol.iterator];

    function announceFlash() {
        if (navigator.plugins.namedItem('Shockwave Flash'))
            return;
        var plugin = {name: 'Shockwave Flash', description: 'Shockwave Flash 32.0 r0', filename: 'ruffle.js'};
        var mimeTypes = flashTypes.map(function (entry) {
            return {type: entry[0], description: 'Shockwave Flash', suffixes: entry[1], enabledPlugin: plugin};
        });
        var ownPlugin = new NamedList(mimeTypes, 'type', 'Plugin');
        ['name', 'description', 'filename'].forEach(function (key) {
            Object.defineProperty(ownPlugin, key, {value: plugin[key], enumerable: true});
        });
        mimeTypes.forEach(function (mimeType) { mimeType.enabledPlugin = ownPlugin; });
        var plugins = Array.prototype.slice.call(navigator.plugins).concat([ownPlugin]);
        var allTypes = Array.prototype.slice.call(navigator.mimeTypes).concat(mimeTypes);
        Object.defineProperty(navigator, 'plugins', {value: new NamedList(plugins, 'name', 'PluginArray'), configurable: true});
        Object.defineProperty(navigator, 'mimeTypes', {value: new NamedList(allTypes, 'type', 'MimeTypeArray'), configurable: true});
    }

    function isFlashContent(element) {
        var name = element.nodeName;
        if (name !== 'OBJECT' && name !== 'EMBED')
            return false;
        var type = (element.getAttribute('type') || '').toLowerCase();
        for (var i = 0; i < flashTypes.length; ++i) {
            if (flashTypes[i][0] === type)
                return true;
        }
        if ((element.getAttribute('classid') || '').toLowerCase() === 'clsid:d27cdb6e-ae6d-11cf-96b8-444553540000')
            return true;
        return /\.(swf|spl)([?#]|$)/i.test(element.getAttribute(name === 'OBJECT' ? 'data' : 'src') || '');
    }
    function containsFlashContent(node) {
        if (node.nodeType !== Node.ELEMENT_NODE)
            return false;
        if (isFlashContent(node))
            return true;
        var candidates = node.getElementsByTagName ? node.querySelectorAll('object, embed') : [];
        for (var i = 0; i < candidates.length; ++i) {
            if (isFlashContent(candidates[i]))
                return true;
        }
        return false;
    }

    // The player's WebAssembly is requested with fetch(), which this engine does not allow for the
    // launcher's own scheme; the same request as XMLHttpRequest is allowed.
    function routeFetch() {
        var pageFetch = window.fetch;
        window.fetch = function (input, init) {
            var address = typeof input === 'string' ? input : (input && input.url) || String(input);
            if (address.indexOf(base) !== 0)
                return pageFetch.apply(this, arguments);
            return new Promise(function (resolve, reject) {
                var request = new XMLHttpRequest();
                request.open('GET', address);
                request.responseType = 'arraybuffer';
                request.onload = function () {
                    var type = /\.wasm$/.test(address) ? 'application/wasm' : 'text/javascript';
                    resolve(new Response(request.response, {status: 200, headers: {'Content-Type': type}}));
                };
                request.onerror = function () {
                    reject(new TypeError('Failed to fetch ' + address));
                };
                request.send();
            });
        };
    }

    // What the player sees until the movie's first frame: the steps so far and the seconds waited;
    // once the wait is long, that it is, and a way to load the page again. In a shadow root of its
    // own, so that the page's style does not reach into it.
    var loading = null;
    function showLoading() {
        var host = document.createElement('launcher-loading');
        host.style.cssText = 'all:initial;position:fixed;z-index:2147483647;left:50%;top:16px;transform:translateX(-50%)';
        var root = host.attachShadow({mode: 'open'});
        root.innerHTML = '<style>div{font:14px sans-serif;color:#fff;background:rgba(20,20,20,.85);border-radius:6px;'
            + 'padding:10px 16px;text-align:center;min-width:220px}progress{width:100%;margin-top:6px}'
            + 'button{margin-top:8px;font:inherit}</style><div><span></span><br><progress max="4" value="1"></progress></div>';
        var text = root.querySelector('span');
        var bar = root.querySelector('progress');
        var started = Date.now();
        var stalled = false;
        function update() {
            var seconds = Math.floor((Date.now() - started) / 1000);
            if (!stalled && Date.now() - started >= launcher.stallMs) {
                stalled = true;
                text.textContent = launcher.texts.stalled.replace('%1', String(seconds));
                var again = document.createElement('button');
                again.textContent = launcher.texts.reload;
                again.addEventListener('click', function () { location.reload(); });
                bar.replaceWith(again);
            } else if (!stalled) {
                text.textContent = launcher.texts.loading.replace('%1', String(seconds));
            }
        }
        update();
        var timer = setInterval(update, 250);
        (document.body || document.documentElement).appendChild(host);
        loading = {
            step: function (value) { if (bar.isConnected) bar.value = Math.max(bar.value, value); },
            done: function () { clearInterval(timer); host.remove(); loading = null; }
        };
        host.dataset.state = 'loading';
    }

    // The movie of a game page fills the window, its shape kept, the page's own background around
    // it; the player keeps pointer positions right, as it maps them through the element's box.
    var fitOn = !!launcher.fit;
    var gamePage = launcher.gamePageMarkers.some(function (marker) { return location.href.indexOf(marker) >= 0; });
    var fitted = [];
    var backdrop = null;
    function pageBackground() {
        var colours = [document.body && getComputedStyle(document.body).backgroundColor,
                       getComputedStyle(document.documentElement).backgroundColor];
        for (var i = 0; i < colours.length; ++i) {
            if (colours[i] && colours[i] !== 'transparent' && colours[i] !== 'rgba(0, 0, 0, 0)')
                return colours[i];
        }
        return '#fff';
    }
    function movieSize(player) {
        var meta = player.metadata;
        var width = (meta && meta.width) || parseFloat(player.getAttribute('width')) || player.clientWidth;
        var height = (meta && meta.height) || parseFloat(player.getAttribute('height')) || player.clientHeight;
        return width > 0 && height > 0 ? {width: width, height: height} : null;
    }
    var fitProperties = ['position', 'left', 'top', 'width', 'height', 'max-width', 'max-height', 'margin', 'z-index'];
    function fit(player) {
        var size = movieSize(player);
        if (!fitOn || !size) {
            fitProperties.forEach(function (name) { player.style.removeProperty(name); });
            if (backdrop && !fitted.some(function (other) { return other.style.position === 'fixed'; })) {
                backdrop.remove();
                backdrop = null;
            }
            return;
        }
        var viewWidth = document.documentElement.clientWidth;
        var viewHeight = document.documentElement.clientHeight;
        var scale = Math.min(viewWidth / size.width, viewHeight / size.height);
        var width = Math.round(size.width * scale);
        var height = Math.round(size.height * scale);
        var place = {position: 'fixed', left: Math.floor((viewWidth - width) / 2) + 'px',
                     top: Math.floor((viewHeight - height) / 2) + 'px', width: width + 'px', height: height + 'px',
                     'max-width': 'none', 'max-height': 'none', margin: '0', 'z-index': '2147483646'};
        fitProperties.forEach(function (name) { player.style.setProperty(name, place[name], 'important'); });
        if (!backdrop) {
            backdrop = document.createElement('launcher-backdrop');
            backdrop.style.cssText = 'all:initial;position:fixed;left:0;top:0;right:0;bottom:0;z-index:2147483645';
            (document.body || document.documentElement).appendChild(backdrop);
        }
        backdrop.style.setProperty('background', pageBackground());
    }
    function fitAll() {
        fitted.forEach(fit);
    }
    window.addEventListener('resize', fitAll);
    // The launcher's View menu turns it on and off in a page that is already open.
    document.addEventListener('launcherfitgame', function (event) {
        fitOn = !!event.detail;
        fitAll();
    });

    function adopt(player) {
        if (player.launcherAdopted)
            return;
        player.launcherAdopted = true;
        if (loading)
            loading.step(3);
        player.addEventListener('loadedmetadata', function () {
            if (loading)
                loading.step(4);
            if (gamePage && window === window.top && fitted.indexOf(player) < 0) {
                fitted.push(player);
                fit(player);
            }
        });
        // The whole movie is there: its first frame is drawn with the next frames of the page.
        player.addEventListener('loadeddata', function () {
            requestAnimationFrame(function () {
                requestAnimationFrame(function () {
                    if (loading)
                        loading.done();
                });
            });
        });
    }
    // The player takes over the Flash content element itself (or, in other versions, puts an element
    // of its own in its place): each is watched for its movie's size and first frame.
    function adoptIn(node) {
        if (node.nodeType !== Node.ELEMENT_NODE)
            return;
        if (isFlashContent(node) || /^RUFFLE-/.test(node.nodeName))
            adopt(node);
        var inner = node.querySelectorAll ? node.querySelectorAll('object, embed, ruffle-object, ruffle-embed, ruffle-player') : [];
        for (var k = 0; k < inner.length; ++k) {
            if (isFlashContent(inner[k]) || /^RUFFLE-/.test(inner[k].nodeName))
                adopt(inner[k]);
        }
    }
    function watchPlayers() {
        adoptIn(document.documentElement);
        new MutationObserver(function (records) {
            for (var i = 0; i < records.length; ++i) {
                var added = records[i].addedNodes;
                for (var j = 0; j < added.length; ++j)
                    adoptIn(added[j]);
            }
        }).observe(document, {childList: true, subtree: true});
    }

    var observer = null;
    function startPlayer() {
        if (observer)
            observer.disconnect();
        observer = null;
        showLoading();
        watchPlayers();
        window.RufflePlayer = window.RufflePlayer || {};
        window.RufflePlayer.config = Object.assign({}, window.RufflePlayer.config || {}, config);
        routeFetch();
        // The relay addresses for the game's own servers hold the launcher's key for this run; the
        // launcher hands them only to the game site's documents, never through this script's text.
        var proxies = new XMLHttpRequest();
        proxies.open('GET', base + 'socketproxy.json');
        proxies.responseType = 'json';
        proxies.onloadend = function () {
            if (Array.isArray(proxies.response) && proxies.response.length)
                window.RufflePlayer.config.socketProxy = proxies.response;
            var script = document.createElement('script');
            script.src = base + 'ruffle.js';
            script.onload = function () {
                if (loading)
                    loading.step(2);
            };
            script.onerror = function () {
                console.error('The Flash player could not be loaded from ' + script.src);
            };
            (document.head || document.documentElement).appendChild(script);
        };
        proxies.send();
    }

    announceFlash();
    observer = new MutationObserver(function (records) {
        for (var i = 0; i < records.length; ++i) {
            var added = records[i].addedNodes;
            for (var j = 0; j < added.length; ++j) {
                if (containsFlashContent(added[j])) {
                    startPlayer();
                    return;
                }
            }
        }
    });
    observer.observe(document, {childList: true, subtree: true});
    return true;
})
