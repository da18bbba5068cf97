// SPDX-License-Identifier: GPL-3.0-or-later
// The page around the game: it downloads what the menu needs with a bar that shows how far it
// is, starts the game as soon as that is in, brings the duel's files while the menu turns,
// says in the page what went wrong when something does, and offers to play again at the end.
//
// What the build made is listed in the page itself (the "build" script element, written by
// tools/web/page.py): the game's code, its two packages of data files, the menu's first, and
// the package of its sounds, each under a name that carries its content's hash, so that a
// cache never mixes two builds.
// A package is the files one after the other; its list gives each file's place in it.
//
// A run is one game, from its start in the menu to its end: a new instance of the game's code
// on a new canvas, with the data files written into its own file system. Playing again is a
// new run from what the page already holds, as a reload would start it but without
// downloading anything.

'use strict';

const build = JSON.parse(document.getElementById('build').textContent);
const stage = document.getElementById('stage');
const panel = document.getElementById('panel');
const message = document.getElementById('message');
const progress = document.getElementById('progress');
const action = document.getElementById('action');
const onItsWay = document.getElementById('on-its-way');
const onItsWayText = document.getElementById('on-its-way-text');
const onItsWayProgress = document.getElementById('on-its-way-progress');
const onItsWayRetry = document.getElementById('on-its-way-retry');
const offlineNote = document.getElementById('offline');
const duelBar = document.getElementById('duel');
const duelText = document.getElementById('duel-text');
const duelLink = document.getElementById('duel-link');
const duelCopy = document.getElementById('duel-copy');
const friendButtons = ['friend', 'friend-corner', 'friend-about'].map((id) => document.getElementById(id));
const muteButton = document.getElementById('mute');

const DUEL_SENTENCE_MS = 8000;  // a sentence of the network duel shows this long

const MENU_PACKAGE = 0;
const DUEL_PACKAGE = 1;

// Sentences for the player: what happened and what to do.
const SAY = {
    loading: 'Loading the game\u2026',
    fileOpened: 'This page was opened as a file, and a browser lets such a page load nothing more. '
        + 'Serve its folder with a web server (tools/web.sh serve) and open it from there.',
    noWebGL: 'This browser gives the page no WebGL, which the game draws with. Turn on WebGL or '
        + 'hardware acceleration in the browser\u2019s settings, or open the page in another browser.',
    noWasm: 'This browser cannot run WebAssembly, which the game is made of. Open the page in a '
        + 'current browser.',
    notArrived: (what) => 'A part of the game did not arrive (' + what + '). Check the connection, '
        + 'then try again.',
    ended: 'The game has ended.',
    failed: (status) => 'The game could not go on (status ' + status + '); the browser\u2019s console '
        + 'says why.',
    crashed: (what) => 'The game stopped on an error: ' + what + '. Play again, or reload the page.',
    duelOnItsWay: 'The duel is still on its way; your keys will count as soon as it is here.',
    offline: 'This page now plays offline too, and can be installed from the browser\u2019s menu.',
};

// The page's own controls show only while no game runs.
function showPanel(text, button, onPress) {
    panel.hidden = false;
    friendButtons[0].hidden = !button;
    friendButtons[1].hidden = true;
    message.textContent = text;
    action.hidden = !button;
    action.onclick = null;
    if (button) {
        action.textContent = button;
        action.onclick = onPress;
        action.focus();
    }
}

function fail(text, button, onPress) {
    progress.hidden = true;
    onItsWay.hidden = true;
    showPanel(text, button, onPress);
}

// A file of the build, whole, with count(bytes) told as its bytes come in.
async function download(file, count) {
    let response;
    try {
        response = await fetch(file.url);
    } catch (error) {
        throw new Error(file.url + ': ' + error.message);
    }
    if (!response.ok)
        throw new Error(file.url + ': ' + response.status + ' ' + response.statusText);
    const bytes = new Uint8Array(file.size);
    let received = 0;
    const reader = response.body.getReader();
    for (;;) {
        const {done, value} = await reader.read();
        if (done)
            break;
        if (received + value.length > file.size)
            throw new Error(file.url + ': longer than the build made it');
        bytes.set(value, received);
        received += value.length;
        count(value.length);
    }
    if (received !== file.size)
        throw new Error(file.url + ': cut short');
    return bytes;
}

