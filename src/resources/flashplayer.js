// Runs at the creation of every document, called with the document's origin and its ancestors'.
// In the game site's pages and frames it makes the page's Flash detection see a Flash player, loads
// the bundled player only once Flash content appears, and returns true; elsewhere it does nothing.
(function (site, config, origin, ancestorOrigins) {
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

    var observer = null;
    function startPlayer() {
        if (observer)
            observer.disconnect();
        observer = null;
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