// Downloads files together, with one bar for all of them.
async function downloadAll(files, bar) {
    const total = files.reduce((sum, file) => sum + file.size, 0);
    let received = 0;
    bar.value = 0;
    return Promise.all(files.map((file) => download(file, (count) => {
        received += count;
        bar.value = received / total;
    })));
}

// Once the browser has drawn the frames asked for: those of a game that has just started
// among them, its first picture at least.
function afterFrames(count) {
    return new Promise((resolve) => {
        const next = () => (count-- > 0 ? requestAnimationFrame(next) : resolve());
        next();
    });
}

// Once the page has been painted for the first time (or at once where the browser does not
// say when).
function afterFirstPaint() {
    return new Promise((resolve) => {
        if (typeof PerformanceObserver === 'undefined' || !PerformanceObserver.supportedEntryTypes.includes('paint'))
            return setTimeout(resolve);
        new PerformanceObserver((entries, observer) => {
            observer.disconnect();
            resolve();
        }).observe({type: 'paint', buffered: true});
    });
}

// The game's code, run once: it defines the factory that makes each run's instance.
function loadCode(text) {
    return new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = URL.createObjectURL(new Blob([text], {type: 'text/javascript'}));
        script.onload = () => resolve(window.Valdrun);
        script.onerror = () => reject(new Error(build.glue.url + ': not a script'));
        document.head.appendChild(script);
    });
}

// A package's files, written into an instance's file system, where the game reads them by name.
function writeFiles(module, index, bytes) {
    for (const [name, start, end] of build.packages[index].files)
        module.FS.writeFile('/' + name, bytes.subarray(start, end));
}

class Page {
    constructor() {
        this.factory = null;
        this.wasm = null;
        this.packages = [];     // bytes of each package, once in
        this.run = null;        // the game running now
        this.duelShown = null;  // the timer that hides the network duel's sentence
        this.soundsAsked = false;
        this.sound = new PageSound();
        this.sound.onMuted = (muted) => this.showMute(muted);
        this.showMute(this.sound.muted);
        muteButton.onclick = () => this.sound.toggleMute();
        for (const button of friendButtons)
            button.onclick = () => this.playWithAFriend();
        duelCopy.onclick = () => {
            duelLink.select();
            navigator.clipboard.writeText(duelLink.value).then(() => { duelCopy.textContent = 'Copied'; },
                () => document.execCommand('copy'));
        };
        // The keys of every source, and the help for the one in use.
        const using = (input) => {
            document.body.dataset.input = input;
            this.sound.wake();
        };
        this.keys = new PageKeys((keyCode, location, down) => this.run && this.run.key(keyCode, location, down),
            () => { this.touch.typed(); using('keyboard'); friendButtons[1].classList.add('away'); });
        // No menu of the browser's over the picture at a right click (a handler in the page's
        // own script: the page's policy runs no handler written in its HTML).
        stage.addEventListener('contextmenu', (event) => {
            if (event.target.tagName === 'CANVAS')
                event.preventDefault();
        });
        // The corner's button steps aside while the players play, and comes back with the mouse.
        window.addEventListener('mousemove', () => friendButtons[1].classList.remove('away'));
        this.touch = new PageTouch(this.keys, stage, () => using('touch'),
            () => this.screen && this.screen.fit());
        this.pads = new PagePads(this.keys, () => using('pad'));
        this.screen = new PageScreen(stage, (width, height) => this.run && this.run.resize(width, height),
            (text) => console.error(text), () => this.pads.poll());
        window.addEventListener('error', (event) => this.crash(event.message));
        window.addEventListener('unhandledrejection', (event) => this.crash(String(event.reason)));
        // After the end, Enter plays again wherever the page's focus is.
        window.addEventListener('keydown', (event) => {
            if (!this.run && event.key === 'Enter' && !action.hidden && document.activeElement !== action) {
                event.preventDefault();
                action.click();
            }
        });
    }

    async start() {
        if (location.protocol === 'file:')
            return fail(SAY.fileOpened);
        if (typeof WebAssembly !== 'object')
            return fail(SAY.noWasm);
        showPanel(SAY.loading);
        progress.hidden = false;
        const downloads = downloadAll([build.glue, build.wasm, build.packages[MENU_PACKAGE]], progress);
        // A friend's link: its seat is taken while the files come.
        const room = PageDuel.asked();
        const joining = room && PageDuel.join(room, (text, link) => this.sayDuel(text, link))
            .catch((error) => this.sayDuel(DUEL_SAY.noRoom(error.message)));
        // The first WebGL context of a browser can take a while to start, holding up the
        // page: asking for it once the page has shown itself lets it start while the files
        // download.
        const canvas = this.newCanvas();
        this.screen.size(canvas);
        await afterFirstPaint();
        if (!canvas.getContext('webgl', CONTEXT_ATTRIBUTES))
            return fail(SAY.noWebGL);
        let code;
        try {
            [code, this.wasm, this.packages[MENU_PACKAGE]] = await downloads;
            this.factory = await loadCode(code);
        } catch (error) {
            return fail(SAY.notArrived(error.message), 'Try again', () => this.start());
        }
        progress.hidden = true;
        this.play(canvas, (await joining) || null);
        this.bringTheDuel();
    }

    // A new room for a network duel, and a new game that hosts it.
    async playWithAFriend() {
        let duel;
        try {
            duel = await PageDuel.make((text, link) => this.sayDuel(text, link));
        } catch (error) {
            return this.sayDuel(DUEL_SAY.noServer(error.message));
        }
        if (!this.factory)
            return duel.drop();
        if (this.run) {
            this.run.stop();
            if (this.run.duel)
                this.run.duel.drop();
            this.screen.detach();
        }
        this.play(null, duel);
    }

    // A sentence of the network duel at the top of the picture, with the link to send while
    // there is one; a sentence alone goes after a while. The console has them all.
    sayDuel(text, link) {
        console.log(text);
        clearTimeout(this.duelShown);
        duelBar.hidden = false;
        duelText.textContent = text;
        duelLink.hidden = duelCopy.hidden = !link;
        if (link) {
            duelText.textContent = DUEL_SAY.sendLink;
            duelLink.value = link;
            duelCopy.textContent = 'Copy the link';
        } else {
            this.duelShown = setTimeout(() => { duelBar.hidden = true; }, DUEL_SENTENCE_MS);
        }
    }

    // While the menu turns. A duel that does not arrive leaves the menu turning, with the
    // sentence and a button to try again in the duel's bar.
    async bringTheDuel() {
        onItsWay.hidden = false;
        onItsWayProgress.hidden = false;
        onItsWayRetry.hidden = true;
        try {
            [this.packages[DUEL_PACKAGE]] = await downloadAll([build.packages[DUEL_PACKAGE]], onItsWayProgress);
        } catch (error) {
            onItsWayText.textContent = SAY.notArrived(error.message);
            onItsWayProgress.hidden = true;
            onItsWayRetry.hidden = false;
            onItsWayRetry.onclick = () => this.bringTheDuel();
            return;
        }
        onItsWay.hidden = true;
        if (this.run)
            this.run.duelArrived(this.packages[DUEL_PACKAGE]);
        await this.bringTheSounds();
        this.keepOffline();
    }

    // After the duel's files and the game's first picture, once a visit. Sound is a comfort:
    // a package that does not arrive leaves the game silent for this visit, saying nothing.
    async bringTheSounds() {
        if (!build.sounds || this.soundsAsked)
            return;
        this.soundsAsked = true;
        await afterFrames(2);
        try {
            this.sound.arrived(await download(build.sounds, () => {}), build.sounds.files);
        } catch (error) {
            // silent for this visit
        }
    }

    showMute(muted) {
        muteButton.textContent = muted ? 'sound on' : 'sound off';
        muteButton.setAttribute('aria-label', muteButton.textContent);
    }

    // A new canvas for each run: no texture or state of an earlier run stays behind.
    newCanvas() {
        const old = document.getElementById('canvas');
        const canvas = old.cloneNode(false);
        old.replaceWith(canvas);
        return canvas;
    }

    // A new game, at one keyboard or in the network duel given.
    play(canvas, duel) {
        panel.hidden = true;
        message.textContent = '';
        friendButtons[1].hidden = !!duel;
        this.run = new Run(this, canvas || this.newCanvas(), duel || null);
    }

    ended(run, status) {
        if (run.duel)
            run.duel.over = true;  // the game has said all there was to say of it
        if (run !== this.run)
            return;
        this.run = null;
        this.sound.close();
        this.keys.stop();
        this.touch.stop();
        this.screen.detach();
        if (document.fullscreenElement)
            document.exitFullscreen().catch(() => {});
        document.getElementById('canvas').hidden = true;
        showPanel(status === 0 ? SAY.ended : SAY.failed(status), 'Play again', () => this.play());
    }

    crash(what) {
        if (this.run)
            this.run.stop();
        if (this.run && this.run.duel)
            this.run.duel.drop();
        this.screen.detach();
        this.run = null;
        this.keys.stop();
        this.touch.stop();
        fail(SAY.crashed(what), 'Play again', () => this.play());
    }

    // Once everything has arrived, a service worker keeps the build for the next visits,
    // online or not (valdrun-sw.js), and the manifest lets the browser install the page;
    // both only now, so that nothing they fetch slows the game's own files. Browsers allow a
    // worker only over HTTPS or on this machine.
    keepOffline() {
        const manifest = document.createElement('link');
        manifest.rel = 'manifest';
        manifest.href = build.manifest;
        document.head.appendChild(manifest);
        if (!('serviceWorker' in navigator) || !window.isSecureContext)
            return;
        navigator.serviceWorker.register(build.worker).then(() => navigator.serviceWorker.ready)
            .then(() => { offlineNote.textContent = SAY.offline; }, () => {});
    }
}

// The WebGL context the game draws with (platform/web/hscreen.cpp asks for the same).
const CONTEXT_ATTRIBUTES = {alpha: false, depth: true, stencil: false, antialias: false};

// One game: an instance of the game's code on its own canvas.
class Run {
    constructor(page, canvas, duel) {
        this.page = page;
        this.module = null;
        this.duel = duel;       // the network duel this game plays, if any
        this.duelFiles = !!page.packages[DUEL_PACKAGE];
        this.waiting = [];      // keys held back until the game and its duel are in
        this.stopped = false;
        canvas.hidden = false;
        page.keys.start();
        page.touch.start();
        const self = this;
        page.factory({
            canvas,
            wasmBinary: page.wasm,
            page: {
                toggleFullScreen: () => page.screen.toggleFullScreen(),
                showCursor: (shown) => page.screen.showCursor(shown),
                screenShown: (screen) => page.touch.screenShown(screen),
                sound: page.sound,
                duel,
            },
            print: (text) => console.log(text),
            printErr: (text) => console.error(text),
            // Before the game's main: its files are there, and its first frame takes the
            // drawable's size and the keys that waited.
            onRuntimeInitialized() {
                writeFiles(this, MENU_PACKAGE, page.packages[MENU_PACKAGE]);
                if (self.duelFiles)
                    writeFiles(this, DUEL_PACKAGE, page.packages[DUEL_PACKAGE]);
                self.module = this;
                page.screen.attach(canvas);
                self.flush();
            },
            // Emscripten may tell of the same end again from a callback of the game's that
            // runs later; the page hears of it once.
            onExit: (status) => {
                if (!this.stopped)
                    page.ended(this, status);
                this.stopped = true;
            },
        });
    }

    // F1 always counts; until the duel's files are in, every other key waits for them, so
    // that a duel never starts without its files.
    key(keyCode, location, down) {
        if (this.stopped)
            return;
        if (!this.module || (!this.duelFiles && keyCode !== KEY_F1)) {
            this.waiting.push([keyCode, location, down]);
            if (!this.duelFiles && onItsWayProgress.hidden === false)
                onItsWayText.textContent = SAY.duelOnItsWay;
            return;
        }
        this.module._pageKey(keyCode, location, down ? 1 : 0);
    }

    resize(width, height) {
        if (this.module && !this.stopped)
            this.module._pageResize(width, height);
    }

    duelArrived(bytes) {
        if (this.module)
            writeFiles(this.module, DUEL_PACKAGE, bytes);
        this.duelFiles = true;
        this.flush();
    }

    // The keys that waited, in the order they came; those that must wait longer wait again.
    flush() {
        if (!this.module)
            return;
        const waiting = this.waiting;
        this.waiting = [];
        for (const [keyCode, location, down] of waiting)
            this.key(keyCode, location, down);
    }

    // Stops a game that went wrong: its frames stop and it hears nothing more.
    stop() {
        this.stopped = true;
        this.page.sound.close();
        if (this.module && this.module.pauseMainLoop)
            this.module.pauseMainLoop();
    }
}

// The page, for the browser's console and the tests.
window.valdrunPage = new Page();
valdrunPage.start();
